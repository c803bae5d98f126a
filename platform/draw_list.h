// The drawing of (part of) a window's client area as a list of commands, in whole pixels of
// the client area, drawn in order, each over what came before. The toolkit makes the list
// (window_look.h); a backend only carries the commands out: with a painter on the desktop,
// on a canvas in the page, into an image without a display.
//
// The list is a flat run of 32-bit words, kWords to a command, so that the page reads it
// straight out of the program's memory: the operation, then its arguments as the table
// below says. Colours are 0xRRGGBB; a text's place is two 32-bit floats (its line's top-left
// corner) and its text and font a run of the toolkit's table (text_runs.h) by id; a picture
// is an embedded picture by its number (picture.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/design.h"
#include "platform/pixels.h"

namespace panyon {

enum class DrawOp : std::int32_t {
    Fill = 1,  // x, y, w, h, colour: the rectangle in one colour
    Edge,      // x, y, w, h, colour 1, colour 2: a one-pixel edge round the rectangle, its top
               //   and left side in colour 1, its bottom and right side in colour 2 (which
               //   has the bottom-left and top-right corners); raised and sunken boxes are two
    Image,     // x, y, w, h, picture: the picture stretched to the rectangle (sharp where it
               //   grows, smoothed where it shrinks)
    Oval,      // x, y, w, h, fill, outline: an oval filling the rectangle, with a smooth
               //   one-pixel outline
    Text,      // x, y (floats), run, colour: one line of text, its top-left corner at (x, y)
    Clip,      // x, y, w, h: what follows is drawn only inside the rectangle and inside any
               //   clip already set
    Unclip,    // the clip set before the last Clip comes back
    Dots,      // x, y, w, h, colour: a dotted one-pixel edge round the rectangle, a dot on
               //   every other pixel from its top-left corner (a focus rectangle)
    Checker,   // x, y, w, h, colour 1, colour 2: the rectangle in a checkerboard of single
               //   pixels, colour 1 where the client area's x + y is even
};

class DrawList {
public:
    static constexpr std::size_t kWords = 8;

    void fill(const PixelRect& rect, Rgb colour);
    void edge(const PixelRect& rect, Rgb topLeft, Rgb bottomRight);
    void picture(const PixelRect& rect, std::int32_t picture);
    void oval(const PixelRect& rect, Rgb fill, Rgb outline);
    void text(float x, float y, std::int32_t run, Rgb colour);
    void clip(const PixelRect& rect);
    void unclip();
    void dots(const PixelRect& rect, Rgb colour);
    void checker(const PixelRect& rect, Rgb even, Rgb odd);
    void clear() { words_.clear(); }

    std::span<const std::int32_t> words() const { return words_; }
    std::size_t size() const { return words_.size() / kWords; }
    bool empty() const { return words_.empty(); }

    // One command as read back.
    struct Command {
        DrawOp op;
        PixelRect rect;        // all but Text and Unclip
        std::uint32_t colour;  // Fill, Edge (1), Oval (fill), Text, Dots, Checker (1)
        std::uint32_t other;   // Edge (2), Oval (outline), Checker (2)
        std::int32_t id;       // Image: the picture; Text: the run
        float x, y;            // Text
    };
    Command at(std::size_t index) const;

private:
    void add(DrawOp op, const PixelRect& rect, std::int32_t a = 0, std::int32_t b = 0, std::int32_t c = 0);
    std::vector<std::int32_t> words_;
};

std::uint32_t packed(Rgb rgb);

}  // namespace panyon
