// What a replay script or a fuzz stream asks of the headless program, once decoded: the
// same few values for both, run by one Executor.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/input.h"

namespace panyon {

class Window;

namespace executor {

// Values the random generator returns next, in order.
struct QueueRandom {
    std::vector<float> values;
};

// Moves the clock on, delivering every timer event on the way, in time order.
struct AdvanceClock {
    std::uint64_t ms;
};

// Moves the clock on to the next timer event and delivers it.
struct NextTimerEvent {};

// Delivers one event of an active timer of the open windows now, at the clock as it stands,
// as a toolkit may deliver one at any moment after the timer's interval (the backend's own
// schedule skips the events that the tick gate would turn away). `which` picks the timer
// among the active ones, in the order of the open windows and their controls.
struct TimerEventNow {
    std::uint8_t which;
};

// An input for a window, open or not (a closed window takes none).
struct Deliver {
    Window* window;
    Input input;
};

using Action = std::variant<QueueRandom, AdvanceClock, NextTimerEvent, TimerEventNow, Deliver>;

}  // namespace executor
}  // namespace panyon
