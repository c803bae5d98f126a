/*
 * Stands in for a desktop with a clock that moves only when told to. Moving it asks the toolkit
 * for the next due timer event, sets the clock to that moment and has the toolkit run it. Beeps,
 * message boxes and quitting are recorded before their callbacks run, and after quit no more timer
 * events are delivered.
 */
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
    if (onQuit) onQuit(status);
}

int HeadlessBackend::activeTimers() const
{
    return toolkit() == nullptr ? 0 : static_cast<int>(toolkit()->runningTimers());
}

std::optional<std::uint64_t> HeadlessBackend::nextTimerDue()
{
    if (toolkit() == nullptr || quitCalled_) return std::nullopt;
    return toolkit()->nextTimerDue();
}

bool HeadlessBackend::fireNextTimer(std::uint64_t limit)
{
    const std::optional<std::uint64_t> due = nextTimerDue();
    if (!due || *due > limit) return false;
    // The clock is set first, so that the handler reads the moment its event was due.
    now_ = *due;
    return toolkit()->runNextTimerEvent();
}

void HeadlessBackend::advance(std::uint64_t ms)
{
    const std::uint64_t target = now_ + ms;
    // The next event is looked up afresh each time, so a timer started by a handler also fires if
    // it is due by the target.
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

TextSize HeadlessBackend::measureLine(const Font& font, std::string_view line)
{
    const double points = font.isDefault() ? 9.0 : font.points;
    // The default 9 points give an em of 12 pixels, so "Hi" is 12 pixels or 180 twips wide and 14
    // pixels or 210 twips high. Carriage returns and UTF-8 continuation bytes add no width.
    const double em = std::round(points * 96.0 / 72.0);
    double width = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r') {
        } else if (byte < 0x80) {
            width += em / 2;
        } else if (byte >= 0xC0) {
            width += em;  // the lead byte of a multi-byte character
        }
    }
    return {static_cast<float>(std::ceil(width) * kTwipsPerPixel), static_cast<float>((em + 2) * kTwipsPerPixel)};
}

}  // namespace panyon
