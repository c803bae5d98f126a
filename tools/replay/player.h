// The player: plays a replay in the program's real windows (the desktop's or the page's) at
// the recorded pace, or a multiple of it. The script's clock is the program's: the paced
// clock follows its waits, and its inputs reach the model as they reached it when it was
// recorded. The viewer's own inputs do nothing, except that closing a window ends the play.
// The play ends as the recorded game ended (or, for a recording cut short, where it stops);
// a line that cannot run, random values that run out and a check that finds another value
// stop it with the replay tool's message and status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit_watch.h"
#include "tools/replay/script.h"
#include "tools/replay/script_runner.h"

namespace panyon {
class Backend;
class PacedClock;
class Program;
}  // namespace panyon

namespace panyon::replay {

// The fastest a replay plays: eight times the recorded pace.
inline constexpr int kFastestSpeed = 8;

class ReplayPlayer : public ToolkitWatch {
public:
    // Why the play stopped short: the message (as the replay tool's, "line 12: check ...")
    // and the replay tool's exit status for it. Called once, before the program ends.
    using Stopped = std::function<void(const std::string& message, int status)>;

    // Takes over the clock and the viewer's inputs; call before the program starts.
    ReplayPlayer(Program& program, Backend& backend, PacedClock& clock, std::vector<ScriptLine> script, int speed,
                 Stopped stopped);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Starts the program and plays the script's lines up to its first wait.
    void start();
    // Called once the play is over and the program has ended.
    std::function<void()> finishedPlaying;
    // Where every line has been played, the program is left as the last one left it, its
    // clock stopped, rather than ended (finishedPlaying is still called): a window can then
    // be looked at as the script's last step left it.
    bool holdAtEnd = false;
    // The replay tool's exit status for the play so far: 0 unless it stopped short.
    int status() const { return status_; }
    // The script line being played; 0 while the program starts.
    std::int64_t line() const { return line_; }
    bool finished() const { return finished_; }
    // The gated steps played so far (a step of the battle, game-over or stage-clear window),
    // as the replay tool prints them.
    std::int64_t steps() const { return steps_; }

    // ToolkitWatch: tells which timer's step made a draw the script does not give.
    void inputBegins(Window& window, const Input& input) override;
    void timerEventBegins(Timer& timer) override;
    void eventEnds() override;
    void randomDrawn(float) override {}

private:
    // Plays lines until one waits (the clock calls back when the wait is over) or the end.
    void playOn();
    void stop(const std::string& message, int status);
    void endProgram();

    Program& program_;
    Backend& backend_;
    PacedClock& clock_;
    std::vector<ScriptLine> script_;
    Stopped stopped_;
    ScriptRunner runner_;
    std::size_t next_ = 0;      // the next line to play
    std::int64_t line_ = 0;
    std::string runningTimer_;  // "Form1 Timer1" while its event runs
    std::int32_t stampBefore_ = 0;  // the game record's step stamp as the timer event began
    bool inTimerEvent_ = false;
    std::int64_t steps_ = 0;
    int status_ = kExitDone;
    bool finished_ = false;
    bool endNoted_ = false;     // the line at which the program ended is known
};

}  // namespace panyon::replay
