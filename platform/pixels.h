// Whole pixels of a window's client area: the places and sizes of the model (twips) as the
// screen shows them, at 15 twips to the pixel, and the rectangles a repaint is made of.
#pragma once

#include <vector>

namespace panyon {

class Control;

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }    // the first column past it
    int bottom() const { return top + height; }   // the first row past it
    bool empty() const { return width <= 0 || height <= 0; }
    bool intersects(const PixelRect& other) const;
    PixelRect united(const PixelRect& other) const;
    PixelRect intersected(const PixelRect& other) const;
    PixelRect moved(int dx, int dy) const { return {left + dx, top + dy, width, height}; }
    PixelRect inset(int by) const { return {left + by, top + by, width - 2 * by, height - 2 * by}; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A place or size in twips as whole pixels.
int toPixels(float twips);
// The control's place in its container's client area. Both edges are rounded, so
// neighbouring controls meet without gaps.
PixelRect pixelRect(const Control& control);
// The pixel size of a point size at 96 dpi, rounded to the nearest pixel.
int pixelsForPoints(double points);

// Rectangles that together cover exactly what the given ones cover, in bands: cut wherever
// a rectangle starts or ends, the spans of each band joined and sorted from left to right,
// and a band with the same spans as the one just above it joined to it (the banded form a
// desktop toolkit keeps a region in).
std::vector<PixelRect> bandsOf(const std::vector<PixelRect>& rects);
// The same, none overlapping another, with each span that goes on through the bands below
// it joined again into one rectangle: a moved sprite is one rectangle, two sprites at two
// heights two. Drawing a rectangle at a time, each the only clip, is quickest.
std::vector<PixelRect> tilesOf(const std::vector<PixelRect>& rects);

// Takes away from the rectangles what the cover covers; a rectangle partly covered keeps
// the one to four strips of it that stay uncovered.
void removeCovered(std::vector<PixelRect>& rects, const PixelRect& cover);

// Where a length that starts at `start` goes to lie within an area: where it is, if it
// fits; moved just enough to end at the area's end; and at the area's start when it is
// longer than the area. A window is placed inside a screen so, across and down.
int placeWithin(int start, int length, int areaStart, int areaLength);

}  // namespace panyon
