// The browser backend: each open window is a window of the page (site/page.js keeps its
// title bar, place, stacking and which window has the keys); its client area is one canvas
// on which the page carries out the toolkit's draw list of what changed, handed over once a
// paint as one run of numbers in the program's memory. Pointer, wheel, key, close and
// activation events come back from the page raw, as Input values. The game's clock is the
// page's (performance.now(), held while the page is hidden), paced (platform/paced_clock.h);
// it wakes the toolkit's timetable through the page's one setTimeout.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/draw_list.h"
#include "platform/input.h"
#include "platform/paced_clock.h"

namespace panyon::web {

// The page's font for a design font: the CSS font shorthand of the face the page carries
// for it at the font's pixel size, e.g. "italic bold 16px PanyonPGothic".
std::string cssFont(const Font& font);

class WebBackend : public Backend {
public:
    WebBackend();
    ~WebBackend() override;

    // --- From the page ----------------------------------------------------------------------
    // A pointer press (kind 0), move (1) or release (2) at a client place in CSS pixels;
    // button is the one that changed (1 left, 2 right, 4 middle), held the buttons down.
    void pointer(int window, int kind, int button, int held, int shift, double x, double y);
    // The wheel turned by steps at a client place.
    void wheel(int window, double steps, double x, double y);
    // A key press or release with its KeyboardEvent.key (the model is told of presses).
    void key(int window, const char* keyName, int shift, bool down);
    void closeRequest(int window);
    // What a finger put down at a client place in CSS pixels does: 0 steers (the pointer
    // stands above it), 1 presses where it is (a command button, a scroll bar), 2 scrolls
    // the text under it as it is drawn along.
    int touchRole(int window, double x, double y);
    // The page gave the window the keys (active) or took them away.
    void activation(int window, bool active);
    // The clock's setTimeout came.
    void deadlineDue();
    // The game's clock.
    PacedClock& clock() { return clock_; }
    // Has the page draw what changed since the last paint.
    void paint();
    // Everything of the window is drawn again at the next paint (a new devicePixelRatio).
    void invalidate(int window);
    // The list that draws the whole of a window as it is now (for the page's tests), or
    // nullptr when there is no such window.
    const DrawList* wholeList(int window);
    Window* window(int id);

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
        std::string caption;
        bool whole = true;  // drawn whole at the next paint
    };
    OpenWindow* find(int id);
    int idOf(const Window* window) const;
    void deliver(int id, const Input& input);
    void requestPaint();
    static std::vector<PixelRect> wholeArea(const Window& window);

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
    DrawList list_;
    std::vector<std::int32_t> frame_;  // the frame handed to the page: each window's head and list
};

}  // namespace panyon::web
