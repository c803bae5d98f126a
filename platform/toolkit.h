// The forms toolkit: window lifecycle, event routing and dispatch, and the program's
// services (clock, random generator, beep, message box, end).
//
// Every event enters the model through one of the input functions below. Each runs its
// handler inside dispatch(): a run-time error is caught there, reported in the error
// message box and ends the program; controls of windows closed by the handler are
// destroyed only after it has returned; the program ends when the event leaves no window
// open; and the windows the handler touched are handed to the backend to repaint.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/picture.h"
#include "platform/random_generator.h"
#include "platform/run_time_error.h"
#include "platform/timer_schedule.h"
#include "platform/toolkit_watch.h"

namespace panyon {

class Window;

// Unwinds the running handler when the program ends (End).
struct ProgramEnd {};

class Toolkit {
public:
    Toolkit(Backend& backend, std::string programTitle);
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
    ~Toolkit();

    // --- Window lifecycle -------------------------------------------------------------
    // Show: loads the window if it is not open (builds its controls, runs Form_Load) and
    // makes it visible; an open window is only brought to the front.
    void show(Window& window);
    // Unload: closes the window; its controls are destroyed once the running handler
    // returns and its timers stop at once. The window's own variables keep their values.
    void unload(Window& window);
    // The open windows, oldest first.
    const std::vector<Window*>& openWindows() const { return openWindows_; }

    // --- Services ---------------------------------------------------------------------
    std::uint32_t timeGetTime() { return backend_.clockMs(); }
    float rnd();
    // Reseeds the random generator from the clock.
    void randomize();
    RandomGenerator& random() { return random_; }
    const RandomGenerator& random() const { return random_; }
    void beep() { backend_.beep(); }
    // Modal message box with one OK button and no icon.
    void msgBox(std::string_view text, std::string_view title);
    // End: closes every window without running a handler and stops the program at once.
    [[noreturn]] void end();
    Picture picture(const char* resource);
    // The size of a caption in a font: as wide as its widest line, as high as its lines.
    TextSize measureText(const Font& font, std::string_view text);

    // The program's tick gate, which the handlers of the timers paced by it pass first:
    // given the clock, how many milliseconds until it next lets a step through.
    void setTickGate(std::function<std::uint32_t(std::uint32_t now)> millisecondsUntilOpen)
    {
        tickGate_ = std::move(millisecondsUntilOpen);
    }
    std::uint32_t millisecondsUntilTickGateOpens(std::uint32_t now) const { return tickGate_ ? tickGate_(now) : 0; }

    // The watch told of every input taken, timer event and random draw (nullptr: none).
    void setWatch(ToolkitWatch* watch) { watch_ = watch; }
    // An input or timer event is being handled.
    bool handlingEvent() const { return depth_ > 0; }

    bool ended() const { return ended_; }
    int exitStatus() const { return exitStatus_; }
    const std::string& programTitle() const { return programTitle_; }

    // --- Input, from the backend -------------------------------------------------------
    // The one way in for the player and the desktop (input.h). Mouse places are in the
    // window's client coordinates, in twips, and are held here to what a display can reach.
    // Mouse events go to the topmost child window under the point, else to the topmost
    // visible picture or label, else to the window; a point outside the client area
    // reaches nothing. A press holds the mouse for its receiver until every button is
    // released, wherever the pointer goes; the moment the holder is hidden, the window
    // holds it, and each event goes by place (to the window itself outside the client area).
    // A left press on a button or a rich-text box gives it the focus. A button is clicked
    // when the left button goes down and comes up on it; it looks pressed while the left
    // button that went down on it is held with the pointer over it. Keys go to the window
    // first when key preview is on, then to the focused control: Enter or Space clicks a
    // focused button at once, Tab (Shift+Tab) moves the focus to the next (previous) tab
    // stop. The focused control shows its focus while its window has the keyboard. Only
    // windows with a close box close on request. A window lost from the screen closes
    // where it has a close box; otherwise the program ends with status 1.
    void input(Window& window, const Input& input);
    // The button that looks pressed now, or nullptr.
    const CommandButton* pressedButton() const { return capture_.pressedOver ? capture_.pressedButton : nullptr; }

    // --- Timers, from the backend ---------------------------------------------------------
    // The backend's deadline came (Backend::armDeadline): every timer event due by now runs,
    // each once, the first due first; then the watch hears that the moment is over.
    void deadlineReached();
    // When the next timer event is due, on the backend's count; empty when no timer runs.
    std::optional<std::uint64_t> nextTimerDue() const { return schedule_.firstDue(); }
    // Runs the one timer event due first, if it is due by now: true when one ran. A backend
    // that owns the clock (the headless one) moves it to nextTimerDue() and calls this.
    bool runNextTimerEvent();
    // How many timers run.
    std::size_t runningTimers() const { return schedule_.size(); }
    // Runs a timer's handler at once, whether or not its event is due (the timetable stays).
    void timerFired(Timer& timer);
    // What a press at a client place (twips) would reach as things stand: the control, or
    // nullptr for the window itself or nothing. Nothing changes.
    const Control* controlAt(Window& window, float x, float y) const { return hitTest(window, x, y).receiver; }

    // Runs a handler at the event boundary (see the file comment).
    template <typename Handler>
    void dispatch(Handler&& handler)
    {
        if (ended_ || halted_) return;
        EventScope scope(*this);
        try {
            handler();
        } catch (const RunTimeError& error) {
            fail(error);
        } catch (const ProgramEnd&) {
        }
    }

    // --- Bookkeeping used by the model ---------------------------------------------------
    void controlTouched(Control& control);
    // A timer was built, destroyed, enabled, disabled or given another interval.
    void timerChanged(Timer& timer);
    // A control that was visible has been hidden: if it holds the mouse (or lies in the
    // frame that does), it lets go of it.
    void controlHidden(Control& control);
    // How often a control of a closed window was changed (a fault if ever above 0).
    std::uint64_t detachedTouches() const { return detachedTouches_; }

private:
    // Counts nested events; the outermost one finishes the event when it leaves, also
    // when something other than a run-time error unwinds the handler.
    class EventScope {
    public:
        explicit EventScope(Toolkit& toolkit) : toolkit_(toolkit) { ++toolkit_.depth_; }
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;
        ~EventScope()
        {
            if (--toolkit_.depth_ == 0) toolkit_.afterEvent();
        }

    private:
        Toolkit& toolkit_;
    };

    // The window whose input or timer event is being handled, for the message boxes its
    // handlers show; nested events put back the outer one.
    class EventWindow {
    public:
        EventWindow(Toolkit& toolkit, Window* window) : toolkit_(toolkit), outer_(toolkit.eventWindow_)
        {
            toolkit_.eventWindow_ = window;
        }
        EventWindow(const EventWindow&) = delete;
        EventWindow& operator=(const EventWindow&) = delete;
        ~EventWindow() { toolkit_.eventWindow_ = outer_; }

    private:
        Toolkit& toolkit_;
        Window* outer_;
    };

    struct Capture {
        Window* window = nullptr;
        Control* receiver = nullptr;  // nullptr: the window itself
        std::int16_t buttons = 0;
        // The button the left button went down on, while it is held, and whether the
        // pointer was over it at the last mouse event.
        CommandButton* pressedButton = nullptr;
        bool pressedOver = false;
        // The holder was hidden: the window holds the mouse, and events go by place.
        bool byPlace = false;
    };
    enum class HitKind : std::uint8_t {
        Nothing,  // outside the client area, and nothing holds the mouse
        Window,   // the window itself
        Control,
    };
    struct Hit {
        HitKind kind;
        Control* receiver;  // for HitKind::Control
        float x;            // in the receiver's coordinates
        float y;
    };
    static bool insideClientArea(const Window& window, float x, float y);
    Hit hitTest(Window& window, float x, float y) const;
    // The control that holds the mouse (coordinates made its own), or the one under the point.
    Hit receiverFor(Window& window, float x, float y);
    bool capturing(const Window& window) const { return capture_.window == &window && capture_.buttons != 0; }
    void deliverMouse(Window& window, const Hit& hit, InputKind kind, const MouseEventArgs& args);
    void mouseDown(Window& window, const Input& input);
    void mouseMove(Window& window, const Input& input);
    void mouseUp(Window& window, const Input& input);
    void keyDown(Window& window, const Input& input);
    // The pressed button's look after a mouse event at (x, y) of the window.
    void notePressedLook(Window& window, float x, float y);
    void setPressed(CommandButton* button, bool over);
    // Runs the event of a timer of the timetable and sets its next one.
    void runTimerEvent(Timer* timer);
    // The backend's deadline follows the first event of the timetable.
    void armFirstDeadline();
    void fail(const RunTimeError& error);
    void afterEvent();
    void flushClosed();
    void endProgram(int status);

    Backend& backend_;
    std::string programTitle_;
    std::function<std::uint32_t(std::uint32_t now)> tickGate_;
    RandomGenerator random_;
    std::vector<Window*> openWindows_;
    struct Closed {
        Window* window;
        std::vector<std::unique_ptr<Control>> controls;
    };
    std::vector<Closed> closed_;
    std::map<std::string, Picture, std::less<>> pictures_;
    Capture capture_;
    TimerSchedule schedule_;
    std::optional<std::uint64_t> armedDeadline_;
    Window* eventWindow_ = nullptr;
    ToolkitWatch* watch_ = nullptr;
    int depth_ = 0;
    bool ended_ = false;
    bool halted_ = false;
    int exitStatus_ = 0;
    std::uint64_t detachedTouches_ = 0;
};

}  // namespace panyon
