#include "platform/draw_list.h"

#include <cstring>

namespace panyon {

// Every command is [operation, x, y, w, h, a, b, c]: a the first colour, b the second, c a
// picture or a run; a text's x and y are the bits of floats.

std::uint32_t packed(Rgb rgb) { return (std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b; }

void DrawList::add(DrawOp op, const PixelRect& rect, std::int32_t a, std::int32_t b, std::int32_t c)
{
    words_.insert(words_.end(), {static_cast<std::int32_t>(op), rect.left, rect.top, rect.width, rect.height, a, b, c});
}

namespace {

std::int32_t word(Rgb rgb) { return static_cast<std::int32_t>(packed(rgb)); }

// The bits of a float as a word and back (the page's compiler has no std::bit_cast).
std::int32_t bitsOf(float value)
{
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::int32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

void DrawList::fill(const PixelRect& rect, Rgb colour)
{
    if (!rect.empty()) add(DrawOp::Fill, rect, word(colour));
}

void DrawList::edge(const PixelRect& rect, Rgb topLeft, Rgb bottomRight)
{
    if (!rect.empty()) add(DrawOp::Edge, rect, word(topLeft), word(bottomRight));
}

void DrawList::picture(const PixelRect& rect, std::int32_t picture)
{
    if (!rect.empty()) add(DrawOp::Image, rect, 0, 0, picture);
}

void DrawList::oval(const PixelRect& rect, Rgb fill, Rgb outline)
{
    if (!rect.empty()) add(DrawOp::Oval, rect, word(fill), word(outline));
}

void DrawList::text(float x, float y, std::int32_t run, Rgb colour)
{
    add(DrawOp::Text, {bitsOf(x), bitsOf(y), 0, 0}, word(colour), 0, run);
}

void DrawList::clip(const PixelRect& rect) { add(DrawOp::Clip, rect.empty() ? PixelRect{} : rect); }

void DrawList::unclip() { add(DrawOp::Unclip, {}); }

void DrawList::dots(const PixelRect& rect, Rgb colour)
{
    if (!rect.empty()) add(DrawOp::Dots, rect, word(colour));
}

void DrawList::checker(const PixelRect& rect, Rgb even, Rgb odd)
{
    if (!rect.empty()) add(DrawOp::Checker, rect, word(even), word(odd));
}

DrawList::Command DrawList::at(std::size_t index) const
{
    const std::int32_t* w = words_.data() + index * kWords;
    Command command{static_cast<DrawOp>(w[0]), {w[1], w[2], w[3], w[4]}, static_cast<std::uint32_t>(w[5]),
                    static_cast<std::uint32_t>(w[6]), w[7], 0, 0};
    if (command.op == DrawOp::Text) {
        command.x = floatOf(w[1]);
        command.y = floatOf(w[2]);
        command.rect = {};
    }
    return command;
}

}  // namespace panyon
