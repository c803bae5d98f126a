// The model's timers on a backend that runs in real time (the desktop's and the page's):
// the schedule every backend shares, its first event the paced clock's deadline, and the
// events due run when the clock meets it. The backend hands over its timer changes and the
// halt, reads the clock here, and wakes the clock when asked.
#pragma once

#include <cstdint>

#include "platform/paced_clock.h"
#include "platform/timer_schedule.h"

namespace panyon {

class Backend;
class Timer;

class RealTimeTimers {
public:
    RealTimeTimers(PacedClock::Host& host, Backend& backend, std::uint64_t startMilliseconds);
    RealTimeTimers(const RealTimeTimers&) = delete;
    RealTimeTimers& operator=(const RealTimeTimers&) = delete;

    void timerChanged(Timer& timer);
    void halt();

    PacedClock clock;

private:
    void runDue();
    void armFirst();

    Backend& backend_;
    TimerSchedule schedule_;
};

}  // namespace panyon
