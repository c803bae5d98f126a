/*
 * Turns controls measured in twips into pixel rectangles, paints them from the bottom of the stack
 * up, and works out which rectangles need painting again. Painting goes through paintPlaced, which
 * picks a routine by the control's kind; scaled pictures, small ovals, fonts and shaped lines come
 * from the caches passed in. For repainting, addChangedRects compares each control with its stored
 * look and updates that look. Its rectangles can then be cut by removeCovered, merged by regionOf
 * and split into disjoint tiles by tilesOf. QRect's right and bottom are inclusive, hence the many
 * steps of one.
 */
#include "platform/qt/control_painter.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/caption_lines.h"
#include "platform/frame_metrics.h"
#include "platform/qt/paint_cache.h"

namespace panyon::qt {

// Rounds to the nearest pixel, halves away from zero: at 15 twips to the pixel, 22 twips give 1
// and 23 give 2.
int toPixels(float twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

QRect pixelRect(const Control& control)
{
    // Both edges are rounded, so neighbouring controls meet without gaps.
    const int left = toPixels(control.left());
    const int top = toPixels(control.top());
    // The far edge is rounded, not the width, so the pixel size depends on the place: a width of
    // 22 twips is 1 pixel at left 0 (edges 0 and 1) but 2 pixels at left 1 (edges 0 and 2).
    const int right = toPixels(control.left() + control.width());
    const int bottom = toPixels(control.top() + control.height());
    return QRect(left, top, right - left, bottom - top);
}

QColor toQColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

namespace {

void paintPicture(QPainter& painter, const PictureBox& picture, QRect rect, PictureCache& pictures)
{
    if (picture.border()) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // The pen's middle on the outermost pixel's centre, so the line fills that pixel
        // at every screen scale.
        painter.drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
        // The picture goes inside the border: a 10 by 10 box leaves it 8 by 8, and a box 2 pixels
        // wide leaves nothing, which the next test catches.
        rect.adjust(1, 1, -1, -1);
    }
    if (!picture.picture() || rect.isEmpty()) return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The cache is asked for device pixels while drawPixmap still gets the logical rectangle: 33
    // pixels at a ratio of 1.5 ask for a pixmap 50 wide.
    const int width = static_cast<int>(std::lround(rect.width() * ratio));
    const int height = static_cast<int>(std::lround(rect.height() * ratio));
    const QPixmap& pixmap = pictures.scaled(picture.picture()->resource, width, height);
    if (!pixmap.isNull()) painter.drawPixmap(rect, pixmap);
}

}  // namespace

const QPixmap& OvalPixmaps::oval(int width, int height, Rgb fill, Rgb outline, qreal ratio)
{
    const auto pack = [](Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; };
    // The ratio is keyed in whole hundredths, 1.25 as 125, so the lookup never depends on
    // comparing floating-point numbers. Whatever else changes the drawing must join the key, or
    // one oval would be returned for another.
    const Key key{width, height, pack(fill), pack(outline), static_cast<int>(std::lround(ratio * 100))};
    auto found = ovals_.find(key);
    if (found != ovals_.end()) return found->second;
    QPixmap pixmap(static_cast<int>(std::lround(width * ratio)), static_cast<int>(std::lround(height * ratio)));
    // With the ratio set, the painter below works in logical pixels, so the ellipse and its
    // one-pixel outline scale with the screen.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined; clearing it also lets what lies beneath show around
    // the ellipse.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(toQColor(outline), 1));
    painter.setBrush(toQColor(fill));
    painter.drawEllipse(QRectF(0, 0, width, height).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.end();
    return ovals_.emplace(key, pixmap).first->second;
}

namespace {

void paintShape(QPainter& painter, const Shape& shape, const QRect& rect, OvalPixmaps& ovals)
{
    // An empty rectangle would pass the area test below and ask the cache for a pixmap without
    // pixels.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Small ovals come from the cache; a large one (the game-over ellipse) is drawn directly.
    if (rect.width() * rect.height() <= 64 * 64) {
        painter.drawPixmap(rect.topLeft(), ovals.oval(rect.width(), rect.height(), shape.fillColor(), shape.borderColor(), ratio));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(toQColor(shape.borderColor()), 1));
    painter.setBrush(toQColor(shape.fillColor()));
    painter.drawEllipse(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    // The painter is shared with the controls painted after this one, so smoothing must not carry
    // over to them.
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void paintLabel(QPainter& painter, const Label& label, const QRect& rect, PaintCache& cache)
{
    if (!label.transparent()) painter.fillRect(rect, toQColor(label.backColor()));
    if (label.caption().empty()) return;
    const QFont& font = cache.fonts.font(label.font());
    painter.setFont(font);
    painter.setPen(toQColor(label.foreColor()));
    const int lineHeight = QFontMetrics(font).height();
    const bool centred = label.alignment() == Alignment::Centre;
    int y = rect.top();
    // Saved after the font and pen are set, so the restore undoes the clip and leaves those two in
    // place.
    painter.save();
    // Within whatever clip the painter has: the part of the window being repainted.
    painter.setClipRect(rect, Qt::IntersectClip);
    for (const std::string_view line : captionLines(label.caption())) {
        const QTextLayout& text =
            cache.captions.shapedLine(label.font(), QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        const qreal width = text.lineCount() > 0 ? text.lineAt(0).horizontalAdvance() : 0;
        // Text wider than the label gets a negative offset, so the clip cuts it equally on both
        // sides: 120 pixels of text in a label of 100 start 10 to the left of it.
        const qreal left = centred ? rect.left() + (rect.width() - width) / 2 : rect.left();
        text.draw(&painter, QPointF(left, y));
        y += lineHeight;
    }
    painter.restore();
}

}  // namespace

PaintedLook lookOf(const Control& control)
{
    PaintedLook look;
    look.rect = pixelRect(control);
    look.visible = control.visible();
    // The address only identifies the picture for later comparison; it is not followed through the
    // look.
    if (control.kind() == ControlKind::Picture) look.picture = static_cast<const PictureBox&>(control).picture().get();
    if (control.kind() == ControlKind::Label) look.caption = static_cast<const Label&>(control).caption();
    return look;
}

namespace {

// Compares field by field with what lookOf would record, without building a look for each
// unchanged control. The two must cover the same fields: one recorded there but not compared here
// would never trigger a repaint.
bool looksTheSame(const Control& control, const PaintedLook& look)
{
    if (control.visible() != look.visible || pixelRect(control) != look.rect) return false;
    if (control.kind() == ControlKind::Picture) return static_cast<const PictureBox&>(control).picture().get() == look.picture;
    if (control.kind() == ControlKind::Label) return static_cast<const Label&>(control).caption() == look.caption;
    return true;
}

}  // namespace

void addChangedRects(const std::vector<Control*>& stack, std::vector<PaintedLook>& looks, std::vector<QRect>& rects)
{
    // Looks are matched to controls by index. An added entry starts invisible with an empty
    // rectangle, so a visible control seen for the first time adds just its present place.
    looks.resize(stack.size());
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (looksTheSame(*stack[i], looks[i])) continue;
        PaintedLook now = lookOf(*stack[i]);
        // A hidden state counts as an empty rectangle: hiding repaints the old place, showing the
        // new one, and moving a hidden control updates its look but adds nothing.
        const QRect was = looks[i].visible ? looks[i].rect : QRect();
        const QRect is = now.visible ? now.rect : QRect();
        // Growing the old place by a pixel makes places that only touch count as meeting. A sprite
        // 10 wide moving from 0 to 10 gives one rectangle 20 wide; moving to 11 gives two.
        if (!was.isEmpty() && !is.isEmpty() && was.adjusted(-1, -1, 1, 1).intersects(is)) {
            rects.push_back(was.united(is));
        } else {
            if (!was.isEmpty()) rects.push_back(was);
            if (!is.isEmpty()) rects.push_back(is);
        }
        looks[i] = std::move(now);
    }
}

void removeCovered(std::vector<QRect>& rects, const QRect& cover)
{
    if (cover.isEmpty()) return;
    // The count is taken before strips are appended: they already lie outside the cover and need
    // no second look.
    const std::size_t count = rects.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, because appending strips may move the vector's storage.
        const QRect rect = rects[i];
        if (!rect.intersects(cover)) continue;
        const QRect inside = rect.intersected(cover);
        // Emptied rather than erased, so the indices still to be visited stay valid; the sweep at
        // the end drops it.
        rects[i] = QRect();
        // Above and below the cover the whole width; beside it only its rows.
        const auto keep = [&rects](const QRect& strip) {
            if (!strip.isEmpty()) rects.push_back(strip);
        };
        // A strip with nothing in it ends one before it starts, which keep rejects. For a
        // rectangle over 0 to 9 both ways and a cover over 3 to 5, the strips are rows 0 to 2,
        // rows 6 to 9, and in rows 3 to 5 the columns 0 to 2 and 6 to 9.
        keep(QRect(QPoint(rect.left(), rect.top()), QPoint(rect.right(), inside.top() - 1)));
        keep(QRect(QPoint(rect.left(), inside.bottom() + 1), QPoint(rect.right(), rect.bottom())));
        keep(QRect(QPoint(rect.left(), inside.top()), QPoint(inside.left() - 1, inside.bottom())));
        keep(QRect(QPoint(inside.right() + 1, inside.top()), QPoint(rect.right(), inside.bottom())));
    }
    std::erase_if(rects, [](const QRect& rect) { return rect.isEmpty(); });
}

// Cuts the rows at every top and bottom, then collects the merged column spans of each band.
// Columns and rows 0 to 9 joined with 5 to 14 give edges 0, 5, 10 and 15, and bands spanning [0,
// 10), [0, 15) and [5, 15).
QRegion regionOf(const std::vector<QRect>& rects)
{
    std::vector<int> edges;  // every row where some rectangle starts or ends
    edges.reserve(rects.size() * 2);
    for (const QRect& rect : rects) {
        if (rect.isEmpty()) continue;
        edges.push_back(rect.top());
        edges.push_back(rect.top() + rect.height());
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<QRect> banded;
    std::vector<std::pair<int, int>> spans;      // [left, right) of one band
    std::vector<std::pair<int, int>> lastSpans;  // those of the band above, if it is adjacent
    std::size_t lastBandStart = 0;
    int lastBottom = 0;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e];
        const int bottom = edges[e + 1];  // exclusive
        spans.clear();
        for (const QRect& rect : rects) {
            // No rectangle starts or ends inside a band, so each one either fills its whole height
            // or misses it.
            if (rect.isEmpty() || rect.top() > top || rect.top() + rect.height() < bottom) continue;
            spans.emplace_back(rect.left(), rect.left() + rect.width());
        }
        std::sort(spans.begin(), spans.end());
        std::size_t kept = 0;
        for (const auto& span : spans) {
            // Sorted by left edge, a span can only join the last one kept. Touching spans join
            // too: [0, 5) and [5, 9) become [0, 9).
            if (kept > 0 && span.first <= spans[kept - 1].second) {
                spans[kept - 1].second = std::max(spans[kept - 1].second, span.second);
            } else {
                spans[kept++] = span;
            }
        }
        spans.resize(kept);
        if (spans.empty()) {
            // An empty band is a gap, and the band below it must not be joined to the one above.
            lastSpans.clear();
            continue;
        }
        if (spans == lastSpans && lastBottom == top) {
            // The same spans as the band just above: that band grows instead.
            for (std::size_t i = lastBandStart; i < banded.size(); ++i) banded[i].setBottom(bottom - 1);
        } else {
            lastBandStart = banded.size();
            for (const auto& [left, right] : spans) banded.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
            lastSpans = spans;
        }
        lastBottom = bottom;
    }
    QRegion region;
    // setRects takes the bands as they are, so they must already be sorted, separate and of one
    // height within each band.
    if (!banded.empty()) region.setRects(banded.data(), static_cast<int>(banded.size()));
    return region;
}

namespace {

// The casts are unchecked and rely on kind() matching the control's real class. Other kinds paint
// nothing.
void paintPlaced(QPainter& painter, const PlacedControl& placed, PaintCache& cache)
{
    const Control& control = *placed.control;
    switch (control.kind()) {
    case ControlKind::Picture: paintPicture(painter, static_cast<const PictureBox&>(control), placed.rect, cache.pictures); break;
    case ControlKind::Shape: paintShape(painter, static_cast<const Shape&>(control), placed.rect, cache.ovals); break;
    case ControlKind::Label: paintLabel(painter, static_cast<const Label&>(control), placed.rect, cache); break;
    default: break;
    }
}

}  // namespace

void placeDrawnControls(const std::vector<Control*>& stack, std::vector<PlacedControl>& placed)
{
    // The list keeps its storage for the next use. Its entries point at the controls and hold
    // their places as of now, so it must be rebuilt when controls move, change visibility or go
    // away.
    placed.clear();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->visible()) placed.push_back({*it, pixelRect(**it)});
    }
}

void paintPlacedControls(QPainter& painter, const std::vector<PlacedControl>& placed, PaintCache& cache,
                         const QRect& area)
{
    for (const PlacedControl& control : placed) {
        // A control that meets the area is painted whole; keeping to the area is up to the
        // painter's clip.
        if (area.intersects(control.rect)) paintPlaced(painter, control, cache);
    }
}

void paintDrawnControls(QPainter& painter, const std::vector<Control*>& stack, PaintCache& cache,
                        const QRegion& area)
{
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const Control* control = *it;
        if (!control->visible()) continue;
        const QRect rect = pixelRect(*control);
        // Tests the region's own shape, so a control lying in a gap between its parts is skipped.
        if (area.intersects(rect)) paintPlaced(painter, {control, rect}, cache);
    }
}

// Extends a tile downwards while the next band repeats its span. Columns 0 to 9 in rows 0 to 9
// beside columns 20 to 29 in rows 5 to 14 make four rectangles in the region but two tiles here.
std::vector<QRect> tilesOf(const QRegion& region)
{
    std::vector<QRect> tiles;
    std::vector<std::size_t> open;  // the tiles that end with the band above
    std::vector<std::size_t> band;  // those that end with the band being read
    int bandTop = 0;
    for (const QRect& rect : region) {
        if (band.empty() || rect.top() != bandTop) {
            // A new top row starts a new band: the tiles of the band just read become the
            // candidates to grow.
            open.swap(band);
            band.clear();
            bandTop = rect.top();
        }
        // A region's bands are sorted from left to right, so the spans of the band above
        // are met in the order of this band's.
        const auto grows = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
            return tiles[i].left() == rect.left() && tiles[i].right() == rect.right() && tiles[i].bottom() + 1 == rect.top();
        });
        if (grows != open.end()) {
            tiles[*grows].setBottom(rect.bottom());
            band.push_back(*grows);
        } else {
            // Tiles are remembered by index, since appending may move them in memory.
            band.push_back(tiles.size());
            tiles.push_back(rect);
        }
    }
    return tiles;
}

}  // namespace panyon::qt
