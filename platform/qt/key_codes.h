// Qt keys as the virtual-key codes the model's key handlers receive (65 for A).
#pragma once

#include <Qt>
#include <cstdint>

namespace panyon::qt {

// The virtual-key code of a Qt key, or 0 for a key that has none.
std::int16_t virtualKeyCode(int qtKey);

// The shift state the model's handlers receive: 1 Shift, 2 Ctrl, 4 Alt.
std::int16_t shiftState(Qt::KeyboardModifiers modifiers);

}  // namespace panyon::qt
