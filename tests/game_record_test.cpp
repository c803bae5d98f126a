// The game record's new game and the tick gate that paces every animation timer.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/game_record.h"
#include "platform/headless/headless_backend.h"
#include "platform/toolkit.h"

namespace panyon {
namespace {

TEST(NewGame, SetsTheStartValuesAndLeavesScoreBossPictureFiringAndStampAlone)
{
    Module1 m;
    // The presets differ from the start values, so a field that newGame() forgets keeps its odd
    // value and fails its check.
    m.shownHp = 7;
    m.trueHp = -3;
    m.maxHp = 99;
    m.exp = 5;
    m.expNext = 50;
    m.level = 4;
    m.expPending = 12;
    m.rank = 6;
    m.totalPoint = 1234;
    m.bossPic = 2;
    m.firing = 1;
    m.lastTick = 777;
    m.newGame();
    EXPECT_EQ(m.maxHp, 30);
    EXPECT_EQ(m.trueHp, 30);
    EXPECT_EQ(m.rank, 1);
    EXPECT_EQ(m.shownHp, 0);
    EXPECT_EQ(m.exp, 0);
    EXPECT_EQ(m.expNext, 10);
    EXPECT_EQ(m.expPending, 0);
    EXPECT_EQ(m.level, 1);
    EXPECT_EQ(m.crlf, "\r\n");
    // From here on the presets must have survived the call.
    EXPECT_EQ(m.totalPoint, 1234);
    EXPECT_EQ(m.bossPic, 2);
    EXPECT_EQ(m.firing, 1);
    EXPECT_EQ(m.lastTick, 777);
}

// A clock that moves on by one millisecond between two readings.
class CreepingClock : public HeadlessBackend {
public:
    // Returns the time before moving the clock, so two readings in a row from 200 give 200 and
    // then 201.
    std::uint64_t milliseconds() override
    {
        const std::uint64_t now = now64();
        setClock(static_cast<std::uint32_t>(now + 1));
        return now;
    }
};

struct TickGate : ::testing::Test {
    // Declared before the toolkit, which is built on it; members are constructed in this order.
    HeadlessBackend backend;
    Toolkit toolkit{backend, "試験"};
    Module1 m;
    bool gateAt(std::uint32_t now)
    {
        backend.setClock(now);
        return m.tickGate(toolkit);
    }
};

TEST_F(TickGate, PassesOnlyMoreThanFiftyMillisecondsAfterTheLastStep)
{
    m.lastTick = 1000;
    EXPECT_FALSE(gateAt(1000));
    EXPECT_FALSE(gateAt(1050)) << "exactly 50 ms after the stamp does nothing";
    EXPECT_EQ(m.lastTick, 1000);
    // 51 ms after the stamp the gate opens and the stamp moves to 1051. The next opening is
    // therefore 1102, as 1101 is again exactly 50 ms later.
    EXPECT_TRUE(gateAt(1051));
    EXPECT_EQ(m.lastTick, 1051);
    EXPECT_FALSE(gateAt(1101));
    EXPECT_TRUE(gateAt(1102));
}

TEST_F(TickGate, OneStampIsSharedByEveryGatedTimer)
{
    // Two windows' timers call the same gate: a step of one delays the other.
    Module1& shared = m;
    backend.setClock(5000);
    EXPECT_TRUE(shared.tickGate(toolkit));   // the battle's timer
    backend.setClock(5040);
    // A refusal leaves the stamp at 5000, so 5051 passes below; a stamp moved to 5040 would have
    // put it off until 5091.
    EXPECT_FALSE(shared.tickGate(toolkit));  // another window's timer, 40 ms later
    backend.setClock(5051);
    EXPECT_TRUE(shared.tickGate(toolkit));
}

TEST(TickGateWait, SaysWhenTheGateNextOpens)
{
    struct Case {
        std::uint32_t lastTick, now, wait;
    };
    // The wait is 51 less the time elapsed, and never below 0: at 1050, 50 ms have passed and 1
    // remains. In the last case 16 ms have passed across the signed limit, which leaves 35.
    const Case cases[] = {
        {1000, 1000, 51}, {1000, 1050, 1}, {1000, 1051, 0}, {1000, 90000, 0},
        {0xFFFFFFF0u, 0x10u, 19},  // 32 ms across the unsigned wrap
        {0x7FFFFFF0u, 0x80000000u, 35},
    };
    for (const Case& c : cases) {
        Module1 m;
        // The stamp is a signed field; the cast keeps the bits, so values above 0x7FFFFFFF become
        // negative ones.
        m.lastTick = static_cast<std::int32_t>(c.lastTick);
        EXPECT_EQ(m.millisecondsUntilGateOpens(c.now), c.wait) << c.lastTick << " " << c.now;
    }
}

TEST(TickGateStamp, IsTheSecondClockReading)
{
    CreepingClock clock;
    Toolkit toolkit{clock, "試験"};
    Module1 m;
    // The gate decides on the reading of 200 and then reads the clock again for the stamp, which
    // gives 201.
    clock.setClock(200);
    ASSERT_TRUE(m.tickGate(toolkit));
    EXPECT_EQ(m.lastTick, 201);
}

TEST_F(TickGate, KeepsSteppingAcrossBothClockWraps)
{
    struct Case {
        const char* where;
        std::uint32_t start;
    };
    const Case cases[] = {
        {"signed wrap", 0x7FFFFF00u},
        {"unsigned wrap", 0xFFFFFF00u},
        {"clock already past the signed limit at the first step", 0x90000000u},
    };
    for (const Case& c : cases) {
        // The fixture's record serves all the cases, so the stamp of the case before has to be
        // cleared.
        m.lastTick = 0;
        int steps = 0;
        std::uint32_t lastStep = 0;
        for (std::uint32_t t = 0; t < 2000; ++t) {
            // Unsigned addition wraps to 0 past 0xFFFFFFFF, just as the clock does, and the
            // difference taken below stays right across the wrap.
            const std::uint32_t now = c.start + t;
            if (gateAt(now)) {
                // The first step has no earlier one to measure from.
                if (steps > 0) {
                    EXPECT_EQ(now - lastStep, 51u) << c.where;
                }
                lastStep = now;
                ++steps;
            }
        }
        // With steps at t = 0, 51, 102 and so on, the 40th falls at 39 * 51 = 1989, and the next
        // would be at 2040, beyond the loop.
        EXPECT_EQ(steps, 40) << c.where << ": one step per 51 ms, never stalling";
    }
}

}  // namespace
}  // namespace panyon
