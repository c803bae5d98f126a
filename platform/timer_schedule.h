// When the model's timers fire, on a count of milliseconds that does not wrap. Every backend
// runs its timers by this one schedule, so a timer fires at the same moment of the game's
// clock on the desktop, on the page and in the replay tool, and a recorded game plays the
// same everywhere.
//
// Enabling a timer or giving it a new interval starts its count afresh: its first event is
// due one interval on. After each event the next is due one interval on, or later, when no
// event before then could do anything (a timer paced by the tick gate sleeps until the gate
// opens). Events due in the same millisecond run in the order the timers were first
// scheduled.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace panyon {

class Timer;
class Toolkit;

class TimerSchedule {
public:
    // A timer was built, destroyed, enabled, disabled or given another interval, at `now`.
    void changed(Timer& timer, std::uint64_t now);
    void clear() { timers_.clear(); }
    bool empty() const { return timers_.empty(); }
    std::size_t size() const { return timers_.size(); }
    // When the next event is due; empty when no timer runs.
    std::optional<std::uint64_t> nextDue() const;

    // Runs the next event, if it is due by `limit`: `now` (the backend's count, which its
    // clock reads) moves to when it is due and the toolkit runs the event. The clock reading
    // at a count is `readingAtZero` plus the count, wrapping. False when none is due by then.
    // `fired` is the timer whose event is run, also when its handler throws.
    bool fireNext(Toolkit& toolkit, std::uint64_t limit, std::uint64_t& now, std::uint32_t readingAtZero,
                  Timer** fired = nullptr);

private:
    struct Scheduled {
        Timer* timer;
        std::uint64_t due;
        std::uint64_t order;
    };
    Scheduled* next();

    std::vector<Scheduled> timers_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace panyon
