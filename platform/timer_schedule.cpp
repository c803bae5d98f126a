/*
 * Keeps the running timers in an unsorted list and answers each question by scanning it. A timer's
 * change adds, re-dates or removes its entry, while the start and end of its event move the due
 * time on. Equal due times are settled by the order number.
 */
#include "platform/timer_schedule.h"

#include <algorithm>

#include "platform/controls.h"

namespace panyon {

TimerSchedule::Entry* TimerSchedule::find(const Timer* timer)
{
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.timer == timer; });
    return found == entries_.end() ? nullptr : &*found;
}

const TimerSchedule::Entry* TimerSchedule::find(const Timer* timer) const
{
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.timer == timer; });
    return found == entries_.end() ? nullptr : &*found;
}

void TimerSchedule::changed(Timer& timer, std::uint64_t now)
{
    Entry* entry = find(&timer);
    if (!timer.active()) {
        // The entry's distance from the start of the array is its index, which gives erase its
        // iterator.
        if (entry != nullptr) entries_.erase(entries_.begin() + (entry - entries_.data()));
        return;
    }
    const std::uint64_t due = now + static_cast<std::uint64_t>(timer.interval());
    if (entry != nullptr) {
        // A timer already listed keeps its order number, so a new interval does not cost it its
        // turn.
        entry->due = due;
    } else {
        entries_.push_back({&timer, due, nextOrder_++});
    }
}

Timer* TimerSchedule::firstDueBy(std::uint64_t now) const
{
    const Entry* first = nullptr;
    for (const Entry& entry : entries_) {
        if (first == nullptr || before(entry, *first)) first = &entry;
    }
    return first != nullptr && first->due <= now ? first->timer : nullptr;
}

std::vector<Timer*> TimerSchedule::dueBy(std::uint64_t now) const
{
    std::vector<const Entry*> due;
    for (const Entry& entry : entries_) {
        if (entry.due <= now) due.push_back(&entry);
    }
    std::sort(due.begin(), due.end(), [](const Entry* a, const Entry* b) { return before(*a, *b); });
    std::vector<Timer*> timers;
    timers.reserve(due.size());
    for (const Entry* entry : due) timers.push_back(entry->timer);
    return timers;
}

bool TimerSchedule::isDueBy(const Timer* timer, std::uint64_t now) const
{
    // Only the address is compared, so a timer destroyed meanwhile is simply not found.
    const Entry* entry = find(timer);
    return entry != nullptr && entry->due <= now;
}

std::optional<std::uint64_t> TimerSchedule::firstDue() const
{
    std::optional<std::uint64_t> first;
    for (const Entry& entry : entries_) {
        if (!first || entry.due < *first) first = entry.due;
    }
    return first;
}

void TimerSchedule::eventBegins(const Timer* timer, std::uint64_t now)
{
    if (Entry* entry = find(timer)) entry->due = now + static_cast<std::uint64_t>(entry->timer->interval());
}

void TimerSchedule::eventEnded(const Timer* timer, std::uint64_t now, bool passedTheGate)
{
    Entry* entry = find(timer);
    if (entry == nullptr || !entry->timer->active()) return;
    const auto clock = static_cast<std::uint32_t>(now);
    // The delay can only postpone: with 1050 set at the beginning and the end at 1010, a delay of
    // 70 gives 1080, but one of 20 leaves 1050.
    entry->due = std::max(entry->due, now + static_cast<std::uint64_t>(entry->timer->nextDelay(clock)));
    // The highest number yet puts it last among equal due times.
    if (passedTheGate) entry->order = nextOrder_++;
}

}  // namespace panyon
