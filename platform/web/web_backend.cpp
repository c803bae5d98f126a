#include "platform/web/web_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/frame_metrics.h"
#include "platform/toolkit.h"
#include "platform/web/page_imports.h"
#include "platform/web/page_input.h"
#include "platform/window.h"

namespace panyon::web {

namespace {

constexpr std::int16_t kEnterKey = 13;
constexpr std::int16_t kSpaceKey = 32;

}  // namespace

WebBackend::WebBackend()
    : timers_(wake_, *this, static_cast<std::uint64_t>(std::max(0.0, std::floor(panyon_page_clock()))))
{
}
WebBackend::~WebBackend() = default;

WebBackend::OpenWindow* WebBackend::find(int id)
{
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : &found->second;
}

void WebBackend::deliver(int id, const Input& input)
{
    OpenWindow* open = find(id);
    if (open == nullptr || toolkit() == nullptr) return;
    if (viewerInput) {
        viewerInput(*open->window, input);
        return;
    }
    toolkit()->input(*open->window, input);
}

void WebBackend::requestPaint()
{
    if (paintRequested_) return;
    paintRequested_ = true;
    panyon_page_request_paint();
}

// --- From the page --------------------------------------------------------------------------

void WebBackend::pointer(int window, int kind, int button, int held, int shift, double x, double y)
{
    OpenWindow* open = find(window);
    if (open == nullptr) return;
    const auto pointerKind = static_cast<PointerKind>(std::clamp(kind, 0, 2));
    const Input input = pointerInput(pointerKind, button, held, shift, x, y);
    // The pressed look of a button follows the left button; the model decides the click.
    bool looksChanged = false;
    if (pointerKind == PointerKind::Press && button == kLeftButton) looksChanged = open->painter->pointerPressed(input.x, input.y);
    else if (pointerKind == PointerKind::Move) looksChanged = open->painter->pointerMoved(input.x, input.y);
    else if (pointerKind == PointerKind::Release && button == kLeftButton) looksChanged = open->painter->pointerReleased();
    if (looksChanged) requestPaint();
    deliver(window, input);
}

void WebBackend::key(int window, const char* keyName, int shift, bool down)
{
    OpenWindow* open = find(window);
    if (open == nullptr) return;
    const std::int16_t code = virtualKeyCode(keyName);
    if ((code == kEnterKey || code == kSpaceKey) && open->painter->keyPressed(down)) requestPaint();
    if (down && code != 0) deliver(window, Input::key(code, static_cast<std::int16_t>(shift & 7)));
}

void WebBackend::closeRequest(int window) { deliver(window, Input::closeRequest()); }

void WebBackend::timerDue(int id)
{
    if (id == kClockWake) timers_.clock.woke();
}

void WebBackend::paint()
{
    paintRequested_ = false;
    for (auto& [id, open] : windows_) open.painter->paint();
}

void WebBackend::invalidate(int window)
{
    if (OpenWindow* open = find(window)) {
        open->painter->invalidateAll();
        requestPaint();
    }
}

// --- Backend --------------------------------------------------------------------------------

std::uint32_t WebBackend::clockMs() { return timers_.clock.reading(); }

std::int64_t WebBackend::ClockWake::monotonicNanoseconds()
{
    // Milliseconds since the page began, with a fraction.
    return static_cast<std::int64_t>(std::max(0.0, panyon_page_clock()) * 1e6);
}

void WebBackend::ClockWake::wakeAt(std::int64_t monotonicNanoseconds)
{
    // setTimeout counts whole milliseconds and never comes early by its own clock; a wake-up
    // that still comes a little early is asked for again.
    const std::int64_t wait = monotonicNanoseconds - this->monotonicNanoseconds();
    panyon_page_set_timer(kClockWake, static_cast<int>(wait <= 0 ? 0 : (wait + 999999) / 1000000));
}

void WebBackend::ClockWake::cancelWake() { panyon_page_clear_timer(kClockWake); }

void WebBackend::beep() { panyon_page_beep(); }

void WebBackend::messageBox(std::string_view text, std::string_view title, const Window* owner)
{
    int ownerId = 0;
    for (const auto& [id, open] : windows_) {
        if (open.window == owner) ownerId = id;
    }
    // A page cannot stop a handler half-way until a box is answered. The box is modal on
    // the page: the windows take no input until OK, and what the handler does next (in this
    // program always the end) is shown only once OK is pressed.
    panyon_page_message_box(std::string(text).c_str(), std::string(title).c_str(), ownerId);
}

void WebBackend::quit(int status) { panyon_page_quit(status); }

void WebBackend::windowOpened(Window& window)
{
    const int id = nextWindowId_++;
    const WindowDesign& design = window.design();
    const int flags = (design.systemMenu ? kPageSystemMenu : 0) | (design.closeBox ? kPageCloseBox : 0) |
                      (design.minimizeBox ? kPageMinimizeBox : 0);
    panyon_page_open_window(id, window.caption().c_str(), toPixels(window.clientWidth()), toPixels(window.clientHeight()),
                            toPixels(design.screenLeft), toPixels(design.screenTop), flags,
                            design.systemMenu && design.icon != nullptr ? design.icon : "");
    windows_.emplace(id, OpenWindow{&window, std::make_unique<WindowPainter>(id, window), window.caption()});
    requestPaint();
}

void WebBackend::windowClosed(Window& window)
{
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->second.window != &window) continue;
        panyon_page_close_window(it->first);
        windows_.erase(it);
        return;
    }
}

void WebBackend::windowRaised(Window& window)
{
    for (auto& [id, open] : windows_) {
        if (open.window == &window) panyon_page_raise_window(id);
    }
}

void WebBackend::windowChanged(Window& window)
{
    for (auto& [id, open] : windows_) {
        if (open.window != &window) continue;
        if (open.caption != window.caption()) {
            open.caption = window.caption();
            panyon_page_set_caption(id, open.caption.c_str());
        }
    }
    requestPaint();
}

void WebBackend::timerChanged(Timer& timer) { timers_.timerChanged(timer); }

void WebBackend::haltTimers() { timers_.halt(); }

TextSize WebBackend::measureText(const Font& font, std::string_view text)
{
    const std::string css = cssFont(font);
    double widest = 0;
    int lines = 1;
    std::string line;
    const auto endLine = [&] {
        widest = std::max(widest, panyon_page_text_width(line.c_str(), css.c_str()));
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n') {
            endLine();
            ++lines;
        } else {
            line += text[i];
        }
    }
    endLine();
    const double lineHeight = panyon_page_line_height(css.c_str());
    return {static_cast<float>(widest * kTwipsPerPixel), static_cast<float>(lineHeight * lines * kTwipsPerPixel)};
}

}  // namespace panyon::web
