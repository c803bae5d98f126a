/*
 * Runs a callback once from the event loop when an absolute time on the monotonic clock is
 * reached. startAt arms the descriptor, the notifier sees it become readable, and expired consumes
 * the expiry and makes the call. The active flag separates a live deadline from one stopped
 * meanwhile.
 */
#include "platform/qt/deadline_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace panyon::qt {

DeadlineTimer::DeadlineTimer(std::function<void()> timeout, QObject* parent)
    : QObject(parent), timeout_(std::move(timeout)), fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (fd_ < 0) {
        std::perror("panyongame: timerfd_create");
        std::abort();
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { expired(); });
}

DeadlineTimer::~DeadlineTimer()
{
    // Deleted by hand because QObject would delete its children only after the descriptor is
    // closed.
    delete notifier_;
    ::close(fd_);
}

void DeadlineTimer::startAt(std::int64_t monotonicNanoseconds)
{
    // A deadline of 0 would disarm the timer: the earliest real one stands in for it.
    const std::int64_t at = std::max<std::int64_t>(monotonicNanoseconds, 1);
    itimerspec deadline{};
    deadline.it_value.tv_sec = static_cast<time_t>(at / 1000000000);
    deadline.it_value.tv_nsec = static_cast<long>(at % 1000000000);
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &deadline, nullptr);
    active_ = true;
}

void DeadlineTimer::stop()
{
    const itimerspec disarmed{};
    timerfd_settime(fd_, 0, &disarmed, nullptr);
    active_ = false;
}

void DeadlineTimer::expired()
{
    std::uint64_t expirations = 0;
    // The read also makes the descriptor unreadable again; otherwise the notifier would keep
    // firing.
    if (::read(fd_, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) return;
    if (!active_) return;  // stopped after it expired but before the loop came round
    // Cleared before the call, so a callback that starts the timer again leaves it active.
    active_ = false;
    timeout_();
}

}  // namespace panyon::qt
