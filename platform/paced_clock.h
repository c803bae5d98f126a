// The game's clock and timers on a backend that runs in real time (the desktop's and the
// page's). The clock counts milliseconds from the program's start and moves only when the
// program is told of something: a timer event, or an input; while a handler runs it stands.
// The model's timers fire by the schedule every backend shares (timer_schedule.h), each when
// real time reaches its moment; an event the backend gets to late runs at its own moment all
// the same, and the clock runs that much behind real time from then on. So the game plays
// exactly as the replay tool plays a recording of it: every event at the moment of the
// clock the schedule gives it, every input after the events due by its moment.
//
// A played replay moves the clock instead: it starts at the replay tool's start, goes only
// as far as the script's waits let it, at a chosen multiple of real time.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/backend.h"
#include "platform/timer_schedule.h"

namespace panyon {

class Timer;
class Toolkit;

class PacedClock {
public:
    // What the backend does for the clock.
    class Host {
    public:
        virtual ~Host() = default;
        // The monotonic clock, in nanoseconds.
        virtual std::int64_t monotonicNanoseconds() = 0;
        // Call woke() from the event loop once the monotonic clock reaches this (at once when
        // it has passed); replaces the wake-up asked for before.
        virtual void wakeAt(std::int64_t monotonicNanoseconds) = 0;
        virtual void cancelWake() = 0;
    };

    // The clock of the backend, whose toolkit runs the timer events; it starts now, at this
    // reading (the system's millisecond clock, as the rules have always read it).
    PacedClock(Host& host, Backend& backend, std::uint32_t startReading);
    // The clock as the rules read it: milliseconds, 32-bit, wrapping.
    std::uint32_t reading() const { return static_cast<std::uint32_t>(startReading_ + count_); }

    // From the backend: a timer changed, timers stop for good, the wake-up asked for came,
    // an input is at the model's door.
    void timerChanged(Timer& timer);
    void halt();
    void woke();
    void inputArriving();

    // --- A played replay ---------------------------------------------------------------------
    // From now on the clock follows a script: it starts again at `startReading` (before the
    // program starts) and moves only as far as runFor lets it, `speed` times as fast as
    // real time. Inputs then move it no more.
    void followScript(std::uint32_t startReading, int speed);
    // Lets the clock move on ms milliseconds, running the timer events due on the way at
    // their moments, at the script's pace; `reached` is called from a wake-up once it is
    // there (also for 0 ms).
    void runFor(std::uint64_t ms, std::function<void()> reached);
    // A timer event of a played replay drew a random value the script does not give; the
    // clock has stopped.
    std::function<void(Timer& timer)> outOfRandom;

    // Late events so far, and the milliseconds the clock has fallen behind real time by them.
    std::uint64_t lateEvents() const { return lateEvents_; }

private:
    // The count that real time has reached at this moment of the monotonic clock.
    std::uint64_t countAt(std::int64_t ns) const;
    // The first moment of the monotonic clock at which the count is reached.
    std::int64_t momentOf(std::uint64_t count) const;
    // Moves the clock up to real time (no further than a script lets it), running the events
    // due on the way; an event found late runs at its moment and holds the clock there.
    void catchUp();
    void arm();

    Toolkit* toolkit() const { return backend_.toolkit(); }

    Host& host_;
    Backend& backend_;
    TimerSchedule schedule_;
    std::uint64_t count_ = 0;        // milliseconds since the start
    std::uint32_t startReading_;
    std::int64_t originNs_;          // when count 0 was, as real time has counted it since
    int speed_ = 1;
    bool scripted_ = false;
    std::uint64_t limit_ = 0;        // a script's: how far the clock may go
    std::function<void()> reached_;
    bool halted_ = false;
    std::int64_t armedFor_ = -1;     // the wake-up asked for, or -1
    std::uint64_t lateEvents_ = 0;
};

}  // namespace panyon
