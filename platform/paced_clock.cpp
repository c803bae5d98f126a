#include "platform/paced_clock.h"

#include "platform/backend.h"
#include "platform/random_generator.h"
#include "platform/toolkit.h"

namespace panyon {

namespace {

constexpr std::int64_t kNsPerMs = 1000000;
// How far into its millisecond a wake-up is asked for: past the millisecond's start whatever
// the rounding between the clock's reads, well before its end.
constexpr std::int64_t kIntoTheMillisecondNs = 20000;
// A played replay runs what is due for at most this long in one wake-up, and makes up for no
// more than this much of real time it fell behind.
constexpr std::int64_t kLongestWakeNs = 8 * kNsPerMs;
constexpr std::int64_t kMostBehindNs = 100 * kNsPerMs;

}  // namespace

PacedClock::PacedClock(Host& host, Backend& backend, std::uint64_t startMilliseconds)
    : host_(host), backend_(backend), start_(startMilliseconds), originNs_(host.monotonicNanoseconds())
{
}

bool PacedClock::handlingEvent() const
{
    const Toolkit* toolkit = backend_.toolkit();
    return toolkit != nullptr && toolkit->handlingEvent();
}

bool PacedClock::reachDeadline()
{
    try {
        if (Toolkit* toolkit = backend_.toolkit()) toolkit->deadlineReached();
    } catch (const RandomQueueEmpty&) {
        halt();
        if (outOfRandom) outOfRandom();
        return false;
    }
    return true;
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

void PacedClock::holdBack(std::int64_t now)
{
    if (countAt(now) > count_) originNs_ = now - (momentOf(count_) - originNs_);
}

void PacedClock::armDeadline(std::uint64_t atMilliseconds)
{
    deadline_ = atMilliseconds < start_ ? 0 : atMilliseconds - start_;
    arm();
}

void PacedClock::cancelDeadline()
{
    deadline_.reset();
    arm();
}

void PacedClock::halt()
{
    halted_ = true;
    deadline_.reset();
    reached_ = nullptr;
    armedFor_ = -1;
    host_.cancelWake();
}

void PacedClock::catchUp()
{
    const std::int64_t now = host_.monotonicNanoseconds();
    std::uint64_t target = countAt(now);
    if (scripted_ && target > limit_) target = limit_;
    if (target < count_) target = count_;
    if (deadline_ && *deadline_ <= target) {
        // A deadline met late holds the clock at its moment: the events after it come after
        // it as they would have, not all at once.
        if (*deadline_ < target) ++lateDeadlines_;
        count_ = std::max(count_, *deadline_);
        deadline_.reset();
        if (!reachDeadline()) return;
    } else {
        count_ = target;
    }
    holdBack(now);
}

void PacedClock::arm()
{
    if (halted_) return;
    std::optional<std::uint64_t> next = deadline_;
    if (scripted_ && reached_ && (!next || *next > limit_)) next = limit_;
    if (scripted_ && next && *next > limit_) next.reset();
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
    if (halted_) return;
    if (handlingEvent()) {
        armedFor_ = host_.monotonicNanoseconds() + kNsPerMs;
        host_.wakeAt(armedFor_);
        return;
    }
    if (!scripted_) {
        catchUp();
        if (!halted_) arm();
        return;
    }
    followTheScript();
    if (!halted_) arm();
}

void PacedClock::followTheScript()
{
    // A script's deadlines and waits that real time has reached all run in this wake-up,
    // each at its own moment, so a fast pace is not held back by how often the event loop
    // wakes the clock; for a while at most, so that the windows are painted between.
    const std::int64_t began = host_.monotonicNanoseconds();
    for (;;) {
        const std::int64_t now = host_.monotonicNanoseconds();
        if (now - began > kLongestWakeNs) return;
        // Far behind real time with what is due next (a slow machine, a page in the
        // background), the pace does not make up for it all at once.
        std::optional<std::uint64_t> next;
        if (reached_) next = limit_;
        if (deadline_ && (!next || *deadline_ < *next)) next = deadline_;
        if (next) {
            const std::int64_t behind = now - momentOf(*next);
            if (behind > kMostBehindNs) originNs_ += behind - kMostBehindNs;
        }
        std::uint64_t target = countAt(now);
        if (target > limit_) target = limit_;
        if (deadline_ && *deadline_ <= target) {
            count_ = std::max(count_, *deadline_);
            deadline_.reset();
            if (!reachDeadline() || halted_) return;
            continue;
        }
        if (!reached_ || limit_ > target) return;
        count_ = limit_;
        std::function<void()> reached = std::move(reached_);
        reached_ = nullptr;
        reached();
        if (halted_) return;
    }
}

void PacedClock::inputArriving()
{
    if (scripted_ || halted_ || handlingEvent()) return;
    catchUp();
    arm();
}

void PacedClock::followScript(std::uint64_t startMilliseconds, int speed)
{
    scripted_ = true;
    speed_ = speed < 1 ? 1 : speed;
    start_ = startMilliseconds;
    count_ = 0;
    limit_ = 0;
    originNs_ = host_.monotonicNanoseconds();
}

void PacedClock::runFor(std::uint64_t ms, std::function<void()> reached)
{
    limit_ = count_ + ms;
    reached_ = std::move(reached);
    armedFor_ = -1;
    arm();
}

}  // namespace panyon
