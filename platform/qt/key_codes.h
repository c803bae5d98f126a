// Qt keys as the virtual-key codes the model's key handlers receive (65 for A).
#pragma once

#include <cstdint>

namespace panyon::qt {

// The virtual-key code of a Qt key, or 0 for a key that has none.
std::int16_t virtualKeyCode(int qtKey);

}  // namespace panyon::qt
