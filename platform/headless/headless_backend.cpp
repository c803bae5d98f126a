#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cmath>

#include "platform/frame_metrics.h"
#include "platform/toolkit.h"

namespace panyon {

void HeadlessBackend::beep()
{
    ++beeps_;
    if (onBeep) onBeep();
}

void HeadlessBackend::messageBox(std::string_view text, std::string_view title, const Window* owner)
{
    messageBoxes_.push_back({std::string(text), std::string(title), owner});
    if (onMessageBox) onMessageBox(messageBoxes_.back());
}

void HeadlessBackend::quit(int status)
{
    quitCalled_ = true;
    quitStatus_ = status;
    timers_.clear();
    if (onQuit) onQuit(status);
}

void HeadlessBackend::timerChanged(Timer& timer)
{
    auto found = std::find_if(timers_.begin(), timers_.end(), [&](const Scheduled& s) { return s.timer == &timer; });
    if (!timer.active()) {
        if (found != timers_.end()) timers_.erase(found);
        return;
    }
    // Enabling a timer or giving it a new interval starts its count afresh.
    const std::uint64_t due = now_ + static_cast<std::uint64_t>(timer.interval());
    if (found != timers_.end()) {
        found->due = due;
    } else {
        timers_.push_back({&timer, due, nextOrder_++});
    }
}

void HeadlessBackend::rearm(Timer& timer)
{
    // After its event a timer sleeps through the events that could not do anything.
    for (Scheduled& s : timers_) {
        if (s.timer == &timer && timer.active()) {
            s.due = std::max(s.due, now_ + static_cast<std::uint64_t>(timer.nextDelay(clock())));
        }
    }
}

HeadlessBackend::Scheduled* HeadlessBackend::nextDue()
{
    Scheduled* next = nullptr;
    for (Scheduled& s : timers_) {
        if (next == nullptr || s.due < next->due || (s.due == next->due && s.order < next->order)) next = &s;
    }
    return next;
}

std::optional<std::uint64_t> HeadlessBackend::nextTimerDue()
{
    if (toolkit() == nullptr || quitCalled_) return std::nullopt;
    const Scheduled* next = nextDue();
    if (next == nullptr) return std::nullopt;
    return next->due;
}

bool HeadlessBackend::fireNextTimer(std::uint64_t limit)
{
    if (toolkit() == nullptr || quitCalled_) return false;
    Scheduled* next = nextDue();
    if (next == nullptr || next->due > limit) return false;
    now_ = next->due;
    Timer* timer = next->timer;
    next->due = now_ + static_cast<std::uint64_t>(timer->interval());
    toolkit()->timerFired(*timer);
    rearm(*timer);
    return true;
}

void HeadlessBackend::advance(std::uint64_t ms)
{
    const std::uint64_t target = now_ + ms;
    while (fireNextTimer(target)) {
    }
    now_ = target;
}

bool HeadlessBackend::advanceToNextTimer()
{
    const std::optional<std::uint64_t> due = nextTimerDue();
    if (!due) return false;
    advance(*due - now_);
    return true;
}

TextSize HeadlessBackend::measureText(const Font& font, std::string_view text)
{
    // A fixed, readable rule: one em per wide character, half an em per ASCII character,
    // at the font's pixel size; lines split at line feeds.
    const double points = font.isDefault() ? 9.0 : font.points;
    const double em = std::round(points * 96.0 / 72.0);
    double widest = 0, line = 0;
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        } else if (byte == '\r') {
        } else if (byte < 0x80) {
            line += em / 2;
        } else if (byte >= 0xC0) {
            line += em;  // the lead byte of a multi-byte character
        }
    }
    widest = std::max(widest, line);
    return {static_cast<float>(std::ceil(widest) * kTwipsPerPixel),
            static_cast<float>(lines * (em + 2) * kTwipsPerPixel)};
}

}  // namespace panyon
