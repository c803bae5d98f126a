// The checked numbers every rule stores through.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>

#include "platform/numbers.h"

namespace panyon {
namespace {

// Checks the conversions to 32-bit integers and to float, and the 32-bit add, subtract and
// multiply, at the values where a result stops fitting. A case that fits compares the returned
// value. One that does not goes through errorOf, which turns the thrown RunTimeError into its
// number, compared with 6. The last test reads numbers and texts straight from RunTimeError
// objects.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Gives 0 when the call returns normally, so an expected 6 also fails if nothing is thrown.
// Exceptions of other types pass through to the test.
int errorOf(auto&& call)
{
    try {
        call();
    } catch (const RunTimeError& error) {
        return error.number();
    }
    return 0;
}

TEST(RoundToInt32, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        double value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {22.5, 22},   {67.5, 68},   {-2.5, -2},    {-3.5, -4},   {0.5, 0},      {1.5, 2},
        {2.4999, 2},  {2.5001, 3},  {-0.5, 0},     {-1.5, -2},   {112.5, 112},  {157.5, 158},
        {202.5, 202}, {37.5, 38},   {12.000000000000002, 12},
        {2147483647.0, kMax}, {2147483647.4, kMax}, {-2147483648.0, kMin}, {-2147483648.5, kMin},
    };
    for (const Case& c : cases) EXPECT_EQ(roundToInt32(c.value), c.expected) << c.value;
}

TEST(RoundToInt32, OnePastTheLimitsIsOverflow)
{
    // The range is judged after rounding: 2147483647.5 is a tie whose even neighbour is
    // 2147483648, one past kMax, while 2147483647.4 above still rounds down to kMax.
    for (double value : {2147483647.5, 2147483648.0, -2147483648.6, -2147483649.0, 1e300, -1e300}) {
        EXPECT_EQ(errorOf([&] { roundToInt32(value); }), 6) << value;
    }
    EXPECT_EQ(errorOf([] { roundToInt32(std::numeric_limits<double>::quiet_NaN()); }), 6);
}

TEST(TruncToInt32, CutsTowardZero)
{
    struct Case {
        double value;
        std::int32_t trunc;
    };
    const Case cases[] = {{2.7, 2}, {-0.25, 0}, {-2.5, -2}, {0.9, 0}, {-299.0 / 300, 0}, {1.0, 1}};
    for (const Case& c : cases) EXPECT_EQ(truncToInt32(c.value), c.trunc) << c.value;
    EXPECT_EQ(truncToInt32(-2147483648.5), kMin);
    EXPECT_EQ(errorOf([] { truncToInt32(2147483648.0); }), 6);
}

TEST(Int32Arithmetic, OverflowAtTheLimits)
{
    EXPECT_EQ(add32(kMax - 1, 1), kMax);
    EXPECT_EQ(sub32(kMin + 1, 1), kMin);
    // 46340 squared stays under 2147483647; 46341 squared is 2147488281 and does not.
    EXPECT_EQ(mul32(46340, 46340), 2147395600);
    EXPECT_EQ(mul32(-65536, 32768), kMin);
    EXPECT_EQ(errorOf([] { add32(kMax, 1); }), 6);
    EXPECT_EQ(errorOf([] { sub32(kMin, 1); }), 6);
    // The negation of kMin is 2147483648, one more than kMax, so both 0 - kMin and kMin * -1
    // overflow.
    EXPECT_EQ(errorOf([] { sub32(0, kMin); }), 6);
    EXPECT_EQ(errorOf([] { mul32(46341, 46341); }), 6);
    EXPECT_EQ(errorOf([] { mul32(kMin, -1); }), 6);
}

TEST(ToSingle, RoundsToNearestFloatAndOverflowsBeyondTheRange)
{
    EXPECT_EQ(toSingle(0.1), 0.1f);
    EXPECT_EQ(toSingle(16777217.0), 16777216.0f);  // ties to even at 2^24 + 1
    EXPECT_EQ(toSingle(-2767.5), -2767.5f);
    EXPECT_EQ(toSingle(static_cast<double>(FLT_MAX)), FLT_MAX);
    EXPECT_EQ(errorOf([] { toSingle(1e39); }), 6);
    EXPECT_EQ(errorOf([] { toSingle(-1e39); }), 6);
    EXPECT_EQ(errorOf([] { toSingle(std::numeric_limits<double>::infinity()); }), 6);
}

TEST(RunTimeErrorText, NumbersCarryTheirTexts)
{
    EXPECT_EQ(RunTimeError(ErrorNumber::Overflow).text(), "オーバーフローしました。");
    EXPECT_EQ(RunTimeError(ErrorNumber::InvalidPropertyValue).number(), 380);
    EXPECT_EQ(RunTimeError(ErrorNumber::SubscriptOutOfRange).number(), 9);
    EXPECT_NE(RunTimeError(ErrorNumber::SubscriptOutOfRange).text(), RunTimeError(ErrorNumber::Overflow).text());
}

}  // namespace
}  // namespace panyon
