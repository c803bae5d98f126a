// The game's clock on a backend that runs in real time: whatever the event loop's lateness,
// the game plays as the replay tool plays a recording of it.
#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "platform/headless/headless_backend.h"
#include "platform/paced_clock.h"
#include "screens/program.h"
#include "tools/replay/recorder.h"
#include "tools/replay/replay.h"

namespace panyon {
namespace {

// The headless backend with its clock taken over by a paced clock, as the desktop's and
// the page's are, on a monotonic clock and an event loop the test runs: wake-ups come when
// asked for, or late.
class RealTimeBackend : public HeadlessBackend, public PacedClock::Host {
public:
    std::int64_t monotonicNanoseconds() override { return now; }
    void wakeAt(std::int64_t at) override { wake = at; }
    void cancelWake() override { wake = -1; }

    std::uint64_t milliseconds() override { return clock.milliseconds(); }
    void armDeadline(std::uint64_t atMilliseconds) override { clock.armDeadline(atMilliseconds); }
    void cancelDeadline() override { clock.cancelDeadline(); }
    void inputArriving() override { clock.inputArriving(); }

    std::int64_t now = 7'000'000'123;  // the monotonic clock, ns
    std::int64_t wake = -1;
    PacedClock clock{*this, *this, 4294960000u};  // the reading wraps during the play
};

struct Played {
    std::string script;
    std::uint64_t lateEvents = 0;
    std::int64_t steps = 0;
};

// Plays battles with random inputs at random moments for `ms` of real time, the event loop
// getting to each wake-up after a random lateness, recorded with every member checked at
// every line that moves the clock.
Played playLate(std::uint32_t seed, std::int64_t ms)
{
    RealTimeBackend backend;
    Program program(backend);
    Played played;
    auto recorder = std::make_unique<replay::Recorder>(
        program,
        [&](std::string_view lines) {
            played.script.append(lines);
            return true;
        },
        "late wake-ups", replay::Recorder::Checks{.everyMs = 0, .members = {}});
    program.start();
    std::mt19937 random(seed);
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const auto between = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    const std::int64_t end = backend.now + ms * 1'000'000;
    std::int16_t held = 0;
    std::int32_t lastTick = program.module1.lastTick;
    while (backend.now < end && !program.toolkit.ended()) {
        const std::int64_t nextInput = backend.now + between(200'000, 90'000'000);
        // Mostly a few microseconds late; now and then a millisecond or more, and rarely a
        // long stall.
        const std::int64_t lateness = chance(0.02) ? between(100'000'000, 400'000'000)
                                      : chance(0.2) ? between(1'000'000, 4'000'000)
                                                    : between(0, 300'000);
        if (backend.wake >= 0 && backend.wake + lateness <= nextInput) {
            backend.now = std::max(backend.now, backend.wake + lateness);
            backend.wake = -1;
            backend.clock.woke();
            if (program.module1.lastTick != lastTick) {
                lastTick = program.module1.lastTick;
                ++played.steps;
            }
            continue;
        }
        backend.now = nextInput;
        const auto x = static_cast<float>(between(0, 5600));
        const auto y = static_cast<float>(between(3000, 6000));
        if (program.form3.isOpen()) {
            program.toolkit.input(program.form3, Input::click(*program.form3.Command1(0)));
        } else if (program.form2.isOpen()) {
            program.toolkit.input(program.form2, Input::click(*program.form2.Command2));
        } else if (program.form1.isOpen()) {
            Form1& battle = program.form1;
            if (battle.Waku->visible()) {
                if (chance(0.3)) program.toolkit.input(battle, Input::click(*battle.Command1));
            } else if (chance(0.03)) {
                program.toolkit.input(battle, Input::press(kRightButton, x, y));
                program.toolkit.input(battle, Input::release(kRightButton, x, y));
            } else if (chance(0.1)) {
                held = held == 0 ? kLeftButton : 0;
                program.toolkit.input(battle, held != 0 ? Input::press(kLeftButton, x, y) : Input::release(kLeftButton, x, y));
            } else {
                program.toolkit.input(battle, Input::move(held, x, y));
            }
        }
    }
    played.lateEvents = backend.clock.lateDeadlines();
    recorder.reset();
    return played;
}

TEST(PacedClock, AGamePlayedWithLateWakeUpsReplaysToTheSameGame)
{
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        const Played played = playLate(seed, 40000);
        EXPECT_GT(played.steps, 300) << "seed " << seed;
        EXPECT_GT(played.lateEvents, 20u) << "seed " << seed;
        std::istringstream in(played.script);
        const std::vector<replay::ScriptLine> lines = replay::readScript(in);
        std::ofstream dropped("/dev/null");  // the tool stops at an output gone bad
        std::ostringstream err;
        replay::Replay tool(dropped);
        EXPECT_EQ(tool.run(lines, err), replay::kExitDone) << "seed " << seed << ": " << err.str();
    }
}

// A replay played by the clock: the script's waits set the pace, speed times real time; a
// late wake-up leaves no step out, and the steps due by then run at once.
TEST(PacedClock, AScriptSetsThePaceAndEveryStepRuns)
{
    for (const int speed : {1, 8}) {
        RealTimeBackend backend;
        Program program(backend);
        backend.clock.followScript(replay::kStartClock, speed);
        program.start();
        program.toolkit.input(program.form3, Input::click(*program.form3.Command1(0)));
        std::int64_t steps = 0;
        std::int32_t lastTick = program.module1.lastTick;
        bool reached = false;
        const std::int64_t started = backend.now;
        backend.clock.runFor(51 * 100, [&] { reached = true; });
        std::mt19937 random(static_cast<std::uint32_t>(speed));
        while (!reached && backend.wake >= 0) {
            const bool late = std::uniform_int_distribution<int>(0, 9)(random) == 0;
            backend.now = std::max(backend.now, backend.wake + (late ? 3'000'000 : 0));
            backend.wake = -1;
            backend.clock.woke();
            if (program.module1.lastTick != lastTick) {
                lastTick = program.module1.lastTick;
                ++steps;
            }
        }
        ASSERT_TRUE(reached);
        EXPECT_EQ(program.toolkit.timeGetTime(), replay::kStartClock + 51 * 100);
        // The headless replay tool's steps in the same 5100 ms after the same start.
        EXPECT_EQ(steps, 100) << "speed " << speed;
        const std::int64_t elapsedMs = (backend.now - started) / 1'000'000;
        EXPECT_GE(elapsedMs, 5100 / speed) << "speed " << speed;
        EXPECT_LE(elapsedMs, 5100 / speed + 10) << "speed " << speed << ": lateness is made up for";
    }
}

// A long wait with no timer running (the title window) ends when its time has come, also
// after the start came late: the clock makes up for at most a tenth of a second of it.
TEST(PacedClock, ALongWaitWithNoTimerEndsWhenItsTimeHasCome)
{
    RealTimeBackend backend;
    Program program(backend);
    backend.clock.followScript(replay::kStartClock, 1);
    program.start();
    const std::int64_t started = backend.now;
    int waits = 0;
    std::function<void()> next = [&] {
        if (++waits == 1) backend.clock.runFor(6990, next);
    };
    backend.clock.runFor(38, next);
    backend.now += 300'000'000;  // the program took its time to show its first window
    for (int wake = 0; wake < 100 && waits < 2 && backend.wake >= 0; ++wake) {
        backend.now = std::max(backend.now, backend.wake);
        backend.wake = -1;
        backend.clock.woke();
    }
    ASSERT_EQ(waits, 2);
    EXPECT_EQ(program.toolkit.timeGetTime(), replay::kStartClock + 38 + 6990);
    const std::int64_t elapsedMs = (backend.now - started) / 1'000'000;
    EXPECT_GE(elapsedMs, 7028);
    EXPECT_LE(elapsedMs, 7028 + 200 + 1);
}

}  // namespace
}  // namespace panyon
