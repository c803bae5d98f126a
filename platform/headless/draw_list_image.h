// A window's draw list carried out into an image of its client area, with no display: the
// headless backend's picture of a window, for tests.
//
// Text is drawn as the box the headless backend measured it to be, filled with its colour.
// The headless backend measures text by a fixed rule (headless_backend.h), not by a font,
// so that the model's numbers never depend on a font engine; letters drawn from a real font
// would not fit the boxes that rule gives. The box shows what the model decides (where each
// line stands, how large the toolkit takes it to be, its colour and its clip); the letters
// themselves are the desktop's and the page's font engines' (compared in their own tests).
// Ovals are drawn without smoothing: a pixel is the fill where its middle lies inside the
// oval and the outline where it lies within a pixel of its edge.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw_list.h"
#include "platform/text_runs.h"

namespace panyon {

class Toolkit;
class Window;

class DrawListImage {
public:
    DrawListImage(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height, 0) {}

    void run(const DrawList& list, const TextRuns& runs);

    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel as 0xRRGGBB.
    std::uint32_t at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
    friend bool operator==(const DrawListImage&, const DrawListImage&) = default;

private:
    void fill(const PixelRect& rect, std::uint32_t colour);
    void set(int x, int y, std::uint32_t colour);
    void picture(const PixelRect& rect, int picture);
    void oval(const PixelRect& rect, std::uint32_t fill, std::uint32_t outline);

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    std::vector<PixelRect> clips_;
};

// The whole client area of the window as the model has it now.
DrawListImage drawnWhole(Toolkit& toolkit, const Window& window);

}  // namespace panyon
