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
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/picture.h"
#include "platform/random_generator.h"
#include "platform/run_time_error.h"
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
    void beep() { backend_.beep(); }
    // Modal message box with one OK button and no icon.
    void msgBox(std::string_view text, std::string_view title);
    // End: closes every window without running a handler and stops the program at once.
    [[noreturn]] void end();
    Picture picture(const char* resource);
    TextSize measureText(const Font& font, std::string_view text) { return backend_.measureText(font, text); }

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
    // window's client coordinates, in twips, and are held to what a display can reach.
    // Mouse events go to the topmost child window under the point, else to the topmost
    // visible picture or label, else to the window; a point outside the client area
    // reaches nothing. A press holds the mouse for its receiver until every button is
    // released, wherever the pointer goes; once the holder is hidden, the window holds it
    // and events go by place. Keys go to the window first when key preview is on, then to
    // the focused control (Space or Enter press a focused button, Tab moves on). Only
    // windows with a close box close on request. A window lost from the screen closes
    // where it has a close box; otherwise the program ends with status 1.
    void input(Window& window, const Input& input);
    void timerFired(Timer& timer);
    // From a backend that runs in real time: every timer event due at this moment has run.
    void momentOver()
    {
        if (watch_ != nullptr) watch_->momentOver();
    }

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
    void timerChanged(Timer& timer) { backend_.timerChanged(timer); }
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
        CommandButton* pressedButton = nullptr;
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
    // Visible, in a visible container, and of an open window.
    static bool showing(const Control& control);
    Hit hitTest(Window& window, float x, float y) const;
    // The control that holds the mouse (coordinates made its own), or the one under the point.
    Hit receiverFor(Window& window, float x, float y);
    bool capturing(const Window& window) const { return capture_.window == &window && capture_.buttons != 0; }
    void deliverMouse(Window& window, const Hit& hit, InputKind kind, const MouseEventArgs& args);
    void mouseDown(Window& window, const Input& input);
    void mouseMove(Window& window, const Input& input);
    void mouseUp(Window& window, const Input& input);
    void keyDown(Window& window, const Input& input);
    // The window takes the input: it is open, and a click's button or a focus change's
    // control is its own and still there.
    static bool takes(const Window& window, const Input& input);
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
    Window* eventWindow_ = nullptr;
    ToolkitWatch* watch_ = nullptr;
    int depth_ = 0;
    bool ended_ = false;
    bool halted_ = false;
    int exitStatus_ = 0;
    std::uint64_t detachedTouches_ = 0;
};

}  // namespace panyon
