#include "tools/executor/executor.h"

#include <utility>

namespace panyon::executor {

namespace {

// An element of a control array as the rules name it: Timer1, or TEKI(8).
std::string controlName(const Control& control)
{
    if (control.index() < 0) return control.name();
    return control.name() + "(" + std::to_string(control.index()) + ")";
}

}  // namespace

// Stands in for a timer's handler: runs it, and notes a step when the event passed the
// tick gate. A gated step always stores a new clock reading in lastTick (the reading is more
// than 50 ms past the old one), so a change of lastTick marks a step that ran. A step cut
// short by a run-time error is not noted.
struct Executor::TimerProbe {
    Executor* executor;
    GatedTimer name;
    std::function<void()> handler;

    void operator()() const
    {
        const std::int32_t before = executor->program.module1.lastTick;
        executor->runningTimer_ = std::string(name.window) + " " + name.timer;
        if (executor->onTimerEventBegin) executor->onTimerEventBegin(name);
        handler();
        if (executor->onTimerEventEnd) executor->onTimerEventEnd(name);
        executor->runningTimer_.clear();
        if (executor->program.module1.lastTick != before) executor->stepped_.push_back(name);
    }
};

Executor::Executor(std::uint32_t startClock) : program(backend) { backend.setClock(startClock); }

void Executor::start()
{
    program.start();
    probeTimers();
}

void Executor::probeTimers()
{
    for (Window* window : program.toolkit.openWindows()) {
        for (const auto& control : window->controls()) {
            auto* timer = dynamic_cast<Timer*>(control.get());
            if (timer == nullptr || !timer->TimerEvent || timer->TimerEvent.target<TimerProbe>() != nullptr) continue;
            timer->TimerEvent =
                TimerProbe{this, {program.nameOf(*window), controlName(*timer)}, std::move(timer->TimerEvent)};
        }
    }
}

void Executor::afterTimerEvent()
{
    runningTimer_.clear();
    std::vector<GatedTimer> stepped = std::move(stepped_);
    stepped_.clear();
    for (const GatedTimer& step : stepped) {
        if (onGatedStep) onGatedStep(step);
    }
    // The step may have shown a window whose timers are still bare.
    probeTimers();
}

void Executor::advance(std::uint64_t ms)
{
    const std::uint64_t target = backend.now64() + ms;
    while (backend.fireNextTimer(target)) {
        afterTimerEvent();
        if (stopAdvance && stopAdvance()) return;
    }
    if (backend.now64() < target) backend.advance(target - backend.now64());
}

void Executor::run(const Action& action)
{
    if (const auto* random = std::get_if<QueueRandom>(&action)) {
        program.toolkit.random().queue(random->values);
    } else if (const auto* advanceBy = std::get_if<AdvanceClock>(&action)) {
        advance(advanceBy->ms);
    } else if (std::holds_alternative<NextTimerEvent>(action)) {
        if (backend.advanceToNextTimer()) afterTimerEvent();
    } else if (const auto* now = std::get_if<TimerEventNow>(&action)) {
        std::vector<Timer*> active;
        for (Window* window : program.toolkit.openWindows()) {
            for (const auto& control : window->controls()) {
                auto* timer = dynamic_cast<Timer*>(control.get());
                if (timer != nullptr && timer->active()) active.push_back(timer);
            }
        }
        if (!active.empty()) {
            program.toolkit.timerFired(*active[now->which % active.size()]);
            afterTimerEvent();
        }
    } else if (const auto* deliver = std::get_if<Deliver>(&action)) {
        program.toolkit.input(*deliver->window, deliver->input);
        probeTimers();
    }
}

}  // namespace panyon::executor
