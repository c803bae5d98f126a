// Runs decoded actions on the whole program over the headless backend, and reports every
// gated timer step (a step of the battle, game-over or stage-clear window) once the timer
// event that ran it has finished. The replay tool and the fuzzer each decode their own
// format into actions and watch the program through the reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "screens/program.h"
#include "tools/executor/action.h"

namespace panyon::executor {

// A gated timer of one of the windows; a step that passed the gate is named by the timer
// whose event ran it.
struct GatedTimer {
    const char* window;  // "Form1"
    std::string timer;   // "Timer1"
};

class Executor {
public:
    explicit Executor(std::uint32_t startClock);
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Shows the title window, as the program starts.
    void start();
    void run(const Action& action);

    // Called after every gated step, in order, with the timer that ran it and the program
    // as the step left it.
    std::function<void(const GatedTimer&)> onGatedStep;
    // Asked after every timer event: true stops the clock advance under way there.
    std::function<bool()> stopAdvance;
    // Called around the handler of every event of a gated timer, whether or not the gate
    // lets it step: as it begins (nothing of it has run) and as soon as it has returned.
    std::function<void(const GatedTimer&)> onTimerEventBegin;
    std::function<void(const GatedTimer&)> onTimerEventEnd;

    // The clock as a 64-bit count, which does not wrap.
    std::uint64_t clock64() const { return backend.now64(); }
    // The timer whose event is being handled, as "Form1 Timer1", or empty.
    const std::string& runningTimer() const { return runningTimer_; }

    HeadlessBackend backend;
    Program program;

private:
    struct TimerProbe;
    void advance(std::uint64_t ms);
    void afterTimerEvent();
    // Puts a probe around the handler of every timer not yet probed in the open windows.
    void probeTimers();

    std::vector<GatedTimer> stepped_;  // steps of the event being handled
    std::string runningTimer_;
};

}  // namespace panyon::executor
