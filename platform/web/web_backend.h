// The browser backend: each open window is a window of the page (site/page.js keeps its
// title bar, place, stacking and focus); its client area is one canvas on which the
// backend paints the controls, and its rich-text box is a scrolling part of the page.
// Pointer, key and close events come back from the page as Input values; the clock is
// performance.now(), paced (platform/paced_clock.h), and wakes through one setTimeout.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/real_time_timers.h"
#include "platform/web/window_painter.h"

namespace panyon::web {

class WebBackend : public Backend {
public:
    WebBackend();
    ~WebBackend() override;

    // --- From the page ----------------------------------------------------------------------
    // A pointer press (kind 0), move (1) or release (2) at a client place in CSS pixels;
    // button is the one that changed (1 left, 2 right, 4 middle), held the buttons down.
    void pointer(int window, int kind, int button, int held, int shift, double x, double y);
    // A key press or release with its KeyboardEvent.key.
    void key(int window, const char* keyName, int shift, bool down);
    void closeRequest(int window);
    void timerDue(int timer);
    // The game's clock.
    PacedClock& clock() { return timers_.clock; }
    // Draws what changed since the last paint.
    void paint();
    // Everything of the window is painted again (a new devicePixelRatio).
    void invalidate(int window);

    // Backend
    std::uint32_t clockMs() override;
    void beep() override;
    void messageBox(std::string_view text, std::string_view title, const Window* owner) override;
    void quit(int status) override;
    void windowOpened(Window& window) override;
    void windowClosed(Window& window) override;
    void windowRaised(Window& window) override;
    void windowChanged(Window& window) override;
    void timerChanged(Timer& timer) override;
    void haltTimers() override;
    void inputArriving() override { timers_.clock.inputArriving(); }
    TextSize measureText(const Font& font, std::string_view text) override;

private:
    struct OpenWindow {
        Window* window;
        std::unique_ptr<WindowPainter> painter;
        std::string caption;
    };
    OpenWindow* find(int id);
    void deliver(int id, const Input& input);
    void requestPaint();

    std::map<int, OpenWindow> windows_;
    int nextWindowId_ = 1;
    // The clock's wake-ups: one timer of the page.
    class ClockWake : public PacedClock::Host {
    public:
        std::int64_t monotonicNanoseconds() override;
        void wakeAt(std::int64_t monotonicNanoseconds) override;
        void cancelWake() override;
    };
    static constexpr int kClockWake = 1;

    ClockWake wake_;
    RealTimeTimers timers_;
    bool paintRequested_ = false;
};

}  // namespace panyon::web
