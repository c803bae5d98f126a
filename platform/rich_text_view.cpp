/*
 * Wraps a parsed rich-text document into lines once, when the view is made, then draws the lines
 * that show and turns mouse, wheel and key input into scrolling. The constructor reads the
 * document, layOut() breaks it into lines_ and sums documentHeight_, and only then can the scroll
 * bar be given its extent. From there the bar holds the one scroll position: input moves it, and
 * draw() subtracts it from the top of each line.
 */
#include "platform/rich_text_view.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/controls.h"
#include "platform/frame_metrics.h"
#include "platform/window_look.h"

namespace panyon {

namespace {

// One character of a paragraph, with its run's format and its width in pixels.
struct Letter {
    // Views into the run's own string, as format points into the run, so letters are good only
    // while the document stays unchanged.
    std::string_view text;
    char32_t code;
    const RichTextFormat* format;
    double width;
};

// Reads the UTF-8 character at `at` and moves `at` past it; `at` must be inside the text. The lead
// byte gives the length and, masked, the top bits: E3 81 82 has length 3, keeps 3 of E3, then 3,
// 0xC1, 0x3042. A sequence cut off by the end of the text stops there instead of reading on.
char32_t decode(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    const std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? first : first & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i) code = (code << 6) | (byte(at + i) & 0x3F);
    at = std::min(text.size(), at + length);
    return code;
}

bool isSpace(char32_t c) { return c == ' ' || c == 0x3000 || c == '\t'; }
bool isWide(char32_t c) { return c >= 0x1100; }

// Letters that do not begin a line (closing marks, small kana, the long vowel mark) and
// those that do not end one (opening marks), as Japanese text is set.
bool opensNoLine(char32_t c)
{
    static constexpr std::u32string_view kMarks = U"、。，．・：；？！゛゜ヽヾゝゞ々ー）」』】〕〉》”’ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ！？），．：；］｝)]},.!?:;";
    return kMarks.find(c) != std::u32string_view::npos;
}
bool closesNoLine(char32_t c)
{
    static constexpr std::u32string_view kMarks = U"（「『【〔〈《“‘([{";
    return kMarks.find(c) != std::u32string_view::npos;
}

// Whether a line may break between two letters: after a space, and between any two where
// one is a wide letter, unless the marks forbid it.
bool breaksBetween(char32_t before, char32_t after)
{
    // Spaces are tested first, so a row of them stays whole and the break comes after the last
    // one, even before a closing mark. Otherwise "ab" holds together, "漢a" may part, and "漢。" may
    // not.
    if (isSpace(before)) return !isSpace(after);
    if (opensNoLine(after) || closesNoLine(before)) return false;
    return isWide(before) || isWide(after);
}

Font fontOf(const RichTextFormat& format)
{
    // The name points into the format's own string. layOut() passes formats of document_, which
    // the view keeps as long as the lines made from them.
    return {.name = format.fontName.c_str(), .points = static_cast<float>(format.points), .bold = format.bold,
            .italic = format.italic};
}

}  // namespace

RichTextView::RichTextView(TextRuns& runs, std::string_view rtf, int width, int height)
    : runs_(runs), document_(readRtf(rtf)), width_(width), height_(height)
{
    layOut(runs, document_);
    bar_.setLength(barPlace().height);
    bar_.setExtent(documentHeight_, viewHeight(), 0);
}

PixelRect RichTextView::textView() const
{
    // A box too small for its frame and bar gets an empty view rather than a negative size; a box
    // 100 high has a view of 96.
    return {kFrame, kFrame, std::max(0, width_ - 2 * kFrame - ScrollBar::kWidth), std::max(0, height_ - 2 * kFrame)};
}

PixelRect RichTextView::barPlace() const
{
    const PixelRect view = textView();
    return {view.right(), view.top, ScrollBar::kWidth, view.height};
}

void RichTextView::layOut(TextRuns& runs, const RichTextDocument& document)
{
    const double wrap = textView().width - 2 * kMargin;
    const auto measured = [&](const Font& font, std::string_view text) { return runs.size(runs.id(font, text)); };
    double top = kMargin;
    std::vector<Letter> letters;
    for (const RichTextParagraph& paragraph : document.paragraphs) {
        letters.clear();
        for (const RichTextRun& run : paragraph.runs) {
            const Font font = fontOf(run.format);
            for (std::size_t at = 0; at < run.text.size();) {
                const std::size_t start = at;
                const char32_t code = decode(run.text, at);
                const std::string_view text(run.text.data() + start, at - start);
                // Each letter is measured alone, so the widths can be summed up to whichever place
                // the line breaks.
                letters.push_back({text, code, &run.format, measured(font, text).advance / kTwipsPerPixel});
            }
        }
        if (letters.empty()) {
            // An empty paragraph is as high as a line in its mark's font.
            const double height = measured(fontOf(paragraph.endFormat), "").height / kTwipsPerPixel;
            lines_.push_back({{}, top, height});
            top += height;
            continue;
        }
        for (std::size_t first = 0; first < letters.size();) {
            // As many letters as fit, back to the last place the line may break.
            std::size_t end = first, lastBreak = first;
            double width = 0;
            for (; end < letters.size(); ++end) {
                // The break is noted before the width is tested, so a line can end right before
                // the letter that no longer fits. With a wrap of 100 and letters of 12, eight fit;
                // if the ninth is "。", the last break is before the eighth, and the line keeps
                // seven.
                if (end > first && breaksBetween(letters[end - 1].code, letters[end].code)) lastBreak = end;
                // The first letter is taken whatever its width, or a very narrow box would loop
                // forever. Spaces never overflow: they run past the edge, so a wrapped line does
                // not begin with one.
                if (end > first && !isSpace(letters[end].code) && width + letters[end].width > wrap) break;
                width += letters[end].width;
            }
            // Reaching the paragraph's end needs no step back. A word with no break in it is cut
            // where the width ran out.
            if (end < letters.size() && lastBreak > first) end = lastBreak;
            Line line{{}, top, 0};
            double x = 0;
            for (std::size_t i = first; i < end; ++i) {
                const Letter& letter = letters[i];
                // The empty test also guards letters[i - 1] at the first letter. Comparing
                // pointers is enough, as letters of one run share one format.
                if (line.pieces.empty() || letters[i - 1].format != letter.format) {
                    line.pieces.push_back({fontOf(*letter.format), std::string(), static_cast<float>(x)});
                    // The tallest font on the line sets its height.
                    line.height = std::max(line.height, double{measured(line.pieces.back().font, "").height} / kTwipsPerPixel);
                }
                line.pieces.back().text += letter.text;
                x += letter.width;
            }
            lines_.push_back(std::move(line));
            top += lines_.back().height;
            first = end;
        }
    }
    documentHeight_ = top + kMargin;
}

void RichTextView::draw(DrawList& list, int x, int y) const
{
    const PixelRect box{x, y, width_, height_};
    list.fill(box, kWindowBackground);
    list.edge(box, look::kScrollShadow, look::kLight);
    list.edge(box.inset(1), look::kScrollDarkShadow, look::kScrollFace);
    const PixelRect view = textView().moved(x, y);
    list.clip(view);
    // Whole pixels only: a dragged thumb can leave a fractional position, which would shift the
    // text against the pixel grid.
    const double shown = std::floor(bar_.position());
    for (const Line& line : lines_) {
        const double lineTop = view.top + line.top - shown;
        if (lineTop + line.height <= view.top || lineTop >= view.bottom()) continue;
        for (const Piece& piece : line.pieces) {
            list.text(static_cast<float>(view.left + kMargin) + piece.x, static_cast<float>(lineTop),
                      runs_.id(piece.font, piece.text), kWindowText);
        }
    }
    // The bar lies outside the text view, so the clip must end before it is drawn.
    list.unclip();
    look::scrollBar(list, barPlace().moved(x, y), bar_, barLooksPressed());
}

bool RichTextView::barLooksPressed() const
{
    // A held part looks raised again while the pointer is off it, though the hold itself goes on.
    const ScrollBar::Part held = bar_.held();
    return held != ScrollBar::Part::None && bar_.partAt(barPointer_) == held;
}

bool RichTextView::scrollTo(double position)
{
    const double was = bar_.position();
    // setExtent() clamps the position, so callers may pass values beyond either end and get false
    // when nothing moved.
    bar_.setExtent(documentHeight_, viewHeight(), position);
    return bar_.position() != was;
}

bool RichTextView::mouse(InputKind kind, int button, double x, double y)
{
    const PixelRect bar = barPlace();
    const int along = static_cast<int>(std::floor(y)) - bar.top;
    // Hold, look and position are taken before the event, for the comparison at the end. Sliding
    // off a held arrow changes only the look, yet still needs a redraw.
    const ScrollBar::Part heldBefore = bar_.held();
    const bool pressedBefore = barLooksPressed();
    const double was = bar_.position();
    if (kind == InputKind::MouseDown) {
        if (button != kLeftButton || x < bar.left || x >= bar.right() || y < bar.top || y >= bar.bottom()) return false;
        barPointer_ = along;
        bar_.press(along);
    } else if (heldBefore == ScrollBar::Part::None) {
        return false;
    } else if (kind == InputKind::MouseMove) {
        // Only the place along the bar counts during a hold, so drifting sideways does not lose
        // it.
        barPointer_ = along;
        bar_.drag(along);
    } else if (button == kLeftButton) {
        bar_.release();
    }
    return bar_.position() != was || bar_.held() != heldBefore || barLooksPressed() != pressedBefore;
}

bool RichTextView::repeats() const
{
    const ScrollBar::Part held = bar_.held();
    return held != ScrollBar::Part::None && held != ScrollBar::Part::Thumb;
}

bool RichTextView::repeat()
{
    // A held arrow steps while the pointer stays on it; the held track pages on until the
    // thumb reaches the pointer.
    if (!repeats() || bar_.partAt(barPointer_) != bar_.held()) return false;
    const double was = bar_.position();
    return bar_.repeat(barPointer_) != was;
}

// A notch of three steps moves the view 48 pixels.
bool RichTextView::wheel(double steps) { return scrollTo(bar_.position() + steps * kWheelStep); }

bool RichTextView::key(VirtualKey key)
{
    switch (key) {
    case VirtualKey::Up: return scrollTo(bar_.position() - ScrollBar::kLineStep);
    case VirtualKey::Down: return scrollTo(bar_.position() + ScrollBar::kLineStep);
    case VirtualKey::PageUp: return scrollTo(bar_.position() - viewHeight());
    case VirtualKey::PageDown: return scrollTo(bar_.position() + viewHeight());
    case VirtualKey::Home: return scrollTo(0);
    // Clamped to the last full view: a document of 500 in a view of 96 stops at 404.
    case VirtualKey::End: return scrollTo(documentHeight_);
    default: return false;
    }
}

}  // namespace panyon
