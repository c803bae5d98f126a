/*
 * Paints one window's client area through the page's drawing calls, in whole CSS pixels, and
 * repaints just the areas that changed. paint() has noteChanges compare the present Look of the
 * controls with the Look last painted, collects the differing places as dirty rectangles, then
 * repaints those back to front. The rich text itself is the page's: openRichText hands it over at
 * the first paint, and the painter draws the background, the frame and the scroll bar around it.
 * Scrolling therefore goes round through the page: scrollTo asks it for a position, and
 * richTextScrolled takes the position and heights from which the thumb is set.
 */
#include "platform/web/window_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "assets/embedded_assets.h"
#include "platform/caption_lines.h"
#include "platform/frame_metrics.h"
#include "platform/rich_text/rtf_reader.h"
#include "platform/toolkit.h"
#include "platform/web/page_imports.h"

namespace panyon::web {

namespace {

// The classic look of buttons, bars and the status bar.
constexpr std::uint32_t kFace = 0xF0F0F0;       // the face of buttons and the status bar
constexpr std::uint32_t kLight = 0xFFFFFF;      // lit edges
constexpr std::uint32_t kShadow = 0xA0A0A0;     // inner shaded edges
constexpr std::uint32_t kDarkShadow = 0x696969; // outer shaded edges
constexpr std::uint32_t kBarFill = 0x308CC6;    // the filled part of a progress bar
constexpr std::uint32_t kFaceLight = 0xEFEFEF;  // the scroll bar's face and its lit outer edge
constexpr std::uint32_t kScrollDarkShadow = 0x767676;  // its outer shaded edges
constexpr std::uint32_t kScrollShadow = 0x9F9F9F;      // and inner ones
constexpr double kDefaultUiPoints = 9.0;

// Red goes in the high byte, as in the constants above: Rgb{240, 240, 240} gives 0xF0F0F0.
std::uint32_t packed(Rgb rgb) { return (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b; }

// A colour made lighter or darker by a factor in hundredths, in HSV value as Qt's
// QColor::lighter and darker do: the frame's etched border is drawn in these.
Rgb scaledValue(Rgb rgb, int factor, bool lighter)
{
    // For a grey of 240 and factor 160, darker gives 240 * 100 / 160 = 150 in all three channels.
    // Lighter gives 384, which is over 255, so it ends as white.
    const int maximum = std::max({rgb.r, rgb.g, rgb.b});
    const int minimum = std::min({rgb.r, rgb.g, rgb.b});
    double value = maximum;
    // Black has no saturation, and the test also keeps the division from being by zero.
    double saturation = maximum == 0 ? 0 : 255.0 * (maximum - minimum) / maximum;
    if (lighter) {
        value = value * factor / 100.0;
        // Brightness beyond 255 cannot be shown, so the excess is taken off the saturation
        // instead: a strong colour made lighter drifts towards white rather than stopping at its
        // full value.
        if (value > 255) {
            saturation = std::max(0.0, saturation - (value - 255));
            value = 255;
        }
    } else {
        value = value * 100.0 / factor;
    }
    // Hue kept: each channel keeps its place between the smallest and the largest.
    const auto channel = [&](int c) {
        // A grey has no spread between its channels, so the division below would be by zero; its
        // channels all take the new value.
        if (maximum == minimum) return static_cast<std::uint8_t>(std::lround(value));
        const double along = static_cast<double>(c - minimum) / (maximum - minimum);
        // The smallest channel of the result follows from value and saturation, the largest is the
        // value itself, and the others lie between them in their old proportion.
        const double low = value * (1.0 - saturation / 255.0);
        return static_cast<std::uint8_t>(std::lround(low + (value - low) * along));
    };
    return {channel(rgb.r), channel(rgb.g), channel(rgb.b)};
}

// CSS counts 96 pixels to the inch and type 72 points, so 9 points become 12 pixels.
int pixelsForPoints(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

// A raised or sunken box edge: lit and shaded sides of one pixel.
void edge(int id, int x, int y, int w, int h, std::uint32_t topLeft, std::uint32_t bottomRight)
{
    // The order settles the corners: the bottom and right strips come last, so the top right and
    // bottom left pixels take the bottomRight colour.
    panyon_page_fill_rect(id, x, y, w, 1, topLeft);
    panyon_page_fill_rect(id, x, y, 1, h, topLeft);
    panyon_page_fill_rect(id, x, y + h - 1, w, 1, bottomRight);
    panyon_page_fill_rect(id, x + w - 1, y, 1, h, bottomRight);
}

// Lines of a caption from the top of the rectangle, or centred on its middle (a button's).
void drawLines(int id, const std::string& caption, const std::string& font, const PixelRect& rect, Rgb colour,
               bool underline, bool centred, bool middle = false)
{
    const double lineHeight = panyon_page_line_height(font.c_str());
    const std::vector<std::string_view> lines = captionLines(caption);
    double y = rect.top;
    if (middle) y += std::floor((rect.height - lineHeight * static_cast<double>(lines.size())) / 2);
    panyon_page_paint_begin(id, rect.left, rect.top, rect.width, rect.height);
    for (const std::string_view part : lines) {
        // A string_view has no terminating zero, and the page's functions take C strings, so the
        // line is copied before it is passed on.
        const std::string line(part);
        const double width = panyon_page_text_width(line.c_str(), font.c_str());
        const double left = centred ? rect.left + (rect.width - width) / 2 : rect.left;
        panyon_page_draw_text(id, line.c_str(), font.c_str(), left, y, packed(colour), underline ? 1 : 0);
        y += lineHeight;
    }
    // Closes the begin above. These brackets nest inside those of paintArea and paintFrame, so
    // each begin needs its own end.
    panyon_page_paint_end(id);
}

}  // namespace

bool PixelRect::intersects(const PixelRect& other) const
{
    // Right and bottom are the first pixels outside, so rectangles that only touch do not
    // intersect, and an empty one intersects nothing.
    return !empty() && !other.empty() && left < other.right() && other.left < right() && top < other.bottom() &&
           other.top < bottom();
}

PixelRect PixelRect::united(const PixelRect& other) const
{
    // An empty rectangle is left out altogether; otherwise its mere position would stretch the
    // result.
    if (empty()) return other;
    if (other.empty()) return *this;
    const int l = std::min(left, other.left), t = std::min(top, other.top);
    return {l, t, std::max(right(), other.right()) - l, std::max(bottom(), other.bottom()) - t};
}

PixelRect PixelRect::intersected(const PixelRect& other) const
{
    const int l = std::max(left, other.left), t = std::max(top, other.top);
    const int r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
    // Rectangles that are apart or only touch give the empty default rather than a negative width
    // or height.
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
}

// Rounds to the nearest pixel, halves away from zero.
int toPixels(float twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

PixelRect pixelRect(const Control& control)
{
    // The edges are rounded, not the size, so controls that share an edge in twips share it in
    // pixels, with no gap or overlap. A left of 10.4 pixels and a width of 10.4 give edges 10 and
    // 21, a width of 11, where rounding the width alone would give 10.
    const int left = toPixels(control.left());
    const int top = toPixels(control.top());
    const int right = toPixels(control.left() + control.width());
    const int bottom = toPixels(control.top() + control.height());
    return {left, top, right - left, bottom - top};
}

std::string cssFont(const std::string& name, double points, bool bold, bool italic)
{
    // "ＭＳ Ｐゴシック" and the default face -> the proportional gothic; "ＭＳ ゴシック" ->
    // the fixed-width gothic; "ＤＨＰ行書体" -> the brush face of the help document.
    std::string family = "PanyonPGothic";
    if (name == "ＭＳ ゴシック") family = "PanyonGothic, PanyonPGothic";
    else if (name == "ＤＨＰ行書体") family = "PanyonHelpBrush, PanyonPGothic";
    std::string css;
    if (italic) css += "italic ";
    if (bold) css += "bold ";
    // The CSS shorthand wants style and weight ahead of size and family: 9 points of the default
    // face in bold read "bold 12px PanyonPGothic".
    css += std::to_string(pixelsForPoints(points)) + "px " + family;
    return css;
}

std::string cssFont(const Font& font)
{
    // A default font is drawn at kDefaultUiPoints, upright and regular, whatever its other fields
    // hold.
    if (font.isDefault()) return cssFont("", kDefaultUiPoints, false, false);
    return cssFont(font.name, font.points, font.bold, font.italic);
}

// The whole client area starts dirty, so the first paint draws the window in full.
WindowPainter::WindowPainter(int id, Window& window) : id_(id), window_(window) { invalidateAll(); }

// The Look holds those properties of a control that noteChanges watches. A property that can
// change while the window is open, and should then cause a repaint by itself, has to be put in
// here as well as drawn.
WindowPainter::Look WindowPainter::lookOf(const Control& control) const
{
    Look look;
    look.rect = pixelRect(control);
    look.visible = control.visible();
    switch (control.kind()) {
    // The picture's address stands for its contents: setting the same picture object again causes
    // no repaint.
    case ControlKind::Picture: look.picture = static_cast<const PictureBox&>(control).picture().get(); break;
    case ControlKind::Label: look.text = static_cast<const Label&>(control).caption(); break;
    case ControlKind::Frame: look.text = static_cast<const Frame&>(control).caption(); break;
    case ControlKind::Button: {
        const auto& button = static_cast<const CommandButton&>(control);
        // Two flags in one number: 1 for pressed, 2 for focus, so a pressed button with the focus
        // has 3.
        look.value = (looksPressed(button) ? 1 : 0) | (window_.showsFocus(control) ? 2 : 0);
        break;
    }
    case ControlKind::ProgressBar: {
        const auto& bar = static_cast<const ProgressBar&>(control);
        // The bar is compared by its filled pixels, not its value, so progress too small to show
        // causes no repaint. The 4 is the edge and a gap of one pixel on both sides, and the sum
        // must stay the same as in paintProgressBar.
        const int inside = std::max(0, look.rect.width - 4);
        look.value = bar.max() > 0 ? static_cast<int>(std::lround(bar.value() / bar.max() * inside)) : 0;
        break;
    }
    default: break;
    }
    return look;
}

std::vector<WindowPainter::Look> WindowPainter::frameLooks(const Frame& frame) const
{
    // The frame's own Look must come first, since noteChanges takes the place to repaint from
    // front(). The children's places are relative to the frame and would be wrong as client areas.
    std::vector<Look> looks{lookOf(frame)};
    for (const Control* child : frame.children()) looks.push_back(lookOf(*child));
    return looks;
}

void WindowPainter::addDirty(const PixelRect& rect)
{
    // What lies outside the client area is cut off here, and an area wholly outside is dropped.
    const PixelRect client{0, 0, toPixels(window_.clientWidth()), toPixels(window_.clientHeight())};
    PixelRect area = rect.intersected(client);
    if (area.empty()) return;
    // Areas that overlap are painted as one.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = dirty_.begin(); it != dirty_.end(); ++it) {
            // A union can reach areas already passed over, so the search starts again after every
            // merge; the break is also needed because erase invalidates the iterator. With 0..10
            // and 30..40 waiting on one row, adding 5..35 first gives 0..35, then 0..40, a single
            // area. The areas in dirty_ thus never overlap one another.
            if (it->intersects(area)) {
                area = area.united(*it);
                dirty_.erase(it);
                merged = true;
                break;
            }
        }
    }
    dirty_.push_back(area);
}

void WindowPainter::invalidateAll()
{
    dirty_.clear();
    addDirty({0, 0, toPixels(window_.clientWidth()), toPixels(window_.clientHeight())});
    // With the kept Looks gone, the next noteChanges compares against blank ones and records the
    // controls anew.
    drawnLooks_.clear();
    childLooks_.clear();
}

void WindowPainter::noteChanges()
{
    const auto& drawn = window_.drawnStack();
    // Looks are matched by position in the stack, not by control, so a change of order shows up as
    // changed Looks at the positions concerned. New positions start with a blank Look.
    drawnLooks_.resize(drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        Look now = lookOf(*drawn[i]);
        if (now == drawnLooks_[i]) continue;
        // The old place is repainted to uncover what was behind the control, the new one to show
        // it. A control that was or is hidden adds nothing for that side.
        if (drawnLooks_[i].visible) addDirty(drawnLooks_[i].rect);
        if (now.visible) addDirty(now.rect);
        drawnLooks_[i] = std::move(now);
    }
    const auto& children = window_.childWindows();
    childLooks_.resize(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Control& child = *children[i];
        std::vector<Look> now =
            child.kind() == ControlKind::Frame ? frameLooks(static_cast<const Frame&>(child)) : std::vector<Look>{lookOf(child)};
        if (now == childLooks_[i]) continue;
        // The list is empty for a child met for the first time, which has no old place. For a
        // frame, a change in one of its children repaints the frame's whole place.
        if (!childLooks_[i].empty() && childLooks_[i].front().visible) addDirty(childLooks_[i].front().rect);
        if (now.front().visible) addDirty(now.front().rect);
        childLooks_[i] = std::move(now);
    }
}

bool WindowPainter::paint()
{
    if (!richTextOpened_) {
        // The flag outlives invalidateAll, so a full repaint does not hand the document to the
        // page again.
        richTextOpened_ = true;
        for (const Control* child : window_.childWindows()) {
            if (child->kind() == ControlKind::RichTextBox) openRichText(static_cast<const RichTextBox&>(*child));
        }
    }
    // Must run before the test for emptiness, as it is what turns changed controls into dirty
    // areas. The result false means that nothing was drawn.
    noteChanges();
    if (dirty_.empty()) return false;
    // The list is taken over and cleared before painting, so an area added meanwhile would wait
    // for the next paint instead of disturbing this loop.
    std::vector<PixelRect> areas = std::move(dirty_);
    dirty_.clear();
    for (const PixelRect& area : areas) paintArea(area);
    return true;
}

void WindowPainter::paintArea(const PixelRect& area)
{
    panyon_page_paint_begin(id_, area.left, area.top, area.width, area.height);
    panyon_page_fill_rect(id_, area.left, area.top, area.width, area.height, packed(window_.design().backColor));
    const auto& drawn = window_.drawnStack();
    // Walked from the back, so the first entry of the stack is painted last and ends on top. The
    // child windows follow in a loop of their own and therefore cover the drawn controls whatever
    // the order of the two lists.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        if ((*it)->visible() && pixelRect(**it).intersects(area)) paintDrawn(**it, 0, 0);
    }
    const auto& children = window_.childWindows();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->visible() && pixelRect(**it).intersects(area)) paintChildWindow(**it, 0, 0, area);
    }
    panyon_page_paint_end(id_);
}

// The origin is the top left corner of the frame that holds the control, or 0, 0 for one placed
// directly on the window, since a control's own place is relative to its holder.
void WindowPainter::paintDrawn(const Control& control, int originX, int originY)
{
    PixelRect rect = pixelRect(control);
    rect.left += originX;
    rect.top += originY;
    switch (control.kind()) {
    case ControlKind::Picture: {
        const auto& picture = static_cast<const PictureBox&>(control);
        if (picture.border()) {
            edge(id_, rect.left, rect.top, rect.width, rect.height, 0x000000, 0x000000);
            // The border takes one pixel on each side and the picture is fitted into the rest. A
            // box two pixels wide has nothing left, which the test for an empty rectangle below
            // catches.
            rect = {rect.left + 1, rect.top + 1, rect.width - 2, rect.height - 2};
        }
        if (picture.picture() && !rect.empty()) {
            panyon_page_draw_picture(id_, picture.picture()->resource.c_str(), rect.left, rect.top, rect.width, rect.height);
        }
        break;
    }
    case ControlKind::Shape: {
        const auto& shape = static_cast<const Shape&>(control);
        if (!rect.empty()) {
            panyon_page_draw_oval(id_, rect.left, rect.top, rect.width, rect.height, packed(shape.fillColor()),
                                  packed(shape.borderColor()));
        }
        break;
    }
    case ControlKind::Label: {
        const auto& label = static_cast<const Label&>(control);
        // A transparent label fills nothing and shows what was painted before it, so it depends on
        // the back to front order of the callers.
        if (!label.transparent()) panyon_page_fill_rect(id_, rect.left, rect.top, rect.width, rect.height, packed(label.backColor()));
        if (!label.caption().empty()) {
            drawLines(id_, label.caption(), cssFont(label.font()), rect, label.foreColor(), label.font().underline,
                      label.alignment() == Alignment::Centre);
        }
        break;
    }
    default: break;
    }
}

void WindowPainter::paintChildWindow(const Control& control, int originX, int originY, const PixelRect& area)
{
    switch (control.kind()) {
    case ControlKind::Frame: paintFrame(static_cast<const Frame&>(control), area); break;
    case ControlKind::Button: paintButton(static_cast<const CommandButton&>(control), originX, originY); break;
    case ControlKind::ProgressBar: paintProgressBar(static_cast<const ProgressBar&>(control), originX, originY); break;
    case ControlKind::StatusBar: paintStatusBar(static_cast<const StatusBar&>(control), originX, originY); break;
    case ControlKind::RichTextBox: paintRichTextBox(static_cast<const RichTextBox&>(control), originX, originY); break;
    default: break;
    }
}

void WindowPainter::paintFrame(const Frame& frame, const PixelRect& area)
{
    const PixelRect rect = pixelRect(frame);
    // The fill covers the frame's whole place, while children outside the area are skipped further
    // down. That works only as long as paintArea's begin, still open here, keeps the drawing
    // inside the area.
    panyon_page_paint_begin(id_, rect.left, rect.top, rect.width, rect.height);
    panyon_page_fill_rect(id_, rect.left, rect.top, rect.width, rect.height, packed(frame.backColor()));
    // The caption sits on the top edge of an etched border, as a frame draws it.
    const std::string font = cssFont(frame.font());
    const int captionHeight = static_cast<int>(std::lround(panyon_page_line_height(font.c_str())));
    // The border's top edge runs through the middle of the caption: with a caption 15 high it lies
    // 7 pixels below the frame's top.
    const int middle = captionHeight / 2;
    const std::uint32_t dark = packed(scaledValue(frame.backColor(), 160, false));
    const std::uint32_t light = packed(scaledValue(frame.backColor(), 160, true));
    // One pixel is left free on the right and below for the light box, which is drawn one pixel
    // further along. A frame of 100 by 50 with a caption 15 high gets two boxes of 99 by 42, the
    // light one ending exactly on the frame's edges.
    const int x = rect.left, y = rect.top + middle, w = rect.width - 1, h = rect.height - middle - 1;
    edge(id_, x, y, w, h, dark, dark);
    edge(id_, x + 1, y + 1, w, h, light, light);
    if (!frame.caption().empty()) {
        const double textWidth = std::round(panyon_page_text_width(frame.caption().c_str(), font.c_str()));
        // Opens a gap in the border behind the caption, two pixels wider than the text on either
        // side: a text of 40 starts at 8 and the gap runs from 6 to 50. It has to come after the
        // border and before the text.
        panyon_page_fill_rect(id_, rect.left + 6, rect.top, textWidth + 4, captionHeight, packed(frame.backColor()));
        drawLines(id_, frame.caption(), font,
                  {rect.left + 8, rect.top, static_cast<int>(textWidth) + 2, captionHeight}, frame.foreColor(), false, false);
    }
    // Only the controls that reach into the painted area: each one draws inside its own
    // place, so the others would leave every pixel of the area as it is.
    const auto reaches = [&](const Control& child) {
        PixelRect place = pixelRect(child);
        place.left += rect.left;
        place.top += rect.top;
        return place.intersects(area);
    };
    // The same order as in paintArea: drawn controls first, then child windows, both from the
    // back, so a label never covers a button in the same frame.
    const auto& children = frame.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Control& child = **it;
        if (!child.visible() || child.isChildWindow() || !reaches(child)) continue;
        paintDrawn(child, rect.left, rect.top);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const Control& child = **it;
        if (!child.visible() || !child.isChildWindow() || !reaches(child)) continue;
        paintChildWindow(child, rect.left, rect.top, area);
    }
    panyon_page_paint_end(id_);
}

bool WindowPainter::looksPressed(const CommandButton& button) const
{
    // Asked by both lookOf and paintButton, so the look that is compared and the look that is
    // painted agree.
    return window_.toolkit().pressedButton() == &button;
}

void WindowPainter::paintButton(const CommandButton& button, int originX, int originY)
{
    PixelRect rect = pixelRect(button);
    rect.left += originX;
    rect.top += originY;
    if (rect.empty()) return;
    const bool pressed = looksPressed(button);
    const bool focused = window_.showsFocus(button);
    const int x = rect.left, y = rect.top, w = rect.width, h = rect.height;
    panyon_page_fill_rect(id_, x, y, w, h, kFace);
    // Pressed, the outer edge is dark all round and the inner one shaded at the top left;
    // otherwise light falls from the top left and the button stands out.
    if (pressed) {
        edge(id_, x, y, w, h, kDarkShadow, kDarkShadow);
        edge(id_, x + 1, y + 1, w - 2, h - 2, kShadow, kFace);
    } else {
        edge(id_, x, y, w, h, kLight, kDarkShadow);
        edge(id_, x + 1, y + 1, w - 2, h - 2, kFace, kShadow);
    }
    // The caption moves one pixel right and down with the press, while the focus rectangle stays
    // where it is.
    const int shift = pressed ? 1 : 0;
    drawLines(id_, button.caption(), cssFont(button.font()), {x + 2 + shift, y + 2 + shift, w - 4, h - 4}, Rgb{0, 0, 0},
              button.font().underline, true, true);
    if (focused) panyon_page_draw_focus(id_, x + 4, y + 4, w - 8, h - 8);
}

void WindowPainter::paintProgressBar(const ProgressBar& bar, int originX, int originY)
{
    PixelRect rect = pixelRect(bar);
    rect.left += originX;
    rect.top += originY;
    if (rect.empty()) return;
    panyon_page_fill_rect(id_, rect.left, rect.top, rect.width, rect.height, kFace);
    edge(id_, rect.left, rect.top, rect.width, rect.height, kShadow, kLight);
    const int inside = std::max(0, rect.width - 4);
    // A maximum of zero or less shows an empty bar instead of dividing by it.
    const int filled = bar.max() > 0 ? static_cast<int>(std::lround(bar.value() / bar.max() * inside)) : 0;
    // A bar four pixels high or less has no room inside its edge and gap, and its fill would have
    // no height.
    if (filled > 0 && rect.height > 4) panyon_page_fill_rect(id_, rect.left + 2, rect.top + 2, filled, rect.height - 4, kBarFill);
}

void WindowPainter::paintStatusBar(const StatusBar& bar, int originX, int originY)
{
    PixelRect rect = pixelRect(bar);
    rect.left += originX;
    rect.top += originY;
    panyon_page_fill_rect(id_, rect.left, rect.top, rect.width, rect.height, packed(kButtonFace));
    // One sunken panel with its text, as wide as the design gives it.
    const int panelWidth = std::min(std::max(toPixels(bar.panelWidth()), 1), rect.width - 2);
    const PixelRect panel{rect.left + 2, rect.top + 2, panelWidth, rect.height - 2};
    edge(id_, panel.left, panel.top, panel.width, panel.height, kShadow, kLight);
    const std::string font = cssFont(Font{});
    const double lineHeight = panyon_page_line_height(font.c_str());
    const int textTop = panel.top + static_cast<int>(std::floor((panel.height - lineHeight) / 2));
    // Inside the panel's edge, its margin and the indent of half an x that a framed text has.
    drawLines(id_, bar.panelText(), font, {panel.left + 6, textTop, panel.width - 8, static_cast<int>(std::ceil(lineHeight))},
              Rgb{0, 0, 0}, false, false);
}

// The box as the desktop draws it: a sunken frame of two pixels, the text, and the bar.
constexpr int kRichTextFrame = 2;

// The one place where the box is divided: openRichText places the page's text by it, and
// scrollBarOf sets the bar directly to its right. A box too small for frame and bar gives a width
// or height of 0, not a negative one.
PixelRect WindowPainter::textViewOf(const RichTextBox& box) const
{
    const PixelRect rect = pixelRect(box);
    return {rect.left + kRichTextFrame, rect.top + kRichTextFrame,
            std::max(0, rect.width - 2 * kRichTextFrame - ScrollBar::kWidth), std::max(0, rect.height - 2 * kRichTextFrame)};
}

PixelRect WindowPainter::scrollBarOf(const RichTextBox& box) const
{
    const PixelRect view = textViewOf(box);
    return {view.right(), view.top, ScrollBar::kWidth, view.height};
}

// The first visible box directly on the window, or null. The painter keeps a single scrollBar_ and
// pointer position, so the scroll bar methods work on this one box.
const RichTextBox* WindowPainter::richTextBox() const
{
    for (const Control* child : window_.childWindows()) {
        if (child->kind() == ControlKind::RichTextBox && child->visible()) return static_cast<const RichTextBox*>(child);
    }
    return nullptr;
}

void WindowPainter::paintRichTextBox(const RichTextBox& box, int originX, int originY)
{
    PixelRect rect = pixelRect(box);
    rect.left += originX;
    rect.top += originY;
    if (rect.empty()) return;
    // Beneath the page's text, its background.
    panyon_page_fill_rect(id_, rect.left, rect.top, rect.width, rect.height, packed(kWindowBackground));
    // Both edges come after the background, which would otherwise cover them. The two together
    // make up the kRichTextFrame pixels that textViewOf leaves free.
    edge(id_, rect.left, rect.top, rect.width, rect.height, kScrollShadow, kLight);
    edge(id_, rect.left + 1, rect.top + 1, rect.width - 2, rect.height - 2, kScrollDarkShadow, kFaceLight);
    PixelRect bar = scrollBarOf(box);
    bar.left += originX;
    bar.top += originY;
    if (!bar.empty()) paintScrollBar(bar);
}

void WindowPainter::paintScrollBar(const PixelRect& bar)
{
    // The thumb and the parts are worked out from the bar's length, so it is set before any of
    // them is asked for.
    scrollBar_.setLength(bar.height);
    const auto arrowButton = [&](int top, bool up) {
        // An arrow looks pressed only while it is held and the pointer is on it. Sliding off
        // raises it, but it stays held and sinks again when the pointer comes back.
        const bool pressed = scrollBar_.held() == (up ? ScrollBar::Part::UpArrow : ScrollBar::Part::DownArrow) &&
                             scrollBar_.partAt(barPointerY_) == scrollBar_.held();
        const int size = ScrollBar::kWidth;
        panyon_page_fill_rect(id_, bar.left, top, size, size, kFaceLight);
        if (pressed) {
            edge(id_, bar.left, top, size, size, kScrollShadow, kScrollShadow);
        } else {
            edge(id_, bar.left, top, size, size, kFaceLight, kScrollDarkShadow);
            edge(id_, bar.left + 1, top + 1, size - 2, size - 2, kLight, kScrollShadow);
        }
        // A black triangle of four rows, seven pixels at its base, in the button's middle.
        const int shift = pressed ? 1 : 0;
        for (int row = 0; row < 4; ++row) {
            // The up arrow's rows are 1, 3, 5 and 7 wide and start 7, 6, 5 and 4 pixels in; the
            // down arrow has the same rows in reverse.
            const int width = up ? 2 * row + 1 : 7 - 2 * row;
            panyon_page_fill_rect(id_, bar.left + 7 - width / 2 + shift, top + 6 + row + shift, width, 1, 0x000000);
        }
    };
    const int size = ScrollBar::kWidth;
    // Without room for both arrows the bar is a plain strip, as the buttons would overlap.
    if (bar.height < 2 * size) {
        panyon_page_fill_rect(id_, bar.left, bar.top, bar.width, bar.height, kFaceLight);
        return;
    }
    arrowButton(bar.top, true);
    arrowButton(bar.bottom() - size, false);
    const int trackTop = bar.top + size, trackHeight = bar.height - 2 * size;
    if (trackHeight > 0) panyon_page_fill_checker(id_, bar.left, trackTop, bar.width, trackHeight, kLight, kFaceLight);
    // Drawn over the track, so it comes last. Its top counts from the top of the bar, not of the
    // track, and a height of 0 means there is no thumb to show.
    if (const int thumb = scrollBar_.thumbHeight(); thumb > 0) {
        const int top = bar.top + scrollBar_.thumbTop();
        panyon_page_fill_rect(id_, bar.left, top, size, thumb, kFaceLight);
        edge(id_, bar.left, top, size, thumb, kFaceLight, kScrollDarkShadow);
        edge(id_, bar.left + 1, top + 1, size - 2, thumb - 2, kLight, kScrollShadow);
    }
}

bool WindowPainter::richTextScrolled(double top, double document, double view)
{
    const RichTextBox* box = richTextBox();
    if (box == nullptr) return false;
    // Read before the new extent replaces them. Scrolling that does not move or resize the thumb
    // by a whole pixel then asks for no repaint.
    const int thumbTop = scrollBar_.thumbTop(), thumbHeight = scrollBar_.thumbHeight();
    scrollBar_.setLength(scrollBarOf(*box).height);
    // Mind the order: setExtent takes the document's height, the view's height and then the top,
    // while this method is given the top first.
    scrollBar_.setExtent(document, view, top);
    if (scrollBar_.thumbTop() == thumbTop && scrollBar_.thumbHeight() == thumbHeight) return false;
    addDirty(scrollBarOf(*box));
    return true;
}

// Only a request to the page; no area is marked dirty here. The thumb is repainted once
// richTextScrolled is given the position reached.
void WindowPainter::scrollTo(double position) { panyon_page_rich_text_scroll_to(id_, position); }

// Takes a pointer event at x, y in twips. The result's taken says that the event belonged to the
// bar, and changed that the bar needs painting. A kind that is neither press nor move counts as a
// release.
WindowPainter::BarInput WindowPainter::scrollBarPointer(int kind, int button, float x, float y)
{
    const RichTextBox* box = richTextBox();
    if (box == nullptr) return {};
    const PixelRect bar = scrollBarOf(*box);
    const double px = x / kTwipsPerPixel, py = y / kTwipsPerPixel;
    const int along = static_cast<int>(std::floor(py)) - bar.top;
    const ScrollBar::Part before = scrollBar_.held();
    // Held part and look are noted before the event alters them, for the comparison at the end.
    const bool wasPressedLook = before != ScrollBar::Part::None && scrollBar_.partAt(barPointerY_) == before;
    BarInput result;
    constexpr int kPress = 0, kMove = 1;
    if (kind == kPress && button == kLeftButton) {
        if (px < bar.left || px >= bar.right() || py < bar.top || py >= bar.bottom()) return {};
        // Kept for later: scrollBarRepeat and the pressed look go by the pointer's last position
        // along the bar.
        barPointerY_ = along;
        scrollTo(scrollBar_.press(along));
        result.taken = true;
        // A held arrow or track goes on scrolling, so the page's repeat is started; the thumb just
        // follows the pointer.
        if (scrollBar_.held() != ScrollBar::Part::None && scrollBar_.held() != ScrollBar::Part::Thumb) {
            panyon_page_scroll_repeat(id_, 1);
        }
    } else if (before == ScrollBar::Part::None) {
        // With no part held, moves and releases are not the bar's and are left to others.
        return {};
    } else if (kind == kMove) {
        // There is no test of the bounds here: once a part is held, moves count wherever the
        // pointer goes, so a drag survives leaving the bar.
        barPointerY_ = along;
        scrollTo(scrollBar_.drag(along));
        result.taken = true;
    } else if (button == kLeftButton) {
        scrollBar_.release();
        // Ends the repeat started by the press; for a thumb, which started none, it is sent all
        // the same.
        panyon_page_scroll_repeat(id_, 0);
        result.taken = true;
    }
    const bool pressedLook = scrollBar_.held() != ScrollBar::Part::None && scrollBar_.partAt(barPointerY_) == scrollBar_.held();
    // Covers the arrows' look and the change of the held part. The thumb's own movement is marked
    // by richTextScrolled.
    if (pressedLook != wasPressedLook || scrollBar_.held() != before) {
        addDirty(bar);
        result.changed = true;
    }
    return result;
}

void WindowPainter::scrollBarRepeat()
{
    const ScrollBar::Part held = scrollBar_.held();
    // A held arrow repeats while the pointer stays on it; the held track pages on until
    // the thumb reaches the pointer.
    const bool arrow = held == ScrollBar::Part::UpArrow || held == ScrollBar::Part::DownArrow;
    if (held == ScrollBar::Part::None || held == ScrollBar::Part::Thumb) return;
    // The part remains held, so the repeats take effect again as soon as the pointer returns to
    // the arrow.
    if (arrow && scrollBar_.partAt(barPointerY_) != held) return;
    scrollTo(scrollBar_.repeat(barPointerY_));
}

void WindowPainter::openRichText(const RichTextBox& box)
{
    const PixelRect rect = textViewOf(box);
    // Paragraphs and runs carry no window id, so all of a document must be sent between this begin
    // and the end below. Both are sent even for a box without a document. The font strings are
    // temporaries that last only for the call, so the page has to read them within it.
    panyon_page_rich_text_begin(id_, rect.left, rect.top, rect.width, rect.height, cssFont(box.font()).c_str());
    if (!box.document().empty()) {
        const std::span<const unsigned char> rtf = assets::embeddedFile("help/" + box.document());
        const RichTextDocument document = readRtf(std::string_view(reinterpret_cast<const char*>(rtf.data()), rtf.size()));
        for (const RichTextParagraph& paragraph : document.paragraphs) {
            // The format of the paragraph's end mark goes ahead of the runs, so a paragraph
            // without any runs still has a font.
            const RichTextFormat& mark = paragraph.endFormat;
            panyon_page_rich_text_paragraph(cssFont(mark.fontName, mark.points, mark.bold, mark.italic).c_str());
            for (const RichTextRun& run : paragraph.runs) {
                const RichTextFormat& f = run.format;
                panyon_page_rich_text_run(run.text.c_str(), cssFont(f.fontName, f.points, f.bold, f.italic).c_str());
            }
        }
    }
    panyon_page_rich_text_end();
}

}  // namespace panyon::web
