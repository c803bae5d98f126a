// What the forms model asks of the machine it runs on. The headless backend (tests and
// tools: the test owns the clock, nothing is drawn), the Qt backend (the desktop program)
// and the browser backend (the page) implement it.
//
// A backend only translates and draws: it hands the toolkit every input raw (Toolkit::input),
// wakes it when its one deadline comes (Toolkit::deadlineReached), measures lines of text,
// and shows what the model holds. Every decision (routing, clicks, focus, looks, which timer
// fires when) is the toolkit's.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/design.h"

namespace panyon {

class Toolkit;
class Window;
struct Input;

struct TextSize {
    float width;   // twips
    float height;  // twips
};

class Backend {
public:
    virtual ~Backend() = default;

    // The toolkit attaches itself when it is made.
    void attach(Toolkit& toolkit) { toolkit_ = &toolkit; }
    Toolkit* toolkit() const { return toolkit_; }

    // Milliseconds since the system started; this count does not wrap.
    virtual std::uint64_t milliseconds() = 0;
    // The same as the 32-bit clock the rules read, which wraps after about 49.7 days.
    std::uint32_t clockMs() { return static_cast<std::uint32_t>(milliseconds()); }

    // The toolkit's timers want the next event when milliseconds() reaches this reading
    // (one already passed: as soon as the backend can): the backend then calls
    // Toolkit::deadlineReached. There is one deadline at a time; arming again moves it.
    virtual void armDeadline(std::uint64_t atMilliseconds) = 0;
    virtual void cancelDeadline() = 0;
    // An input is at the model's door: a backend whose clock follows real time brings it up
    // to now first, reaching the deadline on the way if it is due by then, so that the input
    // comes after the timer events due by its moment, as it does in the time order of a
    // replay.
    virtual void inputArriving() {}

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
    // After each event: the window's controls, caption or looks changed and it must be
    // redrawn.
    virtual void windowChanged(Window& window) = 0;

    // Width and height of one line of text in a font (no line breaks in it).
    virtual TextSize measureLine(const Font& font, std::string_view line) = 0;

    // While a replay plays, the viewer's own inputs go here instead of to the model.
    std::function<void(Window& window, const Input& input)> viewerInput;

private:
    Toolkit* toolkit_ = nullptr;
};

}  // namespace panyon
