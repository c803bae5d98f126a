// What the forms model asks of the machine it runs on. Two backends implement it: the
// headless one for tests (the test owns the clock, nothing is drawn) and the Qt one for
// the program (real windows and widgets).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/design.h"

namespace panyon {

class Toolkit;
class Window;
class Timer;
struct Input;

struct TextSize {
    float width;   // twips
    float height;  // twips
};

class Backend {
public:
    virtual ~Backend() = default;

    // The toolkit attaches itself when it is made; a backend hands it every input (see
    // Toolkit::input) and every timer event.
    void attach(Toolkit& toolkit) { toolkit_ = &toolkit; }
    Toolkit* toolkit() const { return toolkit_; }

    // Milliseconds since the system started, 32-bit, wrapping.
    virtual std::uint32_t clockMs() = 0;
    virtual void beep() = 0;
    // A modal message box with one OK button and no icon, over the window whose event shows
    // it (nullptr: none); returns when it is dismissed.
    virtual void messageBox(std::string_view text, std::string_view title, const Window* owner) = 0;
    // Ends the program with this exit status once the current event has returned.
    virtual void quit(int status) = 0;

    // A window has been loaded and is to be shown; its controls stand as Load left them.
    virtual void windowOpened(Window& window) = 0;
    // A window has been closed; its controls are about to be destroyed.
    virtual void windowClosed(Window& window) = 0;
    // Showing an open window brings it to the front.
    virtual void windowRaised(Window& window) = 0;
    // After each event: the window's controls or caption changed and it must be redrawn.
    virtual void windowChanged(Window& window) = 0;

    // A timer was built, destroyed, enabled, disabled or given another interval.
    virtual void timerChanged(Timer& timer) = 0;
    // A run-time error is being reported: no timer may fire any more.
    virtual void haltTimers() = 0;

    // An input is at the model's door: a backend whose clock follows real time brings it up
    // to now first, running the timer events due by then, so that the input comes after them
    // as it does in the time order of a replay.
    virtual void inputArriving() {}

    // While a replay plays, the viewer's own inputs go here instead of to the model.
    std::function<void(Window& window, const Input& input)> viewerInput;

    // Size of a caption in a font, for labels that size themselves to their text.
    virtual TextSize measureText(const Font& font, std::string_view text) = 0;

private:
    Toolkit* toolkit_ = nullptr;
};

}  // namespace panyon
