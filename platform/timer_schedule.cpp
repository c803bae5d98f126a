#include "platform/timer_schedule.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/toolkit.h"

namespace panyon {

void TimerSchedule::changed(Timer& timer, std::uint64_t now)
{
    auto found = std::find_if(timers_.begin(), timers_.end(), [&](const Scheduled& s) { return s.timer == &timer; });
    if (!timer.active()) {
        if (found != timers_.end()) timers_.erase(found);
        return;
    }
    const std::uint64_t due = now + static_cast<std::uint64_t>(timer.interval());
    if (found != timers_.end()) {
        found->due = due;
    } else {
        timers_.push_back({&timer, due, nextOrder_++});
    }
}

TimerSchedule::Scheduled* TimerSchedule::next()
{
    Scheduled* first = nullptr;
    for (Scheduled& s : timers_) {
        if (first == nullptr || s.due < first->due || (s.due == first->due && s.order < first->order)) first = &s;
    }
    return first;
}

std::optional<std::uint64_t> TimerSchedule::nextDue() const
{
    const Scheduled* first = const_cast<TimerSchedule*>(this)->next();
    if (first == nullptr) return std::nullopt;
    return first->due;
}

bool TimerSchedule::fireNext(Toolkit& toolkit, std::uint64_t limit, std::uint64_t& now, std::uint32_t readingAtZero,
                             Timer** fired)
{
    Scheduled* first = next();
    if (first == nullptr || first->due > limit) return false;
    now = first->due;
    Timer* timer = first->timer;
    if (fired != nullptr) *fired = timer;
    first->due = now + static_cast<std::uint64_t>(timer->interval());
    toolkit.timerFired(*timer);
    // After its event a timer sleeps through the events that could not do anything.
    const auto reading = static_cast<std::uint32_t>(readingAtZero + now);
    for (Scheduled& s : timers_) {
        if (s.timer == timer && timer->active()) {
            s.due = std::max(s.due, now + static_cast<std::uint64_t>(timer->nextDelay(reading)));
        }
    }
    return true;
}

}  // namespace panyon
