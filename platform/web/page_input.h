// The page's pointer and key events as the model's input values: keys as virtual keys, the
// same the desktop gives the same keys; pointer places from CSS pixels to twips, as they
// came (the toolkit holds them to what a display can reach).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/input.h"
#include "platform/virtual_keys.h"

namespace panyon::web {

// The key of a KeyboardEvent.key value ("a", "A", "Enter", "ArrowLeft", "F5", ...), or
// VirtualKey::None for a key the model is not told of.
VirtualKey virtualKey(std::string_view key);

enum class PointerKind : int { Press = 0, Move = 1, Release = 2 };

// A pointer event at a place of a window's client area in CSS pixels: button is the one
// that went down or up (1 left, 2 right, 4 middle) for a press or release, held the
// buttons down for a move.
Input pointerInput(PointerKind kind, int button, int held, int shift, double x, double y);

}  // namespace panyon::web
