/*
 * Carries out a draw list's commands on an array of pixels in memory, so that a window can be
 * examined without a display. drawnWhole has the toolkit list the whole client area and gives the
 * list to run, which turns the commands into fills, pictures, ovals and single pixels. Everything
 * drawn is held to the stack of clips that Clip and Unclip push and pop, so the order of commands
 * matters. Pictures are decoded from embedded BMP data at first use and kept.
 */
#include "platform/headless/draw_list_image.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "assets/embedded_assets.h"
#include "platform/frame_metrics.h"
#include "platform/toolkit.h"
#include "platform/window.h"

namespace panyon {

namespace {

// An uncompressed BMP of 4, 8 or 24 bits a pixel (the embedded pictures are 4-bit), as
// 0xRRGGBB rows from the top.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

Bitmap readBmp(std::span<const unsigned char> bytes)
{
    const auto u16 = [&](std::size_t at) { return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8; };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    Bitmap bitmap;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return bitmap;
    const std::uint32_t data = u32(10), header = u32(14), bits = u16(28);
    bitmap.width = static_cast<int>(u32(18));
    bitmap.height = static_cast<int>(u32(22));
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 4 bits are 20 bits, (20 + 31) /
    // 32 = 1, so the row takes 4 bytes.
    const std::size_t stride = (std::size_t(bitmap.width) * bits + 31) / 32 * 4;
    // Width and height are already set, so a failure here returns a fresh bitmap; its empty pixels
    // are what tells the caller. A negative height fails too.
    if (bitmap.width <= 0 || bitmap.height <= 0 || data + stride * bitmap.height > bytes.size()) return {};
    const auto palette = [&](std::uint32_t index) {
        const std::size_t at = 14 + header + 4 * index;
        return at + 2 < data ? std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 1]) << 8 | bytes[at] : 0u;
    };
    bitmap.pixels.resize(std::size_t(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        // Rows are stored from the bottom up: with a height of 3, y = 0 reads stored row 2.
        const std::size_t row = data + stride * std::size_t(bitmap.height - 1 - y);
        for (int x = 0; x < bitmap.width; ++x) {
            std::uint32_t colour = 0;
            // The left pixel of a pair is in the high half of the byte: x = 0 takes the upper four
            // bits, x = 1 the lower.
            if (bits == 4) colour = palette((bytes[row + x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
            else if (bits == 8) colour = palette(bytes[row + x]);
            else if (bits == 24) colour = u32(row + 3 * std::size_t(x)) & 0xFFFFFF, colour = (colour & 0xFF) << 16 | (colour & 0xFF00) | colour >> 16;
            bitmap.pixels[std::size_t(y) * bitmap.width + x] = colour;
        }
    }
    return bitmap;
}

// The embedded picture by its number, read once.
const Bitmap& decoded(std::size_t picture)
{
    static std::vector<Bitmap> pictures;
    const std::span<const std::string_view> names = assets::pictureNames();
    if (pictures.empty()) {
        // A picture that cannot be read still takes its place, as an empty bitmap, so that numbers
        // and names stay in step.
        for (const std::string_view name : names) pictures.push_back(readBmp(assets::picture(name)));
    }
    return pictures[picture];
}

}  // namespace

void DrawListImage::set(int x, int y, std::uint32_t colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Clips are kept as they were pushed, not merged, so popping one brings back the area before
    // it; a pixel must lie inside all of them.
    for (const PixelRect& clip : clips_) {
        if (x < clip.left || x >= clip.right() || y < clip.top || y >= clip.bottom()) return;
    }
    pixels_[std::size_t(y) * width_ + x] = colour;
}

void DrawListImage::fill(const PixelRect& rect, std::uint32_t colour)
{
    // The part of the rectangle inside the image and every clip, filled row by row.
    PixelRect inside = rect.intersected({0, 0, width_, height_});
    for (const PixelRect& clip : clips_) inside = inside.intersected(clip);
    if (inside.empty()) return;
    for (int y = inside.top; y < inside.bottom(); ++y) {
        std::uint32_t* row = pixels_.data() + std::size_t(y) * width_;
        std::fill(row + inside.left, row + inside.right(), colour);
    }
}

void DrawListImage::picture(const PixelRect& rect, int picture)
{
    if (picture < 0 || static_cast<std::size_t>(picture) >= assets::pictureNames().size()) return;
    const Bitmap& bitmap = decoded(static_cast<std::size_t>(picture));
    if (bitmap.pixels.empty()) return;
    // Each pixel takes the picture's pixel under its middle.
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            // A picture 4 pixels wide drawn 2 wide gives sx = 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3. As
            // 2 * x + 1 stays below 2 * rect.width, sx stays below the bitmap's width.
            const int sx = (2 * x + 1) * bitmap.width / (2 * rect.width), sy = (2 * y + 1) * bitmap.height / (2 * rect.height);
            set(rect.left + x, rect.top + y, bitmap.pixels[std::size_t(sy) * bitmap.width + sx]);
        }
    }
}

void DrawListImage::oval(const PixelRect& rect, std::uint32_t fill, std::uint32_t outline)
{
    const double a = rect.width / 2.0, b = rect.height / 2.0;
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const double dx = x + 0.5 - a, dy = y + 0.5 - b;
            if (dx * dx / (a * a) + dy * dy / (b * b) > 1) continue;
            // The fill is the oval shrunk by a pixel all round; with a half-axis of 1 or less
            // nothing is left and it is all outline. In a 5 by 5 oval's middle row, x = 0 gives 4
            // / 2.25, outline, and x = 1 gives 1 / 2.25, fill.
            const bool inner = a > 1 && b > 1 && dx * dx / ((a - 1) * (a - 1)) + dy * dy / ((b - 1) * (b - 1)) <= 1;
            set(rect.left + x, rect.top + y, inner ? fill : outline);
        }
    }
}

void DrawListImage::run(const DrawList& list, const TextRuns& runs)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DrawList::Command c = list.at(i);
        const PixelRect& r = c.rect;
        switch (c.op) {
        case DrawOp::Fill: fill(r, c.colour); break;
        case DrawOp::Edge:
            fill({r.left, r.top, r.width, 1}, c.colour);
            fill({r.left, r.top, 1, r.height}, c.colour);
            // Drawn after the top and left lines, so the top-right and bottom-left corner pixels
            // take c.other.
            fill({r.left, r.bottom() - 1, r.width, 1}, c.other);
            fill({r.right() - 1, r.top, 1, r.height}, c.other);
            break;
        case DrawOp::Image: picture(r, c.id); break;
        case DrawOp::Oval: oval(r, c.colour, c.other); break;
        case DrawOp::Text: {
            const TextSize& size = runs.size(c.id);
            // The place is already in pixels; only the size is converted, so a width of 180 twips
            // becomes 12 pixels.
            fill({static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)),
                  static_cast<int>(std::lround(size.width / kTwipsPerPixel)), static_cast<int>(std::lround(size.height / kTwipsPerPixel))},
                 c.colour);
            break;
        }
        // Each Clip needs its Unclip: one left open would still hold in the next run and count
        // when images are compared.
        case DrawOp::Clip: clips_.push_back(r); break;
        case DrawOp::Unclip:
            if (!clips_.empty()) clips_.pop_back();
            break;
        case DrawOp::Dots:
            for (int x = r.left; x < r.right(); ++x) {
                for (const int y : {r.top, r.bottom() - 1}) {
                    // Counted from the rectangle's own corner, which stays blank: a row 4 wide has
                    // dots at offsets 1 and 3. Corners visited twice get the same answer.
                    if ((x - r.left + y - r.top) % 2 == 1) set(x, y, c.colour);
                }
            }
            for (int y = r.top; y < r.bottom(); ++y) {
                for (const int x : {r.left, r.right() - 1}) {
                    if ((x - r.left + y - r.top) % 2 == 1) set(x, y, c.colour);
                }
            }
            break;
        case DrawOp::Checker:
            for (int y = r.top; y < r.bottom(); ++y) {
                // Counted from the image's origin, unlike the dots, so neighbouring checkered
                // areas join without a seam.
                for (int x = r.left; x < r.right(); ++x) set(x, y, (x + y) % 2 == 0 ? c.colour : c.other);
            }
            break;
        }
    }
}

DrawListImage drawnWhole(Toolkit& toolkit, const Window& window)
{
    const int width = toPixels(window.clientWidth()), height = toPixels(window.clientHeight());
    DrawList list;
    toolkit.draw(window, {{0, 0, width, height}}, list);
    DrawListImage image(width, height);
    image.run(list, toolkit.textRuns());
    return image;
}

}  // namespace panyon
