// Reading a decimal number of a script: the whole token, as std::from_chars reads a double
// (no leading space, no '+', no hexadecimal; "inf" and "nan" are read), or nothing when the
// token is not wholly such a number or its value lies beyond a double's range.
#pragma once

#include <optional>
#include <string_view>

namespace panyon::replay {

std::optional<double> readDecimal(std::string_view token);

// The same reading through the C library's strtod, for standard libraries whose from_chars
// reads no floating-point numbers (the WebAssembly build's). Both readings are compiled
// everywhere, so a test can hold them to each other.
std::optional<double> readDecimalByStrtod(std::string_view token);

}  // namespace panyon::replay
