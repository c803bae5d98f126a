/*
 * Converts rectangles between the toolkit's tiles and Qt's regions, and scales them to native
 * pixels.
 */
#include "platform/qt/pixel_regions.h"

#include <QRectF>

namespace panyon::qt {

QRect nativeRect(const QRect& r, qreal ratio)
{
    // Rounds outward: at ratio 1.5, x 1 and width 1 span 1.5 to 3, giving x 1 and width 2.
    return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
}

QRegion regionOf(const std::vector<PixelRect>& tiles)
{
    std::vector<QRect> rects;
    for (const PixelRect& r : bandsOf(tiles)) rects.push_back(rectOf(r));
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

std::vector<PixelRect> tilesOfRegion(const QRegion& area)
{
    std::vector<PixelRect> rects;
    rects.reserve(static_cast<std::size_t>(area.rectCount()));
    for (const QRect& r : area) rects.push_back({r.x(), r.y(), r.width(), r.height()});
    return tilesOf(rects);
}

}  // namespace panyon::qt
