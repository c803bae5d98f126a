// A one-shot timer armed for a point of the monotonic clock, to the microsecond: a Linux
// timerfd that the event loop watches. A QTimer can only wait whole milliseconds from
// whenever it is started, so a wake-up meant for a given millisecond of the clock drifts
// through it and now and then lands in the one before.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>

namespace panyon::qt {

class DeadlineTimer : public QObject {
public:
    DeadlineTimer(std::function<void()> timeout, QObject* parent);
    ~DeadlineTimer() override;
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    // Calls the timeout once, from the event loop, when the monotonic clock (the clock of
    // std::chrono::steady_clock) reaches this many nanoseconds; one already passed calls it
    // at the next turn of the loop. Starting again moves the deadline.
    void startAt(std::int64_t monotonicNanoseconds);
    void stop();
    bool isActive() const { return active_; }

private:
    void expired();

    std::function<void()> timeout_;
    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    bool active_ = false;
};

}  // namespace panyon::qt
