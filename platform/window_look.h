// How every kind of control looks, decided once for every backend: the classic desktop's
// colours and bevels, each control drawn as commands of a draw list (draw_list.h).
//
// A window's client area is drawn bottom to top: its background, the drawn controls
// (pictures, ovals, labels) in stacking order, then the child windows (the frame with what
// lies in it, buttons, progress bars, the status bar, the rich-text box), each of which
// covers its whole place.
#pragma once

#include <vector>

#include "platform/design.h"
#include "platform/draw_list.h"
#include "platform/pixels.h"
#include "platform/scroll_bar.h"

namespace panyon {

class Window;

namespace look {

// The classic look's colours.
inline constexpr Rgb kFace{239, 239, 239};        // buttons, bars and the scroll bar
inline constexpr Rgb kLight{255, 255, 255};       // lit edges
inline constexpr Rgb kDark{159, 159, 159};        // inner shaded edges
inline constexpr Rgb kShadow{118, 118, 118};      // outer shaded edges
inline constexpr Rgb kHighlight{48, 140, 198};    // the filled part of a progress bar
inline constexpr Rgb kScrollShadow = kDark;       // the rich-text box's sunken frame
inline constexpr Rgb kScrollDarkShadow = kShadow;
inline constexpr Rgb kScrollFace = kFace;

// A colour made lighter or darker by a factor in hundredths (160: by 60 %), in HSV value as
// the desktop's toolkit makes them: the status panel's etched border is drawn in these.
Rgb lighter(Rgb rgb, int factor);
Rgb darker(Rgb rgb, int factor);

// A raised box (a button, an arrow of the scroll bar) or a pressed one, face included.
void button(DrawList& list, const PixelRect& rect, bool pressed);

// A vertical scroll bar in its place: the arrows (the held one pressed), the track and the thumb.
void scrollBar(DrawList& list, const PixelRect& bar, const ScrollBar& state, bool arrowPressed);

}  // namespace look

// The commands that draw the given rectangles of the window's client area as the model
// has it now; each rectangle is drawn whole and on its own, clipped to itself.
void drawWindow(DrawList& list, const Window& window, const std::vector<PixelRect>& area);

}  // namespace panyon
