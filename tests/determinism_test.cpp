// Determinism: the same clock at start-up and the same stream of events give the same game,
// step for step. The whole state (the game record, the battle variables, every control of
// every open window) is hashed after every gated step and the sequences are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/event_stream.h"

namespace panyon {
namespace {

using fuzz::ClockStart;
using fuzz::FormId;
using fuzz::Session;
using fuzz::StreamWriter;

// FNV-1a, 64 bits.
class StateHash {
public:
    StateHash& bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= p[i];
            value_ *= 0x100000001b3ull;
        }
        return *this;
    }
    template <std::integral T>
    StateHash& operator<<(T v)
    {
        const auto wide = static_cast<std::int64_t>(v);
        return bytes(&wide, sizeof wide);
    }
    StateHash& operator<<(float v) { return *this << std::bit_cast<std::uint32_t>(v); }
    StateHash& operator<<(std::string_view s) { return (*this << static_cast<std::int64_t>(s.size())).bytes(s.data(), s.size()); }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

std::uint64_t hashState(Session& session)
{
    StateHash h;
    const Module1& m = session.program.module1;
    h << m.shownHp << m.trueHp << m.maxHp << m.exp << m.expNext << m.level << m.expPending << m.rank << m.bossPic
      << std::string_view(m.crlf) << m.totalPoint << m.firing << m.lastTick;

    const Form1& b = session.program.form1;
    h << b.idleTicks << b.shotSpeed << b.tickCount << b.hurtTicks << b.blink << b.damage << b.damRise
      << b.enemiesLeft << b.bossHp << b.bossDx << b.bossDy << b.shotMax;
    h << session.program.form4.clearTicks;

    for (const Window* window : session.toolkit.openWindows()) {
        h << std::string_view(window->design().caption) << std::string_view(window->caption());
        const Control* focused = window->focused();
        h << std::string_view(focused != nullptr ? focused->name() : "") << (focused != nullptr ? focused->index() : -2);
        for (const auto& control : window->controls()) {
            h << std::string_view(control->name()) << control->index() << control->left() << control->top()
              << control->width() << control->height() << control->visible();
            if (const auto* picture = dynamic_cast<const PictureBox*>(control.get())) {
                h << std::string_view(picture->picture() ? picture->picture()->resource : "(none)");
            } else if (const auto* label = dynamic_cast<const Label*>(control.get())) {
                h << std::string_view(label->caption());
            } else if (const auto* frame = dynamic_cast<const Frame*>(control.get())) {
                h << std::string_view(frame->caption());
            } else if (const auto* bar = dynamic_cast<const ProgressBar*>(control.get())) {
                h << bar->max() << bar->value();
            } else if (const auto* timer = dynamic_cast<const Timer*>(control.get())) {
                h << timer->enabled() << timer->interval();
            }
        }
    }
    h << session.backend.beeps() << session.backend.clock();
    return h.value();
}

// Buttons by their number in design order.
constexpr int kTitleStart = 1;
constexpr int kBattleResume = 1, kBattleHelp = 2;
constexpr int kGameOverContinue = 0;
constexpr int kHelpClose = 0;

// Writes a stream while it runs, hashing the state after every gated step: six thousand
// steps of a game from the title window on, with pauses, panel moves, keys, help and
// continues mixed in.
struct RecordedGame {
    std::vector<std::uint8_t> stream;
    std::vector<std::uint64_t> hashes;
    fuzz::SessionStats stats;
};

RecordedGame recordGame(std::uint32_t clock)
{
    StreamWriter writer(ClockStart::Raw, clock);
    Session session(writer.startClock());
    RecordedGame game;
    session.onGatedStep = [&](Session& s) { game.hashes.push_back(hashState(s)); };
    writer.attach(session);

    writer.click(FormId::Title, kTitleStart, true);
    // Each round plays 32 steps, so a game that steps at all has its 6000 long before the
    // round limit, which only stops one that has stalled.
    for (int round = 0; game.hashes.size() < 6000 && !session.toolkit.ended() && round < 20000; ++round) {
        if (session.program.form5.isOpen()) break;
        if (session.program.form2.isOpen()) {
            writer.advanceSteps(5);
            writer.click(FormId::GameOver, kGameOverContinue, true);
            continue;
        }
        const Form1& battle = session.program.form1;
        if (battle.isOpen() && round % 5 == 4) {
            // Let go of the fire button, pause on the ship, move the panel, try keys, resume.
            const PictureBox* ship = battle.ANT;
            const float x = ship->left() + ship->width() / 2, y = ship->top() + ship->height() / 2;
            writer.release(FormId::Battle, kLeftButton, x, y);
            writer.press(FormId::Battle, kRightButton, x, y);
            writer.release(FormId::Battle, kRightButton, x, y);
            writer.press(FormId::Battle, kRightButton, static_cast<float>(round * 37 % 5600), 700);
            writer.release(FormId::Battle, kRightButton, 0, 0);
            writer.key(FormId::Battle, 65);
            writer.advanceSteps(3);
            writer.click(FormId::Battle, kBattleResume);
            writer.key(FormId::Battle, static_cast<std::int16_t>(round));
        }
        if (battle.isOpen() && round % 7 == 3) writer.click(FormId::Battle, kBattleHelp);
        if (session.program.form6.isOpen() && round % 7 == 5) writer.click(FormId::Help, kHelpClose, true);
        writer.play(32);
    }
    game.stream = writer.bytes();
    game.stats = session.stats();
    return game;
}

std::vector<std::uint64_t> replayHashes(const std::vector<std::uint8_t>& stream)
{
    std::vector<std::uint64_t> hashes;
    fuzz::runStream(stream, [&](Session& s) { hashes.push_back(hashState(s)); });
    return hashes;
}

// The first step at which two sequences part, or -1 when they are the same.
long firstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return static_cast<long>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<long>(common);
}

TEST(Determinism, TheSameClockAndStreamGiveTheSameStateAfterEveryStep)
{
    const RecordedGame game = recordGame(123456);
    std::cout << game.stats.summary() << "; " << game.stream.size() << " bytes\n";
    // The stream plays a real game: thousands of steps through every kind of window.
    ASSERT_GT(game.hashes.size(), 3000u) << game.stats.summary();
    EXPECT_TRUE(game.stats.bossPhase && game.stats.stageClear && game.stats.paused && game.stats.help)
        << game.stats.summary();
    EXPECT_GE(game.stats.highestRank, 2) << game.stats.summary();

    const std::vector<std::uint64_t> first = replayHashes(game.stream);
    const std::vector<std::uint64_t> second = replayHashes(game.stream);
    EXPECT_EQ(firstDifference(first, second), -1) << "two replays part at this step";
    EXPECT_EQ(firstDifference(game.hashes, first), -1) << "the replay parts from the recorded run at this step";
}

TEST(Determinism, AnotherClockAtStartUpGivesAnotherGame)
{
    const RecordedGame game = recordGame(123456);
    std::vector<std::uint8_t> shifted = game.stream;
    // The start clock is the stream's bytes 1 to 4, lowest first: start 7 ms later.
    const std::uint32_t clock = 123456 + 7;
    for (int i = 0; i < 4; ++i) shifted[1 + i] = static_cast<std::uint8_t>(clock >> (8 * i));
    const std::vector<std::uint64_t> original = replayHashes(game.stream);
    const std::vector<std::uint64_t> later = replayHashes(shifted);
    EXPECT_NE(firstDifference(original, later), -1);
}

TEST(Determinism, OneExtraRandomDrawMidwayIsSeenFromThereOn)
{
    // Same clock, same stream; one run draws the generator once more at its 200th step.
    // The hashes agree up to that step and part soon after, as the enemies re-enter
    // elsewhere: the hash follows the game, not only the clock.
    const RecordedGame game = recordGame(98765);
    const std::vector<std::uint64_t> plain = replayHashes(game.stream);
    std::vector<std::uint64_t> disturbed;
    fuzz::runStream(game.stream, [&](Session& s) {
        if (disturbed.size() == 200) s.toolkit.rnd();
        disturbed.push_back(hashState(s));
    });
    const long parted = firstDifference(plain, disturbed);
    EXPECT_GE(parted, 200);
    EXPECT_LT(parted, 400);
}

TEST(Determinism, TheHashSeesTheRecordTheBattleVariablesAndTheControls)
{
    StreamWriter writer(ClockStart::Raw, 5000);
    Session session(writer.startClock());
    writer.attach(session);
    writer.click(FormId::Title, kTitleStart, true);
    writer.play(20);
    ASSERT_TRUE(session.program.form1.isOpen());
    const std::uint64_t base = hashState(session);
    Form1& battle = session.program.form1;

    const auto changes = [&](auto&& change, auto&& undo) {
        change();
        const std::uint64_t changed = hashState(session);
        undo();
        return changed != base && hashState(session) == base;
    };
    Module1& m = session.program.module1;
    EXPECT_TRUE(changes([&] { ++m.totalPoint; }, [&] { --m.totalPoint; })) << "a field of the game record";
    EXPECT_TRUE(changes([&] { ++m.expPending; }, [&] { --m.expPending; })) << "a field of the game record";
    EXPECT_TRUE(changes([&] { ++battle.damRise; }, [&] { --battle.damRise; })) << "a battle variable";
    EXPECT_TRUE(changes([&] { ++battle.enemiesLeft; }, [&] { --battle.enemiesLeft; })) << "a battle variable";
    const float left = battle.TEKI(5)->left();
    EXPECT_TRUE(changes([&] { battle.TEKI(5)->setLeft(std::nextafter(left, 1e9f)); },
                        [&] { battle.TEKI(5)->setLeft(left); }))
        << "an enemy's place, by the smallest step a float takes";
    const float top = battle.tama(13)->top();
    EXPECT_TRUE(changes([&] { battle.tama(13)->setTop(top + 1); }, [&] { battle.tama(13)->setTop(top); }))
        << "a shot's place";
    const Picture picture = battle.ANT->picture();
    EXPECT_TRUE(changes([&] { battle.ANT->setPicture(battle.HYO(4)->picture()); },
                        [&] { battle.ANT->setPicture(picture); }))
        << "the ship's picture";
}

}  // namespace
}  // namespace panyon
