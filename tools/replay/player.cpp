#include "tools/replay/player.h"

#include "platform/paced_clock.h"
#include "screens/program.h"

namespace panyon::replay {

ReplayPlayer::ReplayPlayer(Program& program, Backend& backend, PacedClock& clock, std::vector<ScriptLine> script,
                           int speed, Stopped stopped)
    : program_(program), backend_(backend), clock_(clock), script_(std::move(script)), stopped_(std::move(stopped)),
      runner_(program)
{
    clock_.followScript(kStartClock, speed);
    clock_.outOfRandom = [this] {
        stop("line " + std::to_string(line_) + ": " +
                 outOfRandomMessage(runningTimer_, program_.toolkit.timeGetTime(), program_.toolkit.random().draws()),
             kExitOutOfRandom);
    };
    program_.toolkit.random().setStrict(true);
    program_.toolkit.setWatch(this);
    backend_.viewerInput = [this](Window& window, const Input& input) {
        // Closing any window ends the play; nothing else the viewer does reaches the game,
        // except the desktop handing the keyboard to a window, which only shows where the
        // focus is (and no recording has it).
        if (input.kind == InputKind::CloseRequest || input.kind == InputKind::WindowLost) {
            endProgram();
        } else if (input.kind == InputKind::Activation && !program_.toolkit.handlingEvent()) {
            program_.toolkit.input(window, input);
        }
    };
}

ReplayPlayer::~ReplayPlayer()
{
    program_.toolkit.setWatch(nullptr);
    backend_.viewerInput = nullptr;
    clock_.outOfRandom = nullptr;
}

void ReplayPlayer::start()
{
    program_.start();
    playOn();
}

void ReplayPlayer::playOn()
{
    while (next_ < script_.size() && !finished_) {
        const ScriptLine& line = script_[next_++];
        line_ = line.number;
        try {
            const std::optional<std::uint64_t> wait = runner_.run(line.command);
            // Once the program has ended no timer runs: the lines after the end are read
            // at once, as the replay tool reads them.
            if (wait && !program_.toolkit.ended()) {
                clock_.runFor(*wait, [this] { playOn(); });
                return;
            }
        } catch (const CheckMismatch& mismatch) {
            stop("line " + std::to_string(line.number) + ": " + mismatch.message, kExitCheckFailed);
            return;
        } catch (const ScriptError& error) {
            stop("line " + std::to_string(line.number) + ": " + error.what(), kExitBadScript);
            return;
        } catch (const RandomQueueEmpty&) {
            clock_.outOfRandom();
            return;
        }
        if (program_.toolkit.ended() && !endNoted_) {
            runner_.programEnded(line.number);
            endNoted_ = true;
        }
    }
    if (holdAtEnd && !finished_ && !program_.toolkit.ended()) {
        finished_ = true;
        clock_.halt();
        if (finishedPlaying) finishedPlaying();
        return;
    }
    // Every line is played: the game ends where the recording does.
    endProgram();
}

void ReplayPlayer::stop(const std::string& message, int status)
{
    if (finished_) return;
    status_ = status;
    clock_.halt();
    if (stopped_) stopped_(message, status);
    endProgram();
}

void ReplayPlayer::endProgram()
{
    if (finished_) return;
    finished_ = true;
    clock_.halt();
    if (!program_.toolkit.ended()) program_.toolkit.dispatch([this] { program_.toolkit.end(); });
    if (finishedPlaying) finishedPlaying();
}

void ReplayPlayer::inputBegins(Window&, const Input&)
{
    runningTimer_.clear();
    inTimerEvent_ = false;
}

void ReplayPlayer::timerEventBegins(Timer& timer)
{
    runningTimer_ = std::string(program_.nameOf(timer.window())) + " " +
                    (timer.index() < 0 ? timer.name() : timer.name() + "(" + std::to_string(timer.index()) + ")");
    stampBefore_ = program_.module1.lastTick;
    inTimerEvent_ = true;
}

void ReplayPlayer::eventEnds()
{
    // A step that passes the gate always stamps a new clock reading (as the replay tool
    // tells its steps).
    if (inTimerEvent_ && program_.module1.lastTick != stampBefore_) ++steps_;
    inTimerEvent_ = false;
    runningTimer_.clear();
}

}  // namespace panyon::replay
