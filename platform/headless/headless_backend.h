// The headless backend: deterministic, draws nothing. The test owns the clock and moves it
// on with advance(), which delivers every timer event of the toolkit's timetable on the
// way, in time order; message boxes, beeps and the end of the program are recorded for the
// test to see.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace panyon {

class Toolkit;

class HeadlessBackend : public Backend {
public:
    struct MessageBox {
        std::string text;
        std::string title;
        const Window* owner;
    };

    void setClock(std::uint32_t ms) { now_ = ms; }
    std::uint32_t clock() const { return static_cast<std::uint32_t>(now_); }
    // The clock as a 64-bit count from its start value: it does not wrap.
    std::uint64_t now64() const { return now_; }
    // Moves the clock on by ms milliseconds, firing due timers in time order.
    void advance(std::uint64_t ms);
    // Moves the clock on to the next timer event and delivers it, with any other event due
    // in the same millisecond; false when no timer runs.
    bool advanceToNextTimer();
    // When the next timer event is due, on the 64-bit clock; empty when no timer runs.
    std::optional<std::uint64_t> nextTimerDue();
    // Moves the clock on to the next timer event, if it is due by `limit` on the 64-bit
    // clock, and delivers that one event; false when none is due by then.
    bool fireNextTimer(std::uint64_t limit);

    int beeps() const { return beeps_; }
    const std::vector<MessageBox>& messageBoxes() const { return messageBoxes_; }
    bool quitCalled() const { return quitCalled_; }
    int quitStatus() const { return quitStatus_; }
    int activeTimers() const;
    // Called when a message box is shown, before it is dismissed.
    std::function<void(const MessageBox&)> onMessageBox;
    std::function<void()> onBeep;
    // Called when the program ends, with its exit status.
    std::function<void(int status)> onQuit;

    // Backend
    std::uint64_t milliseconds() override { return now_; }
    // The test moves the clock, and the timers' events come as it passes them.
    void armDeadline(std::uint64_t) override {}
    void cancelDeadline() override {}
    void beep() override;
    void messageBox(std::string_view text, std::string_view title, const Window* owner) override;
    void quit(int status) override;
    void windowOpened(Window&) override {}
    void windowClosed(Window&) override {}
    void windowRaised(Window&) override { ++raises_; }
    void windowChanged(Window&) override {}
    // A fixed, readable rule: one em per wide character, half an em per ASCII character, at
    // the font's pixel size, and a line as high as an em and two pixels.
    TextSize measureLine(const Font& font, std::string_view line) override;

    int raises() const { return raises_; }

private:
    std::uint64_t now_ = 0;  // the clock as a 64-bit count; clockMs() gives its low 32 bits
    int beeps_ = 0;
    int raises_ = 0;
    std::vector<MessageBox> messageBoxes_;
    bool quitCalled_ = false;
    int quitStatus_ = 0;
};

}  // namespace panyon
