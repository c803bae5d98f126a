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

// The page's one timer, the clock's wake-up.
constexpr int kClockWakeTimer = 1;

}  // namespace

WebBackend::WebBackend()
    : clock_(wake_, *this, static_cast<std::uint64_t>(std::max(0.0, std::floor(panyon_page_clock()))))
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
    // The rich-text box's scroll bar takes the left button on it (the model is told as well).
    const WindowPainter::BarInput bar =
        open->painter->scrollBarPointer(static_cast<int>(pointerKind), button, holdToPointerReach(input.x),
                                        holdToPointerReach(input.y));
    if (bar.changed) requestPaint();
    deliver(window, input);
}

void WebBackend::key(int window, const char* keyName, int shift, bool down)
{
    const VirtualKey code = virtualKey(keyName);
    if (down && code != VirtualKey::None) deliver(window, Input::key(codeOf(code), static_cast<std::int16_t>(shift & 7)));
}

void WebBackend::closeRequest(int window) { deliver(window, Input::closeRequest()); }

bool WebBackend::pressesInPlace(int window, double x, double y)
{
    OpenWindow* open = find(window);
    if (open == nullptr || toolkit() == nullptr) return false;
    const Input place = pointerInput(PointerKind::Move, 0, 0, 0, x, y);
    const Control* control =
        toolkit()->controlAt(*open->window, holdToPointerReach(place.x), holdToPointerReach(place.y));
    return control != nullptr && (control->kind() == ControlKind::Button || control->kind() == ControlKind::RichTextBox);
}

void WebBackend::activation(int window, bool active) { deliver(window, Input::activation(active)); }

void WebBackend::deadlineDue() { clock_.woke(); }

void WebBackend::richTextScrolled(int window, double top, double document, double view)
{
    if (OpenWindow* open = find(window); open != nullptr && open->painter->richTextScrolled(top, document, view)) requestPaint();
}

void WebBackend::scrollRepeat(int window)
{
    if (OpenWindow* open = find(window)) open->painter->scrollBarRepeat();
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

std::uint64_t WebBackend::milliseconds() { return clock_.milliseconds(); }

void WebBackend::armDeadline(std::uint64_t atMilliseconds) { clock_.armDeadline(atMilliseconds); }

void WebBackend::cancelDeadline() { clock_.cancelDeadline(); }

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
    const std::int64_t ms = wait <= 0 ? 0 : (wait + 999999) / 1000000;
    panyon_page_set_timer(kClockWakeTimer, static_cast<int>(std::min<std::int64_t>(ms, 65535)));
}

void WebBackend::ClockWake::cancelWake() { panyon_page_clear_timer(kClockWakeTimer); }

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

TextSize WebBackend::measureLine(const Font& font, std::string_view line)
{
    const std::string css = cssFont(font);
    const double width = panyon_page_text_width(std::string(line).c_str(), css.c_str());
    const double height = panyon_page_line_height(css.c_str());
    return {static_cast<float>(width * kTwipsPerPixel), static_cast<float>(height * kTwipsPerPixel)};
}

}  // namespace panyon::web
