// Soak: a million battle steps in one run over both 32-bit clock wraps, with no error and
// flat memory; the step counters at their limits; the help and battle windows opened and
// closed ten thousand times with nothing left behind.
//
// The step count of the long run can be set with PANYON_SOAK_STEPS. Under the sanitizers,
// where a step costs many times more, the default is 100000 steps; otherwise 1000000.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "battle_fixture.h"
#include "headless_game.h"

#if defined(__SANITIZE_ADDRESS__)
#define PANYON_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PANYON_UNDER_ASAN 1
#endif
#endif

#ifdef PANYON_UNDER_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// AddressSanitizer keeps freed memory in a quarantine of up to 256 MiB, which would make
// the resident size climb for the whole run; a small one keeps it a measure of the game.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4:thread_local_quarantine_size_kb=256"; }
#endif

namespace panyon {
namespace {

using testing::HeadlessGame;

#ifdef PANYON_UNDER_ASAN
constexpr std::int64_t kDefaultSoakSteps = 100'000;
#else
constexpr std::int64_t kDefaultSoakSteps = 1'000'000;
#endif

std::int64_t soakSteps()
{
    if (const char* value = std::getenv("PANYON_SOAK_STEPS")) return std::max<std::int64_t>(std::atoll(value), 1000);
    return kDefaultSoakSteps;
}

// The process's resident size, from /proc/self/statm.
std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Bytes the program holds on the heap. Under AddressSanitizer, whose allocator keeps freed
// memory in quarantine for a while, from the sanitizer's own count.
std::size_t heapBytes()
{
#ifdef PANYON_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

constexpr std::uint64_t kSignedWrap = 0x80000000ull;
constexpr std::uint64_t kWrap = 0x100000000ull;
constexpr float kShipY = 5200;

// Plays for as long as it is asked: fires from under the lowest enemy above the ship, and
// continues after every crash. So that the run never ends, it stops firing in the boss
// phase of rank 10 and steers into the boss instead, until it crashes and continues.
class SoakPlayer {
public:
    SoakPlayer(HeadlessGame& game, std::uint64_t startClock) : game_(game), clock_(startClock) {}

    struct Counts {
        std::int64_t battleSteps = 0;
        std::int64_t otherSteps = 0;  // game-over and stage-clear animation steps
        std::int64_t crashes = 0;
        std::int64_t stageClears = 0;
        std::int64_t stepsBeforeSignedWrap = 0;
        std::int64_t stepsBeforeWrap = 0;  // from the signed wrap to the unsigned one
        std::int64_t stepsAfterWrap = 0;
        std::int32_t highestRank = 0;
        std::int32_t highestLevel = 0;
        // The least and most time between two gated steps, by the clock (not counting the
        // step after the long pause).
        std::uint32_t leastGap = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t mostGap = 0;
    };

    const Counts& counts() const { return counts_; }
    std::uint64_t clock() const { return clock_; }
    // Why play stopped short, when it did.
    const std::string& failure() const { return failure_; }

    // Plays until `steps` more battle steps have run. False if the game stalled or ended.
    bool play(std::int64_t steps)
    {
        const std::int64_t goal = counts_.battleSteps + steps;
        while (counts_.battleSteps < goal) {
            if (game_.toolkit.ended()) return stop("the program ended");
            if (game_.program.form5.isOpen()) return stop("the ending window opened");
            // The stage clear hands over after 51 steps and a game over is continued after one.
            if (++gatedStepsOutsideBattle_ > 200) return stop("200 gated steps without a battle step");
            if (game_.program.form2.isOpen()) {
                ++counts_.crashes;
                if (!waitForStep()) return false;  // one step of the fall, then continue
                game_.click(game_.program.form2.Command2);
                continue;
            }
            if (game_.program.form4.isOpen()) {
                if (!waitForStep()) return false;
                if (!game_.program.form4.isOpen()) ++counts_.stageClears;
                continue;
            }
            steer();
            const std::int32_t ticks = game_.program.form1.tickCount;
            if (!waitForStep()) return false;
            if (game_.program.form1.tickCount != ticks) {
                countBattleStep();
                gatedStepsOutsideBattle_ = 0;
            }
        }
        return true;
    }

    // Pauses the battle (playing on until a battle runs), moves the clock on by `ms` with
    // nothing running, and resumes.
    bool idle(std::uint64_t ms)
    {
        for (int i = 0; i < 10000 && !game_.program.form1.isOpen(); ++i) {
            if (!play(1)) return false;
        }
        Form1& b = game_.program.form1;
        if (!b.isOpen()) return stop("no battle to pause");
        game_.release(b, kLeftButton, 100, kShipY);
        game_.press(b, kRightButton, 100, kShipY);
        game_.release(b, kRightButton, 100, kShipY);
        if (b.running() || game_.backend.activeTimers() != 0) return stop("the pause left a timer running");
        game_.backend.advance(ms);
        clock_ += ms;
        afterPause_ = true;
        game_.click(b.Command1);
        return b.running() || stop("the battle did not resume");
    }

private:
    void steer()
    {
        Form1& b = game_.program.form1;
        Module1& m = game_.m;
        const bool boss = b.Timer2->interval() > 0;
        float aim = b.ANT->left() + b.ANT->width() / 2;
        if (boss && m.rank >= 10) {
            const PictureBox* target = b.TEKI(8);
            const float x = target->left() + target->width() / 2, y = target->top() + target->height() / 2;
            if (m.firing == 1) game_.release(b, kLeftButton, x, y);
            game_.move(b, x, y);
            return;
        }
        float lowest = -std::numeric_limits<float>::infinity();
        for (int i = 0; i <= (boss ? 8 : 7); ++i) {
            const PictureBox* enemy = b.TEKI(i);
            const float centre = enemy->left() + enemy->width() / 2;
            if (enemy->top() + enemy->height() < kShipY - 400 && enemy->top() > -1000 && centre > 0 &&
                centre < 5655 && enemy->top() > lowest) {
                lowest = enemy->top();
                aim = centre;
            }
        }
        aim = std::clamp(aim, 15.0f, 5640.0f);
        game_.move(b, aim, kShipY, m.firing == 1 ? kLeftButton : 0);
        if (m.firing != 1) game_.press(b, kLeftButton, aim, kShipY);
    }

    // Records why play stopped, with the open windows and the step reached; false.
    bool stop(const std::string& why)
    {
        std::ostringstream out;
        out << why << " at battle step " << counts_.battleSteps << ", clock " << clock_ << "; open windows:";
        for (const std::string& caption : game_.openCaptions()) out << " 「" << caption << "」";
        failure_ = out.str();
        return false;
    }

    // Delivers timer events until a gated step has run; false if none comes within 200 ms
    // of the clock (the game stalled) or nothing is left to run.
    bool waitForStep()
    {
        const std::int32_t last = game_.m.lastTick;
        std::uint64_t waited = 0;
        while (game_.m.lastTick == last) {
            const std::uint32_t before = game_.backend.clock();
            if (!game_.backend.advanceToNextTimer()) return stop("no timer runs");
            const std::uint32_t moved = game_.backend.clock() - before;
            waited += moved;
            clock_ += moved;
            if (waited > 200) return stop("no gated step in 200 ms of the clock");
        }
        if (!game_.program.form1.isOpen()) ++counts_.otherSteps;
        if (!afterPause_) {
            const std::uint32_t gap = static_cast<std::uint32_t>(game_.m.lastTick) - static_cast<std::uint32_t>(last);
            counts_.leastGap = std::min(counts_.leastGap, gap);
            counts_.mostGap = std::max(counts_.mostGap, gap);
        }
        afterPause_ = false;
        return true;
    }

    void countBattleStep()
    {
        ++counts_.battleSteps;
        (clock_ < kSignedWrap ? counts_.stepsBeforeSignedWrap
         : clock_ < kWrap     ? counts_.stepsBeforeWrap
                              : counts_.stepsAfterWrap)++;
        counts_.highestRank = std::max(counts_.highestRank, game_.m.rank);
        counts_.highestLevel = std::max(counts_.highestLevel, game_.m.level);
    }

    HeadlessGame& game_;
    std::uint64_t clock_;
    bool afterPause_ = true;  // the first step has no step before it
    int gatedStepsOutsideBattle_ = 0;
    Counts counts_;
    std::string failure_;
};

bool noRunTimeError(const HeadlessGame& game)
{
    return std::none_of(game.backend.messageBoxes().begin(), game.backend.messageBoxes().end(),
                        [](const HeadlessBackend::MessageBox& box) { return box.text.starts_with("実行時エラー"); });
}

TEST(Soak, AMillionBattleStepsOverBothClockWrapsWithFlatMemory)
{
    const std::int64_t steps = soakSteps();
    const std::int64_t half = steps / 2;
    const std::uint64_t lead = static_cast<std::uint64_t>(steps / 4) * 51;  // about a quarter of the run's clock
    const std::uint64_t start = kSignedWrap - lead;
    const auto began = std::chrono::steady_clock::now();

    HeadlessGame game(static_cast<std::uint32_t>(start));
    game.startBattle();
    SoakPlayer player(game, start);

    // Memory is sampled twenty times a run, while a battle runs; the first samples are the
    // warm-up.
    struct Sample {
        std::int64_t step;
        std::size_t resident;
        std::size_t heap;
    };
    std::vector<Sample> samples;
    const std::int64_t interval = std::max<std::int64_t>(steps / 20, 1);
    const auto playSampling = [&](std::int64_t count) {
        for (std::int64_t done = 0; done < count;) {
            const std::int64_t chunk = std::min(interval, count - done);
            if (!player.play(chunk)) return false;
            done += chunk;
            while (!game.program.form1.isOpen()) {
                if (!player.play(1)) return false;
            }
            samples.push_back({player.counts().battleSteps, residentBytes(), heapBytes()});
        }
        return true;
    };

    // Over the signed wrap, then a long pause to a quarter of a run before the unsigned wrap,
    // then over it.
    ASSERT_TRUE(playSampling(half)) << player.failure();
    ASSERT_LT(player.clock(), kWrap - lead);
    ASSERT_TRUE(player.idle(kWrap - lead - player.clock())) << player.failure();
    ASSERT_TRUE(playSampling(steps - half)) << player.failure();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    const SoakPlayer::Counts& c = player.counts();
    std::ostringstream report;
    report << c.battleSteps << " battle steps and " << c.otherSteps << " other steps in " << seconds << " s; "
           << c.stepsBeforeSignedWrap << " before the signed wrap, " << c.stepsBeforeWrap << " between the wraps, "
           << c.stepsAfterWrap << " after the unsigned wrap; " << c.crashes << " crashes, " << c.stageClears
           << " stage clears, rank " << c.highestRank << ", level " << c.highestLevel << "; " << c.leastGap
           << " to " << c.mostGap << " ms between gated steps\nmemory (step: resident KiB, heap KiB):";
    for (const Sample& s : samples) report << " " << s.step << ": " << s.resident / 1024 << ", " << s.heap / 1024 << ";";
    std::cout << report.str() << "\n";
    RecordProperty("soak", report.str());

    EXPECT_TRUE(noRunTimeError(game));
    EXPECT_FALSE(game.toolkit.ended());
    EXPECT_EQ(game.toolkit.detachedTouches(), 0u);
    EXPECT_GE(c.battleSteps, steps);
    // Play went on across both wraps.
    EXPECT_GT(c.stepsBeforeSignedWrap, 1000);
    EXPECT_GT(c.stepsBeforeWrap, 1000);
    EXPECT_GT(c.stepsAfterWrap, 1000);
    // ... at the gate's pace all the way: never two steps within 50 ms, never a wait.
    EXPECT_GE(c.leastGap, 51u);
    EXPECT_LE(c.mostGap, 60u);
    // The game progressed: enemies fell, ranks were cleared, crashes were continued.
    EXPECT_GE(c.highestRank, 2);
    EXPECT_GT(c.crashes, 0);

    // Flat memory after the warm-up (the first quarter of the samples).
    ASSERT_GE(samples.size(), 8u);
    const std::size_t warm = samples.size() / 4;
    std::size_t residentMax = 0, heapMax = 0;
    for (std::size_t i = warm; i < samples.size(); ++i) {
        residentMax = std::max(residentMax, samples[i].resident);
        heapMax = std::max(heapMax, samples[i].heap);
    }
    EXPECT_LE(residentMax, samples[warm].resident + 1024 * 1024) << "the resident size grew by more than 1 MiB";
    EXPECT_LE(heapMax, samples[warm].heap + 64 * 1024) << "the heap grew by more than 64 KiB";
}

// The counters the steps count without bound stop at their limits instead of overflowing,
// and the rules that test them go on working there.
using CounterLimits = testing::BattleFixture;

TEST_F(CounterLimits, StepsWithTheCountersAtTheirLimitsRunWithoutError)
{
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    game.steps(3);
    clearField();
    b.idleTicks = kMin + 2;
    b.hurtTicks = kMin + 2;
    b.tickCount = kMax - 2;
    b.ANT->setPicture(b.HYO(3)->picture());

    game.steps(10);
    ASSERT_TRUE(b.isOpen());
    EXPECT_TRUE(noRunTimeError(game));
    EXPECT_EQ(b.idleTicks, kMin);
    EXPECT_EQ(b.hurtTicks, kMin);
    EXPECT_EQ(b.tickCount, kMax);
    // At the floor the ship is still idle and unhurt: the idle picture comes back.
    EXPECT_EQ(b.ANT->picture()->resource, "picHeroineFront");

    // A move right of the ship still gives the lean picture (the ship is not hurt).
    const float centre = b.ANT->left() + b.ANT->width() / 2;
    game.move(b, centre + 300, b.ANT->top() + 300);
    EXPECT_EQ(b.ANT->picture()->resource, "picHeroineRight");

    // A key still launches a shot with the step count at its top.
    const int beeps = game.backend.beeps();
    game.key(b, 65);
    EXPECT_EQ(game.backend.beeps(), beeps + 1);

    // And an enemy on the ship still hurts it: the count-down at its floor allows a hit.
    b.idleTicks = kMin;
    b.hurtTicks = kMin;
    const std::int32_t hp = m.trueHp;
    const PictureBox* ship = b.ANT;
    b.TEKI(0)->move(ship->left() - 100, ship->top() - 100 - 83);
    game.steps(1);
    EXPECT_EQ(b.hurtTicks, 50);
    EXPECT_LT(m.trueHp, hp);
    EXPECT_TRUE(noRunTimeError(game));
}

TEST(OpenAndClose, TheHelpAndBattleWindowsTenThousandTimesLeaveNothingBehind)
{
    HeadlessGame game;
    game.startBattle();
    game.steps(3);
    Form1& battle = game.program.form1;
    Form6& help = game.program.form6;
    Toolkit& toolkit = game.toolkit;

    std::size_t heapAfterWarmUp = 0;
    for (int i = 0; i < 10000; ++i) {
        if (i == 100) heapAfterWarmUp = heapBytes();
        // Help from the battle's button, closed by its own button or its close box.
        game.click(battle.Command2);
        ASSERT_TRUE(help.isOpen());
        if (i % 2 == 0) {
            game.click(help.Command1);
        } else {
            toolkit.input(help, Input::closeRequest());
        }
        ASSERT_FALSE(help.isOpen());
        // The battle closed by its close box while help is open, so the program goes on, and
        // shown again as a continue shows it; then help goes.
        game.click(battle.Command2);
        toolkit.input(battle, Input::closeRequest());
        ASSERT_FALSE(battle.isOpen());
        toolkit.dispatch([&] { toolkit.show(battle); });
        ASSERT_TRUE(battle.isOpen());
        toolkit.input(help, Input::closeRequest());
        if (i % 1000 == 0) game.steps(1);
    }
    EXPECT_TRUE(noRunTimeError(game));
    EXPECT_FALSE(toolkit.ended());
    EXPECT_EQ(toolkit.detachedTouches(), 0u);
    ASSERT_EQ(toolkit.openWindows().size(), 1u);
    EXPECT_EQ(toolkit.openWindows().front(), &battle);
    // Under LeakSanitizer a leak fails the program at exit; here the heap must not have grown.
    EXPECT_LE(heapBytes(), heapAfterWarmUp + 16 * 1024);
}

}  // namespace
}  // namespace panyon
