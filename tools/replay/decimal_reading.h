// Reading a decimal number of a script into a 32-bit float: the whole token as a plain
// decimal (no leading space, no '+', no hexadecimal), rounded once to the nearest float.
// Nothing when the token is not wholly such a number, or its value is not finite or lies
// beyond the float range once rounded; a value too small for a float rounds to the nearest
// one, 0 or a subnormal. The C library's strtof does the rounding, in the native build and
// in the WebAssembly one alike, so both read every script the same.
#pragma once

#include <optional>
#include <string_view>

namespace panyon::replay {

std::optional<float> readFloat(std::string_view token);

}  // namespace panyon::replay
