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
    schedule_.clear();
    if (onQuit) onQuit(status);
}

void HeadlessBackend::timerChanged(Timer& timer) { schedule_.changed(timer, now_); }

std::optional<std::uint64_t> HeadlessBackend::nextTimerDue()
{
    if (toolkit() == nullptr || quitCalled_) return std::nullopt;
    return schedule_.nextDue();
}

bool HeadlessBackend::fireNextTimer(std::uint64_t limit)
{
    if (toolkit() == nullptr || quitCalled_) return false;
    return schedule_.fireNext(*toolkit(), limit, now_, 0);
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
