/*
 * Rounds twips to whole pixels and does the rectangle arithmetic of a repaint. Rectangles are
 * half-open: right() and bottom() are the first column and row outside, so two that merely touch
 * do not intersect. bandsOf cuts a list into sorted, disjoint bands, and tilesOf relies on that
 * order to join them downwards, while removeCovered changes its list in place. Nothing is kept
 * between calls.
 */
#include "platform/pixels.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/controls.h"
#include "platform/frame_metrics.h"

namespace panyon {

bool PixelRect::intersects(const PixelRect& other) const
{
    return !empty() && !other.empty() && left < other.right() && other.left < right() && top < other.bottom() &&
           other.top < bottom();
}

PixelRect PixelRect::united(const PixelRect& other) const
{
    // An empty rectangle still has a place: without these two returns a default one would stretch
    // the union to (0, 0).
    if (empty()) return other;
    if (other.empty()) return *this;
    const int l = std::min(left, other.left), t = std::min(top, other.top);
    return {l, t, std::max(right(), other.right()) - l, std::max(bottom(), other.bottom()) - t};
}

PixelRect PixelRect::intersected(const PixelRect& other) const
{
    const int l = std::max(left, other.left), t = std::max(top, other.top);
    const int r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
}

// Halves round away from zero: 22.5 twips become 2 pixels, -22.5 become -2.
int toPixels(float twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

PixelRect pixelRect(const Control& control)
{
    const int left = toPixels(control.left());
    const int top = toPixels(control.top());
    // The far edge is rounded from the sum, not from the width by itself: left 7 and width 16
    // twips give columns 0 up to 2, two pixels, though 16 twips alone round to one.
    const int right = toPixels(control.left() + control.width());
    const int bottom = toPixels(control.top() + control.height());
    return {left, top, right - left, bottom - top};
}

int pixelsForPoints(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

std::vector<PixelRect> bandsOf(const std::vector<PixelRect>& rects)
{
    std::vector<int> edges;  // every row where some rectangle starts or ends
    edges.reserve(rects.size() * 2);
    for (const PixelRect& rect : rects) {
        if (rect.empty()) continue;
        edges.push_back(rect.top);
        edges.push_back(rect.bottom());
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    std::vector<PixelRect> banded;
    std::vector<std::pair<int, int>> spans;      // [left, right) of one band
    std::vector<std::pair<int, int>> lastSpans;  // those of the band above, if it is adjacent
    std::size_t lastBandStart = 0;
    int lastBottom = 0;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e], bottom = edges[e + 1];
        spans.clear();
        for (const PixelRect& rect : rects) {
            // Every top and bottom is an edge, so a rectangle fills this band from top to bottom
            // or does not enter it.
            if (!rect.empty() && rect.top <= top && rect.bottom() >= bottom) spans.emplace_back(rect.left, rect.right());
        }
        std::sort(spans.begin(), spans.end());
        std::size_t kept = 0;
        for (const auto& span : spans) {
            // Sorted by left, a span can only join the last one kept. Touching counts: [0,5) and
            // [5,9) become [0,9). kept never passes the span being read, so the joining can be
            // done in place.
            if (kept > 0 && span.first <= spans[kept - 1].second) {
                spans[kept - 1].second = std::max(spans[kept - 1].second, span.second);
            } else {
                spans[kept++] = span;
            }
        }
        spans.resize(kept);
        if (spans.empty()) {
            lastSpans.clear();
            continue;
        }
        if (spans == lastSpans && lastBottom == top) {
            // The same spans as the band just above: that band grows instead.
            for (std::size_t i = lastBandStart; i < banded.size(); ++i) banded[i].height = bottom - banded[i].top;
        } else {
            lastBandStart = banded.size();
            for (const auto& [left, right] : spans) banded.push_back({left, top, right - left, bottom - top});
            lastSpans = spans;
        }
        lastBottom = bottom;
    }
    return banded;
}

std::vector<PixelRect> tilesOf(const std::vector<PixelRect>& rects)
{
    std::vector<PixelRect> tiles;
    std::vector<std::size_t> open;  // the tiles that end with the band above
    std::vector<std::size_t> band;  // those that end with the band being read
    int bandTop = 0;
    for (const PixelRect& rect : bandsOf(rects)) {
        // An empty band marks the first rectangle, whatever its top. At each new top the finished
        // band becomes the one that may be continued.
        if (band.empty() || rect.top != bandTop) {
            open.swap(band);
            band.clear();
            bandTop = rect.top;
        }
        // A span as wide as one of the band just above, and touching it, makes it longer.
        const auto grows = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
            // The bottom is compared as well because a gap may lie between two bands. Spans [0,10)
            // and [20,30) in rows 0 to 5, then [0,10) in rows 5 to 9, give two tiles, the first 9
            // high.
            return tiles[i].left == rect.left && tiles[i].right() == rect.right() && tiles[i].bottom() == rect.top;
        });
        if (grows != open.end()) {
            tiles[*grows].height = rect.bottom() - tiles[*grows].top;
            band.push_back(*grows);
        } else {
            band.push_back(tiles.size());
            tiles.push_back(rect);
        }
    }
    return tiles;
}

void removeCovered(std::vector<PixelRect>& rects, const PixelRect& cover)
{
    if (cover.empty()) return;
    // Strips appended below lie outside the cover already, so only the original entries are
    // visited.
    const std::size_t count = rects.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy, since push_back may move the vector's storage.
        const PixelRect rect = rects[i];
        if (!rect.intersects(cover)) continue;
        const PixelRect inside = rect.intersected(cover);
        rects[i] = {};
        // Above and below the cover the whole width; beside it only its rows.
        const PixelRect strips[] = {
            {rect.left, rect.top, rect.width, inside.top - rect.top},
            {rect.left, inside.bottom(), rect.width, rect.bottom() - inside.bottom()},
            {rect.left, inside.top, inside.left - rect.left, inside.height},
            {inside.right(), inside.top, rect.right() - inside.right(), inside.height},
        };
        for (const PixelRect& strip : strips) {
            if (!strip.empty()) rects.push_back(strip);
        }
    }
    std::erase_if(rects, [](const PixelRect& rect) { return rect.empty(); });
}

int placeWithin(int start, int length, int areaStart, int areaLength)
{
    // The area's start is applied last and so wins: in an area of 0 to 100, start 90 with length
    // 20 goes to 80, with length 120 to 0.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace panyon
