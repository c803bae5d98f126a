// Writes the fuzzer's seed streams and the kept streams that ctest replays. Each stream is
// written while it runs on a live program, so it can react to the game as a player does:
// continue after a crash, wait for the stage clear, leave at the ending.
//
//   panyon-fuzz-seeds SEED_DIRECTORY KEPT_DIRECTORY
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fuzz/event_stream.h"

namespace {

using namespace panyon;
using namespace panyon::fuzz;

// Buttons by their number in design order.
constexpr int kTitleQuit = 0, kTitleStart = 1;
constexpr int kBattleQuit = 0, kBattleResume = 1, kBattleHelp = 2;
constexpr int kGameOverContinue = 0, kGameOverQuit = 1;
constexpr int kHelpClose = 0;
constexpr int kEndingButton = 0;

struct Recorder {
    StreamWriter writer;
    Session session;
    Recorder(ClockStart start, std::uint32_t value) : writer(start, value), session(writer.startClock())
    {
        writer.attach(session);
    }
    Recorder() : Recorder(ClockStart::Raw, 100000) {}

    Form1& battle() { return session.program.form1; }
    bool open(FormId id) { return session.form(id).isOpen(); }
    bool over() { return session.toolkit.ended(); }

    void start() { writer.click(FormId::Title, kTitleStart, true); }
    // Plays until the condition holds or the steps are spent.
    void playUntil(const std::function<bool()>& done, int steps)
    {
        for (int played = 0; played < steps && !done() && !over(); played += 16) writer.play(16);
    }
    // The right button on the field where the ship is: the battle pauses. The left button
    // is let go first, so that the panel's buttons can be pressed afterwards.
    void pauseOnShip()
    {
        const PictureBox* ship = battle().ANT;
        writer.release(FormId::Battle, kLeftButton, ship->left(), ship->top());
        const float x = ship->left() + ship->width() / 2, y = ship->top() + ship->height() / 2;
        writer.press(FormId::Battle, kRightButton, x, y);
        writer.release(FormId::Battle, kRightButton, x, y);
    }
    // Sits the ship on an enemy until the battle ends in a crash.
    void crash()
    {
        writer.release(FormId::Battle, kLeftButton, 2800, 5200);
        for (int step = 0; step < 20000 && battle().isOpen(); ++step) {
            const PictureBox* enemy = battle().TEKI(step / 50 % 8);
            writer.move(FormId::Battle, 0, enemy->left() + enemy->width() / 2, enemy->top() + enemy->height() / 2);
            writer.advanceSteps(1);
        }
    }
    // Takes a fatal hit, then holds the left button and drags the ship as far up as a
    // pointer reaches while the shown HP drains: the crash slides it all the way down.
    void crashFromFarUp()
    {
        writer.release(FormId::Battle, kLeftButton, 2800, 5200);
        Module1& m = session.program.module1;
        for (int step = 0; step < 20000 && battle().isOpen() && m.trueHp > 0; ++step) {
            const PictureBox* enemy = battle().TEKI(step / 50 % 8);
            writer.move(FormId::Battle, 0, enemy->left() + enemy->width() / 2, enemy->top() + enemy->height() / 2);
            writer.advanceSteps(1);
        }
        writer.press(FormId::Battle, kLeftButton, 2800, 5200);
        writer.move(FormId::Battle, kLeftButton, 2800, kPointerReachMinTwips);
        writer.advanceSteps(200);
    }
};

void save(const std::filesystem::path& directory, const std::string& name, const Recorder& recorder)
{
    std::filesystem::create_directories(directory);
    const std::filesystem::path path = directory / (name + ".stream");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto& bytes = recorder.writer.bytes();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu bytes; %s\n", path.string().c_str(), bytes.size(),
                const_cast<Recorder&>(recorder).session.stats().summary().c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED_DIRECTORY KEPT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path seeds = argv[1];
    const std::filesystem::path kept = argv[2];

    {
        Recorder r;
        r.writer.click(FormId::Title, kTitleQuit, true);
        save(seeds, "title_quit", r);
    }
    {
        Recorder r;
        r.start();
        r.writer.play(200);
        save(seeds, "first_battle", r);
    }
    {
        Recorder r;
        r.start();
        r.writer.play(30);
        r.pauseOnShip();
        r.writer.press(FormId::Battle, kRightButton, 100, 100);  // the field is hidden: the window takes it
        r.writer.release(FormId::Battle, kRightButton, 100, 100);
        r.writer.press(FormId::Battle, kRightButton, 5000, 5500);
        r.writer.release(FormId::Battle, kRightButton, 5000, 5500);
        r.writer.press(FormId::Battle, kLeftButton, 4000, 300);
        r.writer.release(FormId::Battle, kLeftButton, 4000, 300);
        r.writer.advanceSteps(20);
        r.writer.key(FormId::Battle, 65);
        r.writer.click(FormId::Battle, kBattleResume, true);
        r.writer.key(FormId::Battle, 65);
        r.writer.key(FormId::Battle, 66);
        r.writer.press(FormId::Battle, kRightButton, 5680, 3000);  // the strip at the right edge
        r.writer.release(FormId::Battle, kRightButton, 5680, 3000);
        r.writer.click(FormId::Battle, kBattleResume);
        r.writer.play(30);
        save(seeds, "pause_and_panel", r);
    }
    {
        Recorder r;
        r.start();
        r.writer.play(5);
        r.writer.click(FormId::Battle, kBattleHelp, true);
        r.writer.play(10);
        r.writer.close(FormId::Help);
        r.writer.click(FormId::Battle, kBattleHelp);
        r.writer.click(FormId::Help, kHelpClose, true);
        r.writer.click(FormId::Battle, kBattleHelp);
        r.writer.close(FormId::Battle);
        r.writer.advanceSteps(10);
        r.writer.click(FormId::Help, kHelpClose);
        save(seeds, "help_and_close", r);
    }
    {
        Recorder r;
        r.start();
        r.writer.play(5);
        for (const std::int16_t code : {0, 9, 13, 27, 32, 65, 90, 97, 112, 255, 256, -1, 32767, -32768}) {
            r.writer.key(FormId::Battle, code);
            r.writer.advanceSteps(1);
        }
        r.writer.key(FormId::Battle, 9, 1);
        r.pauseOnShip();
        r.writer.key(FormId::Battle, 9);
        r.writer.key(FormId::Battle, 13);
        save(seeds, "keys", r);
    }
    {
        Recorder r;
        r.start();
        r.writer.play(5);
        r.writer.press(FormId::Battle, kLeftButton, 2800, 5000);
        r.writer.move(FormId::Battle, kLeftButton, kPointerReachMinTwips, kPointerReachMinTwips);
        r.writer.advanceSteps(3);
        r.writer.move(FormId::Battle, kLeftButton, kPointerReachMaxTwips, kPointerReachMaxTwips);
        r.writer.advanceSteps(3);
        r.writer.release(FormId::Battle, kLeftButton, kPointerReachMaxTwips, kPointerReachMaxTwips);
        r.writer.press(FormId::Battle, kRightButton, kPointerReachMaxTwips, kPointerReachMinTwips);
        r.writer.release(FormId::Battle, kRightButton, kPointerReachMaxTwips, kPointerReachMinTwips);
        r.writer.press(FormId::Battle, kRightButton, -100000.5f, 77777.25f);
        r.writer.click(FormId::Battle, kBattleResume);
        r.writer.play(20);
        save(seeds, "far_pointer", r);
    }
    {
        Recorder r;
        r.start();
        r.writer.play(5);
        r.pauseOnShip();
        r.writer.click(FormId::Battle, kBattleQuit, true);
        save(seeds, "battle_quit", r);
    }
    {
        Recorder r;
        r.start();
        r.writer.play(20);
        r.crash();
        r.writer.advanceSteps(30);
        r.writer.click(FormId::GameOver, kGameOverContinue, true);
        r.writer.play(30);
        r.crash();
        r.writer.click(FormId::GameOver, kGameOverQuit, true);
        save(seeds, "crash_continue_quit", r);
    }
    {
        Recorder r;
        r.start();
        r.writer.play(20);
        r.crashFromFarUp();
        r.writer.click(FormId::GameOver, kGameOverContinue, true);
        r.writer.play(20);
        save(seeds, "crash_from_far_up", r);
    }
    {
        Recorder r;
        r.start();
        r.playUntil([&] { return r.battle().isOpen() && r.battle().Timer2->interval() > 0; }, 5000);
        r.writer.play(40);
        save(seeds, "boss_phase", r);
    }
    {
        Recorder r(ClockStart::BeforeSigned, 2000);
        r.start();
        r.writer.play(100);
        save(seeds, "signed_clock_wrap", r);
    }
    {
        Recorder r(ClockStart::BeforeWrap, 2000);
        r.start();
        r.writer.play(100);
        save(seeds, "clock_wrap", r);
    }
    {
        Recorder r;
        r.start();
        r.writer.play(10);
        r.pauseOnShip();
        r.writer.advanceDays(30);
        r.writer.advanceDays(30);
        r.writer.click(FormId::Battle, kBattleResume, true);
        r.writer.play(20);
        save(seeds, "long_pause", r);
    }

    {
        // Timer events at the tick gate's edge, 49 to 52 ms after the last step, in the battle
        // and in the game-over window.
        Recorder r;
        r.start();
        r.writer.play(10);
        for (int round = 0; round < 8; ++round) r.writer.gateEdge(49 + round % 4);
        r.crash();
        for (int round = 0; round < 8; ++round) r.writer.gateEdge(49 + round % 4);
        r.writer.click(FormId::GameOver, kGameOverContinue, true);
        r.writer.play(10);
        save(seeds, "gate_edges", r);
    }

    // Kept streams, replayed by ctest.
    {
        // A whole game: every rank, every stage clear, crashes and continues, the ending.
        Recorder r;
        r.start();
        for (int round = 0; round < 20000 && !r.over(); ++round) {
            if (r.open(FormId::Ending)) {
                r.writer.click(FormId::Ending, kEndingButton, true);
            } else if (r.open(FormId::GameOver)) {
                r.writer.click(FormId::GameOver, kGameOverContinue, true);
            } else {
                r.writer.play(64);
            }
        }
        save(kept, "whole_game", r);
    }
    {
        // Both clock wraps in one battle: play over the signed one, wait paused for most of
        // the clock's range, play over the unsigned one.
        Recorder r(ClockStart::BeforeSigned, 3000);
        r.start();
        r.writer.play(120);
        r.pauseOnShip();
        r.writer.advanceMs(0x80000000u - 20000);
        r.writer.click(FormId::Battle, kBattleResume, true);
        r.writer.play(200);
        r.writer.play(200);
        save(kept, "both_clock_wraps", r);
    }
    return 0;
}
