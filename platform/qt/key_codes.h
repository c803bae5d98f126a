// Qt keys and modifiers as the model's virtual keys and shift state.
#pragma once

#include <Qt>
#include <cstdint>

#include "platform/virtual_keys.h"

namespace panyon::qt {

// The virtual key of a Qt key, or VirtualKey::None for a key the model is not told of.
VirtualKey virtualKey(int qtKey);

// The shift state the model's handlers receive: 1 Shift, 2 Ctrl, 4 Alt.
std::int16_t shiftState(Qt::KeyboardModifiers modifiers);

}  // namespace panyon::qt
