// The one place where the window frame's size is decided.
//
// The rules test against a window's outer Width and Height (client area plus frame and
// title bar). So that they behave the same on every desktop, the toolkit uses these fixed,
// ordinary metrics instead of asking the window manager: a 3-pixel border on every side
// and a 21-pixel title bar, at 15 twips to the pixel.
#pragma once

namespace panyon {

inline constexpr float kTwipsPerPixel = 15.0f;
inline constexpr float kBorderPixels = 3.0f;
inline constexpr float kTitleBarPixels = 21.0f;

// Outer width = client width + 90 twips; outer height = client height + 405 twips.
inline constexpr float kFrameExtraWidth = 2 * kBorderPixels * kTwipsPerPixel;
inline constexpr float kFrameExtraHeight = (2 * kBorderPixels + kTitleBarPixels) * kTwipsPerPixel;

}  // namespace panyon
