// Checked numbers: the exact arithmetic the game rules run on.
//
// Places and sizes are 32-bit floats, counters are signed 32-bit (flags, key codes and
// array indices signed 16-bit), division and intermediate sums are done in double
// precision, and a value stored into an integer is rounded to the nearest integer with
// ties to even. Every helper that can leave its range throws RunTimeError 6 (overflow).
#pragma once

#include <cstdint>

#include "platform/run_time_error.h"

namespace panyon {

// Round half to even into a signed 32-bit integer (22.5 -> 22, 67.5 -> 68, -2.5 -> -2).
std::int32_t roundToInt32(double value);
// The integer part, toward zero, into int32.
std::int32_t truncToInt32(double value);

// Signed 32-bit arithmetic with overflow detection.
std::int32_t add32(std::int32_t a, std::int32_t b);
std::int32_t sub32(std::int32_t a, std::int32_t b);
std::int32_t mul32(std::int32_t a, std::int32_t b);

// Store into a 32-bit float: rounds to nearest; a finite value beyond the float range,
// or a value that is not a number, is an overflow.
float toSingle(double value);

}  // namespace panyon
