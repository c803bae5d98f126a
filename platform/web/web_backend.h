// The browser backend: each open window is a window of the page (site/page.js keeps its
// title bar, place, stacking and which window has the keys); its client area is one canvas
// on which the backend paints the controls as the model has them, and its rich-text box is
// a scrolling part of the page. Pointer, key, close and activation events come back from
// the page raw, as Input values. The game's clock is the page's (performance.now(), held
// while the page is hidden), paced (platform/paced_clock.h); it wakes the toolkit's
// timetable through the page's one setTimeout.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/paced_clock.h"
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
    // A key press or release with its KeyboardEvent.key (the model is told of presses).
    void key(int window, const char* keyName, int shift, bool down);
    void closeRequest(int window);
    // Whether a finger put down at a client place in CSS pixels presses where it is (a
    // command button, the rich-text box with its scroll bar) rather than steering.
    bool pressesInPlace(int window, double x, double y);
    // The rich-text box's text stands at top of a document, in CSS pixels, in a view.
    void richTextScrolled(int window, double top, double document, double view);
    void scrollRepeat(int window);
    // The page gave the window the keys (active) or took them away.
    void activation(int window, bool active);
    // The clock's setTimeout came.
    void deadlineDue();
    // The game's clock.
    PacedClock& clock() { return clock_; }
    // Draws what changed since the last paint.
    void paint();
    // Everything of the window is painted again (a new devicePixelRatio).
    void invalidate(int window);

    // Backend
    std::uint64_t milliseconds() override;
    void armDeadline(std::uint64_t atMilliseconds) override;
    void cancelDeadline() override;
    void inputArriving() override { clock_.inputArriving(); }
    void beep() override;
    void messageBox(std::string_view text, std::string_view title, const Window* owner) override;
    void quit(int status) override;
    void windowOpened(Window& window) override;
    void windowClosed(Window& window) override;
    void windowRaised(Window& window) override;
    void windowChanged(Window& window) override;
    TextSize measureLine(const Font& font, std::string_view line) override;

private:
    struct OpenWindow {
        Window* window;
        std::unique_ptr<WindowPainter> painter;
        std::string caption;
    };
    OpenWindow* find(int id);
    void deliver(int id, const Input& input);
    void requestPaint();

    // The clock's wake-ups: the page's one timer.
    class ClockWake : public PacedClock::Host {
    public:
        std::int64_t monotonicNanoseconds() override;
        void wakeAt(std::int64_t monotonicNanoseconds) override;
        void cancelWake() override;
    };

    std::map<int, OpenWindow> windows_;
    int nextWindowId_ = 1;
    ClockWake wake_;
    PacedClock clock_;
    bool paintRequested_ = false;
};

}  // namespace panyon::web
