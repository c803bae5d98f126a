// What a rich-text box shows: its document laid out in lines that wrap at the box's width,
// the part of them that the view stands over, and the scroll bar beside it, as the classic
// desktop draws the box: a sunken frame of two pixels, the text inside it with a margin, the
// bar at its right. The view knows its place only in pixels of the box; the box lays it out
// when it is first drawn or scrolled, with the lines measured by the toolkit's backend.
//
// It scrolls by the bar (the left button on it: an arrow steps a line and repeats while it
// is held, the track steps a view toward the pointer, the thumb drags), by the wheel, and
// by the keys Up, Down, Page Up, Page Down, Home and End.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/design.h"
#include "platform/draw_list.h"
#include "platform/input.h"
#include "platform/rich_text/rtf_reader.h"
#include "platform/scroll_bar.h"
#include "platform/text_runs.h"
#include "platform/virtual_keys.h"

namespace panyon {

class RichTextView {
public:
    // The frame round the text, and the margin between it and the text.
    static constexpr int kFrame = 2;
    static constexpr int kMargin = 4;
    // How far the view goes for one step of a mouse wheel (a notch is three steps).
    static constexpr double kWheelStep = 16;

    // The document (RTF) laid out for a box of this size in pixels.
    RichTextView(TextRuns& runs, std::string_view rtf, int width, int height);

    // Draws the box with its top-left corner at (x, y) of the list's pixels.
    void draw(DrawList& list, int x, int y) const;

    // Each of these answers whether the box looks different afterwards. A mouse event at
    // (x, y), pixels of the box: only the left button on the bar does anything.
    bool mouse(InputKind kind, int button, double x, double y);
    // The wheel turned by this many steps (positive: toward the end).
    bool wheel(double steps);
    bool key(VirtualKey key);
    // The held arrow or track steps again: false, and nothing changes, when it has gone as
    // far as it goes (the end, or the thumb under the pointer).
    bool repeat();
    // Whether a part of the bar is held and steps again while it is.
    bool repeats() const;
    // Lets go of the bar (the box is hidden or its window closes).
    void letGo() { bar_.release(); }

    // Where the view stands in the document, and how long each is, in pixels.
    double position() const { return bar_.position(); }
    double documentHeight() const { return documentHeight_; }
    double viewHeight() const { return textView().height; }
    // The bar and the text view in pixels of the box.
    PixelRect barPlace() const;
    PixelRect textView() const;

private:
    struct Piece {
        Font font;
        std::string text;
        float x;  // from the text's left margin
    };
    struct Line {
        std::vector<Piece> pieces;
        double top;
        double height;
    };
    void layOut(TextRuns& runs, const RichTextDocument& document);
    bool scrollTo(double position);
    bool barLooksPressed() const;

    TextRuns& runs_;
    RichTextDocument document_;
    int width_;
    int height_;
    std::vector<Line> lines_;
    double documentHeight_ = 0;
    ScrollBar bar_;
    int barPointer_ = 0;  // where the left button holds the bar, along it
};

}  // namespace panyon
