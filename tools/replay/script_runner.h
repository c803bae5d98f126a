// Runs the lines of a replay on the whole program, whichever backend it runs on: the replay
// tool's headless one, the desktop's windows or the page's. Moving the clock is the
// caller's part, as each backend keeps its clock its own way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "tools/replay/script.h"

namespace panyon {
class Program;
class Window;
}  // namespace panyon

namespace panyon::replay {

// How a replay ends, as the replay tool's exit status.
inline constexpr int kExitDone = 0;          // the script ran to its end
inline constexpr int kExitBadScript = 2;     // a line cannot be read or run
inline constexpr int kExitOutOfRandom = 3;   // a draw found no scripted value left
inline constexpr int kExitCheckFailed = 4;   // a check found another value than the recorded one
inline constexpr int kExitInputOutput = 5;   // standard input could not be read or standard output written

// The clock reading when a replay starts, in milliseconds.
inline constexpr std::uint32_t kStartClock = 100000;

// A check found the game holding another value: "check NAME: recorded V, replayed W".
struct CheckMismatch {
    std::string message;
};

class ScriptRunner {
public:
    explicit ScriptRunner(Program& program);

    // Hands an input of a line to the program; straight to the toolkit unless set.
    std::function<void(Window&, const Input&)> deliver;

    // Every button a click names must be one of its window's design, whether or not the
    // window is open yet: a misspelt name is found before anything runs.
    // Throws ScriptError, its message starting with the line.
    void checkControls(const std::vector<ScriptLine>& script) const;

    // Runs one command. A wait is not run here: its milliseconds are handed back, for the
    // caller to move the clock by. Throws ScriptError when a window the line names is not
    // open, and CheckMismatch when a check finds another value.
    std::optional<std::uint64_t> run(const Command& command);

    // The program ended while this line ran (a window named after it is not open).
    void programEnded(std::int64_t line) { endLine_ = line; }

private:
    Window& openForm(int number) const;

    Program& program_;
    std::int64_t endLine_ = 0;
};

// What the replay says when the random values run out: the timer whose step made the draw
// ("Form1 Timer1", or empty for another handler), the clock and the draws made.
std::string outOfRandomMessage(const std::string& timer, std::uint32_t clock, std::uint64_t draws);

}  // namespace panyon::replay
