/*
 * Joins the shared timer schedule to the paced clock. A timer change arms the clock for the
 * schedule's next due time; when the clock calls back there, the due events are fired and the
 * clock is armed again.
 */
#include "platform/real_time_timers.h"

#include "platform/backend.h"
#include "platform/toolkit.h"

namespace panyon {

RealTimeTimers::RealTimeTimers(PacedClock::Host& host, Backend& backend, std::uint64_t startMilliseconds)
    : clock(host, startMilliseconds), backend_(backend)
{
    // Both callbacks hold this, so the object must stay at its address.
    clock.deadlineReached = [this] { runDue(); };
    clock.handlingEvent = [this] { return backend_.toolkit() != nullptr && backend_.toolkit()->handlingEvent(); };
}

void RealTimeTimers::timerChanged(Timer& timer)
{
    schedule_.changed(timer, clock.milliseconds());
    armFirst();
}

void RealTimeTimers::halt()
{
    schedule_.clear();
    clock.halt();
}

void RealTimeTimers::runDue()
{
    Toolkit* toolkit = backend_.toolkit();
    // Every event due now: the clock stands at the deadline, so they are all of this moment.
    std::uint64_t now = clock.milliseconds();
    while (toolkit != nullptr && schedule_.fireNext(*toolkit, clock.milliseconds(), now, 0)) {
    }
    if (toolkit != nullptr) toolkit->momentOver();
    // Armed last, so the deadline comes from the schedule as the fired events left it.
    armFirst();
}

void RealTimeTimers::armFirst()
{
    if (const std::optional<std::uint64_t> first = schedule_.nextDue()) {
        clock.armDeadline(*first);
    } else {
        clock.cancelDeadline();
    }
}

}  // namespace panyon
