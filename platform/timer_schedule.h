// The timetable of the program's running timers: when each one's next event is due, on
// the backend's millisecond count, and in which order events due at the same moment come:
// in the order the timers started running, except that a timer whose event the tick gate
// let through goes after the others, so that timers sharing the gate take turns at it. The
// toolkit keeps the one timetable; a backend only wakes it when the first event is due.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace panyon {

class Timer;

class TimerSchedule {
public:
    // A timer was built, destroyed, enabled, disabled or given another interval: an active
    // timer counts its interval afresh from now; one that is not active leaves the timetable.
    void changed(Timer& timer, std::uint64_t now);
    // The running timer whose event is due first, if it is due by `now`; else nullptr.
    Timer* firstDueBy(std::uint64_t now) const;
    // The running timers whose events are due by `now`, the first due first.
    std::vector<Timer*> dueBy(std::uint64_t now) const;
    // Whether this timer (compared by address only: it may be gone) is due by `now`.
    bool isDueBy(const Timer* timer, std::uint64_t now) const;
    // When the first event is due; empty when no timer runs.
    std::optional<std::uint64_t> firstDue() const;
    // As a timer's event begins: the next one is due an interval after now.
    void eventBegins(const Timer* timer, std::uint64_t now);
    // As it has ended: a timer paced by the tick gate sleeps through the events the gate
    // would turn away (see Timer::nextDelay); one that went through the gate now comes
    // after the others due at the same moment. A timer gone meanwhile is not looked at.
    void eventEnded(const Timer* timer, std::uint64_t now, bool passedTheGate);
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Timer* timer;
        std::uint64_t due;
        std::uint64_t order;
    };
    static bool before(const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; }
    Entry* find(const Timer* timer);
    const Entry* find(const Timer* timer) const;

    std::vector<Entry> entries_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace panyon
