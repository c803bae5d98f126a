/*
 * Converts between a scroll position in the document and places along the bar, where the thumb's
 * size and top follow from the document, view and track lengths. press() decides which part is
 * held, and drag() and repeat() then act on that part alone. The moves here go through clamped(),
 * which keeps the position between 0 and the document's length less the view's.
 */
#include "platform/scroll_bar.h"

#include <algorithm>
#include <cmath>

namespace panyon {

void ScrollBar::setExtent(double document, double view, double position)
{
    document_ = std::max(0.0, document);
    view_ = std::max(0.0, view);
    position_ = clamped(position);
}

double ScrollBar::maximumPosition() const { return std::max(0.0, document_ - view_); }

double ScrollBar::clamped(double position) const
{
    if (!std::isfinite(position)) return 0;
    return std::clamp(position, 0.0, maximumPosition());
}

int ScrollBar::thumbHeight() const
{
    if (!scrolls() || track() < kMinimumThumb) return 0;
    const double share = view_ / document_;
    // The thumb takes the view's share of the track: a view of 100 in a document of 500 gives 40
    // of a 200 track, unless the minimum is larger.
    return std::clamp(static_cast<int>(std::lround(track() * share)), kMinimumThumb, track());
}

int ScrollBar::thumbTop() const
{
    const int height = thumbHeight();
    if (height == 0) return 0;
    const double along = position_ / maximumPosition();
    return kWidth + static_cast<int>(std::lround((track() - height) * along));
}

ScrollBar::Part ScrollBar::partAt(int y) const
{
    if (y < 0 || y >= length_) return Part::None;
    if (y < kWidth) return Part::UpArrow;
    if (y >= length_ - kWidth) return Part::DownArrow;
    const int height = thumbHeight();
    if (height == 0) return Part::None;
    if (y < thumbTop()) return Part::PageUp;
    if (y >= thumbTop() + height) return Part::PageDown;
    return Part::Thumb;
}

double ScrollBar::stepOf(Part part, int y) const
{
    switch (part) {
    case Part::UpArrow: return -kLineStep;
    case Part::DownArrow: return kLineStep;
    // The track pages toward the pointer until the thumb reaches it.
    case Part::PageUp: return partAt(y) == Part::PageUp ? -view_ : 0;
    case Part::PageDown: return partAt(y) == Part::PageDown ? view_ : 0;
    default: return 0;
    }
}

double ScrollBar::press(int y)
{
    held_ = scrolls() ? partAt(y) : Part::None;
    if (held_ == Part::Thumb) {
        // Remembers where on the thumb it was gripped, so that drag() does not make it jump to the
        // pointer.
        grab_ = y - thumbTop();
        return position_;
    }
    position_ = clamped(position_ + stepOf(held_, y));
    return position_;
}

double ScrollBar::drag(int y)
{
    if (held_ != Part::Thumb) return position_;
    const int room = track() - thumbHeight();
    if (room <= 0) return position_;
    // Inverse of thumbTop(): with 160 of room, a thumb 80 below the arrow stands halfway, at 200
    // of a maximum of 400.
    const double along = static_cast<double>(y - grab_ - kWidth) / room;
    position_ = clamped(along * maximumPosition());
    return position_;
}

double ScrollBar::repeat(int y)
{
    position_ = clamped(position_ + stepOf(held_, y));
    return position_;
}

}  // namespace panyon
