#include "platform/window_look.h"

#include <algorithm>
#include <cmath>

#include "platform/caption_lines.h"
#include "platform/frame_metrics.h"
#include "platform/rich_text_view.h"
#include "platform/toolkit.h"
#include "platform/window.h"

namespace panyon {

namespace look {

namespace {

// In HSV value: the hue kept, each channel keeping its place between the smallest and the
// largest; a value lighter than full takes the rest from the saturation.
Rgb scaledValue(Rgb rgb, int factor, bool lighten)
{
    const int maximum = std::max({rgb.r, rgb.g, rgb.b});
    const int minimum = std::min({rgb.r, rgb.g, rgb.b});
    double value = maximum;
    double saturation = maximum == 0 ? 0 : 255.0 * (maximum - minimum) / maximum;
    if (lighten) {
        value = value * factor / 100.0;
        if (value > 255) {
            saturation = std::max(0.0, saturation - (value - 255));
            value = 255;
        }
    } else {
        value = value * 100.0 / factor;
    }
    const auto channel = [&](int c) {
        if (maximum == minimum) return static_cast<std::uint8_t>(std::lround(value));
        const double along = static_cast<double>(c - minimum) / (maximum - minimum);
        const double low = value * (1.0 - saturation / 255.0);
        return static_cast<std::uint8_t>(std::lround(low + (value - low) * along));
    };
    return {channel(rgb.r), channel(rgb.g), channel(rgb.b)};
}

}  // namespace

Rgb lighter(Rgb rgb, int factor) { return scaledValue(rgb, factor, true); }
Rgb darker(Rgb rgb, int factor) { return scaledValue(rgb, factor, false); }

void button(DrawList& list, const PixelRect& rect, bool pressed)
{
    list.fill(rect, kFace);
    if (pressed) {
        list.edge(rect, kShadow, kLight);
        list.edge(rect.inset(1), kDark, kFace);
    } else {
        list.edge(rect, kLight, kShadow);
        list.edge(rect.inset(1), kFace, kDark);
    }
}

namespace {

// A raised part of the scroll bar (an arrow button, the thumb).
void barPart(DrawList& list, const PixelRect& rect)
{
    list.fill(rect, kFace);
    list.edge(rect, kFace, kShadow);
    list.edge(rect.inset(1), kLight, kDark);
}

}  // namespace

void scrollBar(DrawList& list, const PixelRect& bar, const ScrollBar& state, bool arrowPressed)
{
    constexpr int size = ScrollBar::kWidth;
    if (bar.height < 2 * size) {
        list.fill(bar, kFace);
        return;
    }
    const auto arrow = [&](int top, bool up) {
        const bool pressed = arrowPressed && state.held() == (up ? ScrollBar::Part::UpArrow : ScrollBar::Part::DownArrow);
        const PixelRect place{bar.left, top, size, size};
        if (pressed) {
            list.fill(place, kFace);
            list.edge(place, kDark, kDark);
        } else {
            barPart(list, place);
        }
        // A black triangle of four rows, seven pixels at its base, in the button's middle.
        const int shift = pressed ? 1 : 0;
        for (int row = 0; row < 4; ++row) {
            const int width = up ? 2 * row + 1 : 7 - 2 * row;
            list.fill({bar.left + 7 - width / 2 + shift, top + 6 + row + shift, width, 1}, kWindowText);
        }
    };
    arrow(bar.top, true);
    arrow(bar.bottom() - size, false);
    list.checker({bar.left, bar.top + size, bar.width, bar.height - 2 * size}, kLight, kFace);
    if (const int thumb = state.thumbHeight(); thumb > 0) barPart(list, {bar.left, bar.top + state.thumbTop(), size, thumb});
}

}  // namespace look

namespace {

// Draws the controls of one window into a list, each at its place plus the origin of what
// holds it (the window, or a frame), within the rectangle being drawn.
class Painter {
public:
    Painter(DrawList& list, const Window& window, const PixelRect& area)
        : list_(list), window_(window), toolkit_(window.toolkit()), area_(area)
    {
    }

    void drawArea()
    {
        list_.clip(area_);
        list_.fill(area_, window_.design().backColor);
        drawStack(window_.drawnStack(), 0, 0);
        drawStack(window_.childWindows(), 0, 0);
        list_.unclip();
    }

private:
    // The controls of a stack (topmost first) that reach into the area, bottom first.
    void drawStack(const std::vector<Control*>& stack, int x, int y)
    {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            const Control& control = **it;
            const PixelRect place = pixelRect(control).moved(x, y);
            if (control.visible() && place.intersects(area_)) draw(control, place);
        }
    }

    void draw(const Control& control, const PixelRect& place)
    {
        switch (control.kind()) {
        case ControlKind::Picture: drawPicture(static_cast<const PictureBox&>(control), place); break;
        case ControlKind::Shape: {
            const auto& shape = static_cast<const Shape&>(control);
            list_.oval(place, shape.fillColor(), shape.borderColor());
            break;
        }
        case ControlKind::Label: drawLabel(static_cast<const Label&>(control), place); break;
        case ControlKind::Frame: drawFrame(static_cast<const Frame&>(control), place); break;
        case ControlKind::Button: drawButton(static_cast<const CommandButton&>(control), place); break;
        case ControlKind::ProgressBar: drawProgressBar(static_cast<const ProgressBar&>(control), place); break;
        case ControlKind::StatusBar: drawStatusBar(static_cast<const StatusBar&>(control), place); break;
        case ControlKind::RichTextBox: static_cast<const RichTextBox&>(control).view().draw(list_, place.left, place.top); break;
        case ControlKind::Timer: break;
        }
    }

    // A line of a caption in its font: its number in the toolkit's table and its size in pixels.
    struct Measured {
        std::int32_t run;
        double advance;
        double height;
        double naturalHeight;
    };
    Measured line(const Font& font, std::string_view text)
    {
        const std::int32_t run = toolkit_.textRuns().id(font, text);
        const TextSize& size = toolkit_.textRuns().size(run);
        return {run, size.advance / kTwipsPerPixel, size.height / kTwipsPerPixel, size.naturalHeight / kTwipsPerPixel};
    }

    void drawPicture(const PictureBox& picture, PixelRect place)
    {
        if (picture.border()) {
            list_.edge(place, kWindowText, kWindowText);
            place = place.inset(1);
        }
        if (picture.picture()) list_.picture(place, picture.picture()->id);
    }

    void drawLabel(const Label& label, const PixelRect& place)
    {
        if (!label.transparent()) list_.fill(place, label.backColor());
        if (label.caption().empty()) return;
        list_.clip(place);
        double y = place.top;
        for (const std::string_view text : captionLines(label.caption())) {
            const Measured measured = line(label.font(), text);
            const double left =
                label.alignment() == Alignment::Centre ? place.left + (place.width - measured.advance) / 2 : place.left;
            if (!text.empty()) list_.text(static_cast<float>(left), static_cast<float>(y), measured.run, label.foreColor());
            y += measured.height;
        }
        list_.unclip();
    }

    // The caption sits on the top edge of an etched border, as a frame draws it; what lies in
    // the frame is clipped by it.
    void drawFrame(const Frame& frame, const PixelRect& place)
    {
        list_.clip(place);
        list_.fill(place, frame.backColor());
        const Measured caption = line(frame.font(), frame.caption());
        const int captionHeight = static_cast<int>(std::lround(caption.height));
        const int middle = captionHeight / 2;
        const PixelRect border{place.left, place.top + middle, place.width - 1, place.height - middle - 1};
        const Rgb dark = look::darker(frame.backColor(), 160), light = look::lighter(frame.backColor(), 160);
        list_.edge(border, dark, dark);
        list_.edge(border.moved(1, 1), light, light);
        if (!frame.caption().empty()) {
            const int width = static_cast<int>(std::lround(caption.advance));
            list_.fill({place.left + 6, place.top, width + 4, captionHeight}, frame.backColor());
            list_.clip({place.left + 8, place.top, width + 2, captionHeight});
            list_.text(static_cast<float>(place.left + 8), static_cast<float>(place.top), caption.run, frame.foreColor());
            list_.unclip();
        }
        // Drawn controls first, then the child windows above them.
        std::vector<Control*> drawn, children;
        for (Control* child : frame.children()) (child->isChildWindow() ? children : drawn).push_back(child);
        drawStack(drawn, place.left, place.top);
        drawStack(children, place.left, place.top);
        list_.unclip();
    }

    // As the model has it: pressed while the left button that went down on it is held over
    // it, and with the dots of the focus round its caption while it shows the focus.
    void drawButton(const CommandButton& button, const PixelRect& place)
    {
        const bool pressed = toolkit_.pressedButton() == &button;
        look::button(list_, place, pressed);
        const int shift = pressed ? 1 : 0;
        const PixelRect inside = place.inset(2).moved(shift, shift);
        const std::vector<std::string_view> lines = captionLines(button.caption());
        double height = 0;
        for (const std::string_view text : lines) height += line(button.font(), text).naturalHeight;
        list_.clip(inside);
        double y = inside.top + (inside.height - height) / 2;
        for (const std::string_view text : lines) {
            const Measured measured = line(button.font(), text);
            const double left = inside.left + (inside.width - measured.advance) / 2;
            if (!text.empty()) list_.text(static_cast<float>(left), static_cast<float>(y), measured.run, kWindowText);
            y += measured.height;
        }
        list_.unclip();
        if (window_.showsFocus(button)) {
            list_.dots(place.inset(3), {static_cast<std::uint8_t>(look::kFace.r ^ 0xFF),
                                        static_cast<std::uint8_t>(look::kFace.g ^ 0xFF),
                                        static_cast<std::uint8_t>(look::kFace.b ^ 0xFF)});
        }
    }

    // A sunken box filled from the left by Value / Max of its length.
    void drawProgressBar(const ProgressBar& bar, const PixelRect& place)
    {
        list_.fill(place, look::kFace);
        list_.edge(place, look::kDark, look::kLight);
        const PixelRect inside = place.inset(2);
        if (bar.max() <= 0 || inside.empty()) return;
        const double filled = std::lround(static_cast<double>(bar.value()) / bar.max() * inside.width);
        list_.fill({inside.left, inside.top, static_cast<int>(filled), inside.height}, look::kHighlight);
    }

    // One panel with its text, as wide as the design gives it, its edges left and right.
    void drawStatusBar(const StatusBar& bar, const PixelRect& place)
    {
        list_.fill(place, kButtonFace);
        const int panelWidth = std::min(std::max(toPixels(bar.panelWidth()), 1), place.width - 2);
        const PixelRect panel{place.left + 2, place.top + 2, panelWidth, place.height - 2};
        list_.fill({panel.left + 1, panel.top, 1, panel.height}, look::kDark);
        list_.fill({panel.right() - 2, panel.top, 1, panel.height}, look::kLight);
        const Measured text = line(Font{}, bar.panelText());
        const double top = panel.top + (panel.height - text.naturalHeight) / 2;
        list_.clip(panel.inset(1));
        list_.text(static_cast<float>(panel.left + 5), static_cast<float>(top), text.run, kWindowText);
        list_.unclip();
    }

    DrawList& list_;
    const Window& window_;
    Toolkit& toolkit_;
    PixelRect area_;
};

}  // namespace

void drawWindow(DrawList& list, const Window& window, const std::vector<PixelRect>& area)
{
    for (const PixelRect& rect : area) Painter(list, window, rect).drawArea();
}

}  // namespace panyon
