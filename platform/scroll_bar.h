// A vertical scroll bar beside a scrolling view, as the classic desktop draws it: an arrow
// button at each end and the track between them, on which the thumb stands for the part
// of the document the view shows. It knows nothing of drawing or of any toolkit: a
// backend tells it the document's and the view's heights and where the view stands, asks
// where its parts lie to draw them, and hands it the presses, drags and releases on it;
// each answers where the view is to stand. Lengths are pixels.
#pragma once

namespace panyon {

class ScrollBar {
public:
    enum class Part { None, UpArrow, PageUp, Thumb, PageDown, DownArrow };

    // The bar's width, and so each arrow's height (the desktop's 16).
    static constexpr int kWidth = 16;
    // The thumb is never shorter than this, however long the document.
    static constexpr int kMinimumThumb = 8;
    // One arrow press scrolls this far.
    static constexpr double kLineStep = 16;

    // The bar's height in pixels, arrows included.
    void setLength(int length) { length_ = length; }
    // The document's height, the view's height and where the view's top stands in the document.
    void setExtent(double document, double view, double position);

    int length() const { return length_; }
    double position() const { return position_; }
    double maximumPosition() const;
    // Whether the document is longer than the view: only then does the bar do anything.
    bool scrolls() const { return maximumPosition() > 0; }
    // The thumb's top and height on the bar (0: no thumb, the track is too short or the
    // document fits the view).
    int thumbTop() const;
    int thumbHeight() const;
    Part partAt(int y) const;

    // A press of the left button at y on the bar: where the view is to stand. A press on an
    // arrow scrolls a line, on the track a view's height toward the press, on the thumb
    // begins a drag. The part stays pressed (held()) until release().
    double press(int y);
    // The pointer moved to y with the button held: a dragged thumb follows it.
    double drag(int y);
    // The button held on an arrow or the track repeats its step, until the thumb reaches
    // the pointer at y.
    double repeat(int y);
    void release() { held_ = Part::None; }
    Part held() const { return held_; }

private:
    double clamped(double position) const;
    int track() const { return length_ - 2 * kWidth; }
    double stepOf(Part part, int y) const;

    int length_ = 0;
    double document_ = 0;
    double view_ = 0;
    double position_ = 0;
    Part held_ = Part::None;
    int grab_ = 0;  // where on the thumb a drag took it
};

}  // namespace panyon
