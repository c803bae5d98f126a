// The toolkit's pixel rectangles (platform/pixels.h) as Qt's rectangles and regions, and
// back, and a window's own pixels as its native ones.
#pragma once

#include <QRect>
#include <QRegion>
#include <vector>

#include "platform/pixels.h"

namespace panyon::qt {

inline QRect rectOf(const PixelRect& r) { return {r.left, r.top, r.width, r.height}; }

// A rectangle of the window's own pixels in its native pixels at this device pixel ratio:
// every native pixel it touches.
QRect nativeRect(const QRect& r, qreal ratio);

// Tiles as one region: their bands (pixels.h), the form Qt keeps a region in, handed over
// as they are.
QRegion regionOf(const std::vector<PixelRect>& tiles);

// A region as the fewest tiles that make it: a region cuts an area in bands across the
// window, many more where things stand side by side.
std::vector<PixelRect> tilesOfRegion(const QRegion& area);

}  // namespace panyon::qt
