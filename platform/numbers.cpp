/*
 * Turns doubles into integers and floats, and does 32-bit arithmetic, so that a result out of
 * range throws an overflow error and never wraps. Rounding or truncating comes before the range
 * check; sums, differences and products are formed in 64 bits, where two 32-bit operands cannot
 * overflow, and then narrowed.
 */
#include "platform/numbers.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace panyon {

namespace {

// Round half to even without depending on the floating-point environment.
double roundHalfEven(double value)
{
    // For -2.5 the floor is -3 and the fraction 0.5; -3 is odd, so the result is -2.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5) return lower + 1.0;
    if (fraction < 0.5) return lower;
    // Exactly halfway: pick the even neighbour.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

template <typename Int>
Int toCheckedInt(double integral)
{
    // The test is negated so that a NaN, which fails every comparison, throws too.
    if (!(integral >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          integral <= static_cast<double>(std::numeric_limits<Int>::max()))) {
        throw RunTimeError(ErrorNumber::Overflow);
    }
    return static_cast<Int>(integral);
}

std::int32_t checked64(std::int64_t wide)
{
    if (wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max()) {
        throw RunTimeError(ErrorNumber::Overflow);
    }
    return static_cast<std::int32_t>(wide);
}

}  // namespace

std::int32_t roundToInt32(double value) { return toCheckedInt<std::int32_t>(roundHalfEven(value)); }

std::int32_t truncToInt32(double value) { return toCheckedInt<std::int32_t>(std::trunc(value)); }

std::int32_t add32(std::int32_t a, std::int32_t b)
{
    return checked64(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b));
}

std::int32_t sub32(std::int32_t a, std::int32_t b)
{
    return checked64(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}

std::int32_t mul32(std::int32_t a, std::int32_t b)
{
    return checked64(static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b));
}

float toSingle(double value)
{
    if (std::isnan(value)) throw RunTimeError(ErrorNumber::Overflow);
    // The check follows the conversion because a value too large for a float, such as 1e39,
    // becomes infinite only here.
    const float stored = static_cast<float>(value);
    if (std::isinf(stored)) throw RunTimeError(ErrorNumber::Overflow);
    return stored;
}

}  // namespace panyon
