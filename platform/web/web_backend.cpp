#include "platform/web/web_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/frame_metrics.h"
#include "platform/pixels.h"
#include "platform/rich_text_view.h"
#include "platform/toolkit.h"
#include "platform/web/page_imports.h"
#include "platform/web/page_input.h"
#include "platform/window.h"

namespace panyon::web {

std::string cssFont(const Font& font)
{
    static constexpr const char* kFamilies[] = {"PanyonPGothic", "PanyonGothic, PanyonPGothic",
                                                "PanyonHelpBrush, PanyonPGothic"};
    const CarriedFace face = carriedFaceFor(font.isDefault() ? "" : font.name);
    std::string css;
    if (font.italic) css += "italic ";
    if (font.bold) css += "bold ";
    css += std::to_string(pixelsForPoints(font.isDefault() ? kDefaultFontPoints : font.points)) + "px ";
    return css + kFamilies[static_cast<int>(face)];
}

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

Window* WebBackend::window(int id)
{
    OpenWindow* open = find(id);
    return open == nullptr ? nullptr : open->window;
}

int WebBackend::idOf(const Window* window) const
{
    for (const auto& [id, open] : windows_) {
        if (open.window == window) return id;
    }
    return 0;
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
    deliver(window, pointerInput(static_cast<PointerKind>(std::clamp(kind, 0, 2)), button, held, shift, x, y));
}

void WebBackend::wheel(int window, double steps, double x, double y)
{
    deliver(window, Input::wheel(steps, x * kTwipsPerPixel, y * kTwipsPerPixel));
}

void WebBackend::key(int window, const char* keyName, int shift, bool down)
{
    const VirtualKey code = virtualKey(keyName);
    if (down && code != VirtualKey::None) deliver(window, Input::key(codeOf(code), static_cast<std::int16_t>(shift & 7)));
}

void WebBackend::closeRequest(int window) { deliver(window, Input::closeRequest()); }

int WebBackend::touchRole(int window, double x, double y)
{
    OpenWindow* open = find(window);
    if (open == nullptr || toolkit() == nullptr) return 0;
    const float tx = holdToPointerReach(x * kTwipsPerPixel), ty = holdToPointerReach(y * kTwipsPerPixel);
    const Control* control = toolkit()->controlAt(*open->window, tx, ty);
    if (control == nullptr) return 0;
    if (control->kind() == ControlKind::Button) return 1;
    if (control->kind() != ControlKind::RichTextBox) return 0;
    const PixelRect bar = static_cast<const RichTextBox*>(control)->view().barPlace().moved(toPixels(control->left()), toPixels(control->top()));
    return x >= bar.left && x < bar.right() ? 1 : 2;
}

void WebBackend::activation(int window, bool active) { deliver(window, Input::activation(active)); }

void WebBackend::deadlineDue() { clock_.woke(); }

std::vector<PixelRect> WebBackend::wholeArea(const Window& window)
{
    return {{0, 0, toPixels(window.clientWidth()), toPixels(window.clientHeight())}};
}

void WebBackend::paint()
{
    paintRequested_ = false;
    if (toolkit() == nullptr) return;
    std::vector<std::pair<int, std::vector<PixelRect>>> areas;
    for (auto& [id, open] : windows_) {
        std::vector<PixelRect> area = toolkit()->takeChangedArea(*open.window);
        if (open.whole) area = wholeArea(*open.window);
        open.whole = false;
        if (!area.empty()) areas.emplace_back(id, std::move(area));
    }
    if (areas.empty()) return;
    // Every list of a frame numbers its texts alike: when the toolkit's table of text starts
    // afresh as a list is made, the frame is made again in the new numbering (a frame holds
    // far fewer lines than the table, so the second time it stays).
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint32_t generation = toolkit()->textRuns().generation();
        frame_.clear();
        for (const auto& [id, area] : areas) {
            list_.clear();
            toolkit()->draw(*windows_.at(id).window, area, list_);
            if (list_.empty()) continue;
            frame_.push_back(id);
            frame_.push_back(static_cast<std::int32_t>(list_.size()));
            frame_.resize(frame_.size() + DrawList::kWords - 2, 0);
            frame_.insert(frame_.end(), list_.words().begin(), list_.words().end());
        }
        if (generation == toolkit()->textRuns().generation()) break;
    }
    if (!frame_.empty()) {
        panyon_page_draw_frame(frame_.data(), static_cast<int>(frame_.size()), toolkit()->textRuns().generation());
    }
}

void WebBackend::invalidate(int window)
{
    if (OpenWindow* open = find(window)) {
        open->whole = true;
        requestPaint();
    }
}

const DrawList* WebBackend::wholeList(int window)
{
    OpenWindow* open = find(window);
    if (open == nullptr || toolkit() == nullptr) return nullptr;
    list_.clear();
    toolkit()->draw(*open->window, wholeArea(*open->window), list_);
    return &list_;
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
    panyon_page_set_timer(static_cast<int>(std::min<std::int64_t>(ms, 65535)));
}

void WebBackend::ClockWake::cancelWake() { panyon_page_clear_timer(); }

void WebBackend::beep() { panyon_page_beep(); }

void WebBackend::messageBox(std::string_view text, std::string_view title, const Window* owner)
{
    // A page cannot stop a handler half-way until a box is answered. The box is modal on
    // the page: the windows take no input until OK, and what the handler does next (in this
    // program always the end) is shown only once OK is pressed.
    panyon_page_message_box(std::string(text).c_str(), std::string(title).c_str(), idOf(owner));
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
    windows_.emplace(id, OpenWindow{&window, window.caption()});
    requestPaint();
}

void WebBackend::windowClosed(Window& window)
{
    const int id = idOf(&window);
    if (id == 0) return;
    panyon_page_close_window(id);
    windows_.erase(id);
}

void WebBackend::windowRaised(Window& window)
{
    if (const int id = idOf(&window)) panyon_page_raise_window(id);
}

void WebBackend::windowChanged(Window& window)
{
    const int id = idOf(&window);
    if (OpenWindow* open = find(id); open != nullptr && open->caption != window.caption()) {
        open->caption = window.caption();
        panyon_page_set_caption(id, open->caption.c_str());
    }
    requestPaint();
}

TextSize WebBackend::measureLine(const Font& font, std::string_view line)
{
    double measured[4] = {0, 0, 0, 0};  // width, height, advance, natural height in CSS pixels
    panyon_page_measure_text(std::string(line).c_str(), cssFont(font).c_str(), measured);
    const auto twips = [](double pixels) { return static_cast<float>(pixels * kTwipsPerPixel); };
    // The browser gives a font's ascent and descent in whole pixels; the faces the page
    // carries are known, so their height is taken as the font file gives it (its ascent and
    // descent for the screen, in units of its em), as the desktop takes it: a caption is
    // centred in a button at the same place on both.
    static constexpr double kEmHeights[] = {(1802.0 + 401.0) / 2048, (1802.0 + 401.0) / 2048, (880.0 + 144.0) / 1024};
    const CarriedFace face = carriedFaceFor(font.isDefault() ? "" : font.name);
    const double pixels = pixelsForPoints(font.isDefault() ? kDefaultFontPoints : font.points);
    return {twips(measured[0]), twips(measured[1]), twips(measured[2]), twips(kEmHeights[static_cast<int>(face)] * pixels)};
}

}  // namespace panyon::web
