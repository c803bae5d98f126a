// A watch at the model's doors: every input the model takes, every timer event it runs and
// every random value the rules draw, in the order they happen. The replay recorder is one.
#pragma once

namespace panyon {

class Window;
class Timer;
struct Input;

class ToolkitWatch {
public:
    virtual ~ToolkitWatch() = default;

    // An input the model takes, as it takes it (its place held to the pointer's reach),
    // before any handler runs. Inputs the model turns away (for a window that is not open,
    // a stale control, after the end) are not seen.
    virtual void inputBegins(Window& window, const Input& input) = 0;
    // An event of an active timer, before its handler runs.
    virtual void timerEventBegins(Timer& timer) = 0;
    // The input or timer event begun last has finished: its handlers have returned, the
    // windows it closed are gone and the program may have ended.
    virtual void eventEnds() = 0;
    // A value the random generator gave the rules.
    virtual void randomDrawn(float value) = 0;
    // Every timer event due at this moment of the clock has run: the backend's clock moves
    // on from here (told after each deadline a backend reaches, see Toolkit::deadlineReached;
    // the headless backend moves its clock by itself and need not tell).
    virtual void momentOver() {}
};

}  // namespace panyon
