// panyon-record-session: records a headless session as the desktop program records one,
// and prints the replay on standard output, for the tests and the benchmarks that need a
// long or a whole-rank recording.
//
//   panyon-record-session --until-rank N   the scripted player's game, up to the check that
//                                           finds rank N (the whole of rank N-1 and its clear)
//   panyon-record-session --minutes M      M minutes of the clock of a player that sweeps
//                                           the pointer at a display's rate, fire held, and
//                                           goes on after each game over
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "../headless_game.h"
#include "../scripted_player.h"
#include "tools/replay/recorder.h"

namespace {

using panyon::testing::HeadlessGame;

int usage()
{
    std::cerr << "usage: panyon-record-session (--until-rank N | --minutes M)\n";
    return 2;
}

// The lines up to and with the first that starts with `last`, or all of them.
std::string upTo(const std::string& script, const std::string& last)
{
    std::size_t at = 0;
    while (at < script.size()) {
        const std::size_t end = script.find('\n', at);
        if (script.compare(at, last.size(), last) == 0) return script.substr(0, end + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return script;
}

void sweepFor(HeadlessGame& game, std::uint64_t ms)
{
    std::mt19937 random(20250601);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    panyon::Program& p = game.program;
    float x = 2800;
    std::int16_t held = 0;
    int pausedFrames = 0;
    const std::uint64_t end = game.backend.now64() + ms;
    while (game.backend.now64() < end && !game.toolkit.ended()) {
        game.backend.advance(16);  // one display frame
        if (p.form3.isOpen()) {
            game.click(p.form3.Command1(0));
        } else if (p.form2.isOpen()) {
            game.click(p.form2.Command2);
        } else if (p.form5.isOpen()) {
            break;
        } else if (p.form1.isOpen()) {
            // Paused: a while later the panel's resume button.
            if (pausedFrames > 0) {
                if (--pausedFrames == 0) game.click(p.form1.Command1);
                continue;
            }
            x = std::clamp(x + static_cast<float>(between(-240, 240)), 0.0f, 5600.0f);
            const float y = static_cast<float>(between(4800, 5600));
            if (between(0, 200) == 0) {
                if (held != 0) game.release(p.form1, panyon::kLeftButton, x, y);
                held = 0;
                game.press(p.form1, panyon::kRightButton, x, y);
                game.release(p.form1, panyon::kRightButton, x, y);
                pausedFrames = 30;
            } else if (between(0, 30) == 0) {
                if (held == 0) game.press(p.form1, panyon::kLeftButton, x, y);
                else game.release(p.form1, panyon::kLeftButton, x, y);
                held = held == 0 ? panyon::kLeftButton : 0;
            } else {
                game.move(p.form1, x, y, held);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return usage();
    const std::string_view option = argv[1];
    const long value = std::strtol(argv[2], nullptr, 10);
    if (value <= 0 || (option != "--until-rank" && option != "--minutes")) return usage();
    std::string script;
    std::unique_ptr<panyon::replay::Recorder> recorder;
    HeadlessGame game(100000, [&](panyon::Program& program) {
        recorder = std::make_unique<panyon::replay::Recorder>(
            program,
            [&](std::string_view lines) {
                script.append(lines);
                return true;
            },
            "a headless session");
    });
    if (option == "--until-rank") {
        panyon::testing::playWholeGame(game, 400000);
        recorder.reset();
        script = upTo(script, "check module1.rank " + std::to_string(value));
    } else {
        sweepFor(game, static_cast<std::uint64_t>(value) * 60000);
        recorder.reset();
    }
    std::fwrite(script.data(), 1, script.size(), stdout);
    return 0;
}
