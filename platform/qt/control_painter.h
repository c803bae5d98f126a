// Draws the controls a window or a frame paints itself: pictures, oval shapes and labels,
// bottom to top, at 15 twips to the pixel.
#pragma once

#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QString>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace panyon::qt {

struct PaintCache;

// A place or size in twips as whole pixels.
int toPixels(float twips);
QRect pixelRect(const Control& control);
QColor toQColor(Rgb rgb);

// Paints the drawn controls of a stack (topmost first) from the bottom up; controls wholly
// outside the area being repainted are skipped.
void paintDrawnControls(QPainter& painter, const std::vector<Control*>& stack, PaintCache& cache,
                        const QRegion& area);

// A visible drawn control with its place in pixels, worked out once for a paint that
// covers several rectangles.
struct PlacedControl {
    const Control* control;
    QRect rect;
};
// The visible drawn controls of a stack (topmost first), bottom first.
void placeDrawnControls(const std::vector<Control*>& stack, std::vector<PlacedControl>& placed);
// Paints the placed controls that meet the area, bottom first.
void paintPlacedControls(QPainter& painter, const std::vector<PlacedControl>& placed, PaintCache& cache,
                         const QRect& area);

// The region as rectangles that tile it without overlapping: a region's rectangles are
// cut into bands wherever some other rectangle starts or ends, and bands of the same span
// that touch one above the other are joined again, so that a moved sprite is mostly one
// rectangle again.
std::vector<QRect> tilesOf(const QRegion& region);

// What a drawn control looked like when it was last painted, to repaint only what changed.
struct PaintedLook {
    QRect rect;
    bool visible = false;
    const void* picture = nullptr;
    std::string caption;
    friend bool operator==(const PaintedLook&, const PaintedLook&) = default;
};
PaintedLook lookOf(const Control& control);

// Brings the looks up to date with the controls and adds to `rects` what must be
// repainted: for each changed control, where it was and where it is now, as one rectangle
// when the two places touch (a sprite moving on a step) and as two when they lie apart.
void addChangedRects(const std::vector<Control*>& stack, std::vector<PaintedLook>& looks, std::vector<QRect>& rects);

// Takes away from the rectangles what an opaque widget covers: nothing beneath it shows.
// A rectangle partly covered keeps the one to four strips of it that stay uncovered.
void removeCovered(std::vector<QRect>& rects, const QRect& cover);

// The region the rectangles make together, built in one go (bands of rows, each a sorted
// run of separate spans), rather than by joining the rectangles to a region one at a time.
QRegion regionOf(const std::vector<QRect>& rects);

}  // namespace panyon::qt
