// The game's clock on a backend that runs in real time (the desktop's and the page's). It
// counts milliseconds and moves only when the program is told of something: the timers'
// deadline, or an input; while a handler runs it stands. The toolkit's timetable names one
// deadline (Backend::armDeadline), the moment of the clock at which its next event is due;
// the clock wakes the toolkit (Toolkit::deadlineReached) when real time reaches it. A
// deadline the backend gets to late is still met at its own moment: the clock stops there
// and runs that much behind real time from then on. So every timer event runs at the moment
// of the clock the timetable gives it, every input comes after the events due by its
// moment, and the game plays exactly as the replay tool plays a recording of it.
//
// A played replay moves the clock instead: it goes only as far as the script's waits let
// it, at a chosen multiple of real time; whatever real time has reached runs at once, each
// at its own moment of the clock, so a wake-up that comes late costs the pace nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace panyon {

class Backend;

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

    // The clock of `backend`, whose toolkit it wakes; it starts now, at this count of
    // milliseconds (the system's, as the rules have always read it).
    PacedClock(Host& host, Backend& backend, std::uint64_t startMilliseconds);

    // The game's clock: milliseconds that do not wrap, and the 32-bit reading the rules take.
    std::uint64_t milliseconds() const { return start_ + count_; }
    std::uint32_t reading() const { return static_cast<std::uint32_t>(milliseconds()); }

    // The backend's deadline (Backend::armDeadline): the toolkit wants its next timer event
    // when milliseconds() reaches this; one deadline at a time, arming again moves it. The
    // deadline is met with the clock standing at it, and the toolkit then runs the events
    // due. While the toolkit handles an event it is met once that has returned, as events do
    // not run inside one another (a message box runs an event loop of its own).
    void armDeadline(std::uint64_t atMilliseconds);
    void cancelDeadline();

    // From the backend: the wake-up asked for came; an input is at the model's door (the
    // clock comes up to it, meeting the deadline first if it is due by then); timers stop
    // for good.
    void woke();
    void inputArriving();
    void halt();

    // --- A played replay ---------------------------------------------------------------------
    // From now on the clock follows a script: it starts again at `startMilliseconds` (before
    // the program starts) and moves only as far as runFor lets it, `speed` times as fast as
    // real time. Inputs then move it no more.
    void followScript(std::uint64_t startMilliseconds, int speed);
    // Lets the clock move on ms milliseconds, meeting the deadlines on the way at their
    // moments, at the script's pace; `reached` is called from a wake-up once it is there
    // (also for 0 ms).
    void runFor(std::uint64_t ms, std::function<void()> reached);
    // A timer event of a played replay drew a random value the script does not give; the
    // clock has stopped.
    std::function<void()> outOfRandom;

    // How many deadlines were met late, the clock holding back for each.
    std::uint64_t lateDeadlines() const { return lateDeadlines_; }

private:
    // The count that real time has reached at this moment of the monotonic clock.
    std::uint64_t countAt(std::int64_t ns) const;
    // The first moment of the monotonic clock at which the count is reached.
    std::int64_t momentOf(std::uint64_t count) const;
    // Real time that has run past what the clock has done is not made up for later.
    void holdBack(std::int64_t now);
    // Moves the clock up to real time (no further than a script lets it), meeting the
    // deadline on the way.
    void catchUp();
    // A played replay: runs the deadlines and the ends of waits that real time has reached.
    void followTheScript();
    void arm();
    bool handlingEvent() const;
    // Runs the toolkit's events due; false when the random values of a played replay ran
    // out, and the clock has stopped.
    bool reachDeadline();

    Host& host_;
    Backend& backend_;
    std::uint64_t start_;
    std::uint64_t count_ = 0;                 // milliseconds since the start
    std::int64_t originNs_;                   // when count 0 was, as real time has counted it since
    int speed_ = 1;
    std::optional<std::uint64_t> deadline_;   // as a count
    bool scripted_ = false;
    std::uint64_t limit_ = 0;                 // a script's: how far the clock may go
    std::function<void()> reached_;
    bool halted_ = false;
    std::int64_t armedFor_ = -1;              // the wake-up asked for, or -1
    std::uint64_t lateDeadlines_ = 0;
};

}  // namespace panyon
