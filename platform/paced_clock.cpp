#include "platform/paced_clock.h"

#include <limits>

#include "platform/random_generator.h"
#include "platform/toolkit.h"

namespace panyon {

namespace {

constexpr std::int64_t kNsPerMs = 1000000;
// How far into its millisecond a wake-up is asked for: past the millisecond's start whatever
// the rounding between the clock's reads, well before its end.
constexpr std::int64_t kIntoTheMillisecondNs = 20000;

}  // namespace

PacedClock::PacedClock(Host& host, Backend& backend, std::uint32_t startReading)
    : host_(host), backend_(backend), startReading_(startReading), originNs_(host.monotonicNanoseconds())
{
}

std::uint64_t PacedClock::countAt(std::int64_t ns) const
{
    if (ns <= originNs_) return 0;
    return static_cast<std::uint64_t>((ns - originNs_) * speed_ / kNsPerMs);
}

std::int64_t PacedClock::momentOf(std::uint64_t count) const
{
    // The first nanosecond at which countAt gives the count: ceil(count * 1e6 / speed).
    const auto ns = static_cast<std::int64_t>(count) * kNsPerMs;
    return originNs_ + (ns + speed_ - 1) / speed_;
}

void PacedClock::timerChanged(Timer& timer)
{
    if (halted_) return;
    schedule_.changed(timer, count_);
    arm();
}

void PacedClock::halt()
{
    halted_ = true;
    schedule_.clear();
    reached_ = nullptr;
    armedFor_ = -1;
    host_.cancelWake();
}

void PacedClock::catchUp()
{
    const std::int64_t now = host_.monotonicNanoseconds();
    const std::uint64_t real = countAt(now);
    std::uint64_t target = real;
    if (scripted_ && target > limit_) target = limit_;
    if (target < count_) target = count_;
    while (toolkit() != nullptr && !halted_) {
        const std::optional<std::uint64_t> due = schedule_.nextDue();
        if (!due || *due > target) break;
        // An event found late holds the clock at its moment: the events after it come after
        // it as they would have, not all at once.
        if (*due < target) {
            target = *due;
            ++lateEvents_;
        }
        Timer* fired = nullptr;
        try {
            schedule_.fireNext(*toolkit(), target, count_, startReading_, &fired);
        } catch (const RandomQueueEmpty&) {
            halt();
            if (outOfRandom && fired != nullptr) outOfRandom(*fired);
            return;
        }
    }
    if (halted_) return;
    count_ = target;
    // Real time that has run past what the clock has done is not made up for later.
    if (real > count_) originNs_ = now - (momentOf(count_) - originNs_);
}

void PacedClock::arm()
{
    if (halted_) return;
    std::optional<std::uint64_t> next = schedule_.nextDue();
    if (scripted_ && (!next || *next > limit_)) next = reached_ ? std::optional<std::uint64_t>(limit_) : std::nullopt;
    if (!next) {
        if (armedFor_ >= 0) host_.cancelWake();
        armedFor_ = -1;
        return;
    }
    const std::int64_t at = momentOf(*next) + kIntoTheMillisecondNs;
    if (at == armedFor_) return;
    armedFor_ = at;
    host_.wakeAt(at);
}

void PacedClock::woke()
{
    armedFor_ = -1;
    if (halted_ || toolkit() == nullptr) return;
    // A wake-up while a handler waits (a message box runs its own event loop) is taken up
    // once the handler has returned: events do not run inside one another.
    if (toolkit()->handlingEvent()) {
        armedFor_ = host_.monotonicNanoseconds() + kNsPerMs;
        host_.wakeAt(armedFor_);
        return;
    }
    catchUp();
    if (halted_) return;
    if (scripted_ && count_ == limit_ && reached_ && !(schedule_.nextDue() && *schedule_.nextDue() <= limit_)) {
        std::function<void()> reached = std::move(reached_);
        reached_ = nullptr;
        reached();
    }
    arm();
}

void PacedClock::inputArriving()
{
    if (scripted_ || halted_ || toolkit() == nullptr || toolkit()->handlingEvent()) return;
    catchUp();
    arm();
}

void PacedClock::followScript(std::uint32_t startReading, int speed)
{
    scripted_ = true;
    speed_ = speed < 1 ? 1 : speed;
    startReading_ = startReading;
    count_ = 0;
    limit_ = 0;
    originNs_ = host_.monotonicNanoseconds();
}

void PacedClock::runFor(std::uint64_t ms, std::function<void()> reached)
{
    limit_ = count_ + ms;
    reached_ = std::move(reached);
    // The script's pace counts from where the clock is, not from when it got there.
    const std::int64_t now = host_.monotonicNanoseconds();
    if (countAt(now) > count_) originNs_ = now - (momentOf(count_) - originNs_);
    armedFor_ = -1;
    arm();
}

}  // namespace panyon
