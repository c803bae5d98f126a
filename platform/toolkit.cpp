#include "platform/toolkit.h"

#include <algorithm>
#include <cmath>

#include "platform/caption_lines.h"
#include "platform/frame_metrics.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"

namespace panyon {

namespace {

bool contains(const Control& control, float x, float y)
{
    return x >= control.left() && x < control.left() + control.width() && y >= control.top() &&
           y < control.top() + control.height();
}

// The control's top-left corner in its window's client coordinates.
void originOf(const Control& control, float& x, float& y)
{
    x = control.left();
    y = control.top();
    if (const Frame* frame = control.container()) {
        x += frame->left();
        y += frame->top();
    }
}

}  // namespace

float holdToPointerReach(double twips)
{
    if (std::isnan(twips)) return 0;
    return static_cast<float>(std::clamp<double>(twips, kPointerReachMinTwips, kPointerReachMaxTwips));
}

Toolkit::Toolkit(Backend& backend, std::string programTitle)
    : backend_(backend), programTitle_(std::move(programTitle))
{
    backend_.attach(*this);
}

Toolkit::~Toolkit()
{
    // The backend may outlive the toolkit: its deadline must not wake a toolkit that is gone.
    if (armedDeadline_) backend_.cancelDeadline();
}

// --- Window lifecycle ---------------------------------------------------------------

void Toolkit::show(Window& window)
{
    if (ended_) return;
    if (window.isOpen()) {
        backend_.windowRaised(window);
        return;
    }
    window.build();
    window.open_ = true;
    openWindows_.push_back(&window);
    for (const auto& control : window.controls()) {
        if (auto* timer = dynamic_cast<Timer*>(control.get())) timerChanged(*timer);
    }
    window.Form_Load();
    if (!window.isOpen()) return;
    window.focusFirst();
    backend_.windowOpened(window);
}

void Toolkit::unload(Window& window)
{
    if (!window.isOpen()) return;
    window.open_ = false;
    openWindows_.erase(std::remove(openWindows_.begin(), openWindows_.end(), &window), openWindows_.end());
    if (capture_.window == &window) capture_ = {};
    std::vector<std::unique_ptr<Control>> controls = window.takeControls();
    for (const auto& control : controls) {
        if (auto* timer = dynamic_cast<Timer*>(control.get())) timerChanged(*timer);
    }
    backend_.windowClosed(window);
    closed_.push_back({&window, std::move(controls)});
    if (depth_ == 0) flushClosed();
}

void Toolkit::flushClosed()
{
    std::vector<Closed> closed = std::move(closed_);
    closed_.clear();
    for (Closed& entry : closed) {
        // A window shown again in the same event is bound to its new controls already.
        if (!entry.window->isOpen()) entry.window->unbind();
        entry.controls.clear();
    }
}

// --- Services -------------------------------------------------------------------------

float Toolkit::rnd()
{
    const float value = random_.next();
    if (watch_ != nullptr) watch_->randomDrawn(value);
    return value;
}

void Toolkit::randomize() { random_.reseed(backend_.clockMs()); }

void Toolkit::msgBox(std::string_view text, std::string_view title) { backend_.messageBox(text, title, eventWindow_); }

void Toolkit::end()
{
    endProgram(0);
    throw ProgramEnd{};
}

void Toolkit::endProgram(int status)
{
    if (ended_) return;
    ended_ = true;
    exitStatus_ = status;
    while (!openWindows_.empty()) unload(*openWindows_.back());
    schedule_.clear();
    armFirstDeadline();
    backend_.quit(status);
}

TextSize Toolkit::measureText(const Font& font, std::string_view text)
{
    TextSize size{0, 0};
    for (const std::string_view line : captionLines(text)) {
        const TextSize measured = backend_.measureLine(font, line);
        size.width = std::max(size.width, measured.width);
        size.height += measured.height;
    }
    return size;
}

Picture Toolkit::picture(const char* resource)
{
    auto found = pictures_.find(resource);
    if (found != pictures_.end()) return found->second;
    Picture picture = std::make_shared<const PictureData>(PictureData{resource});
    pictures_.emplace(resource, picture);
    return picture;
}

// --- Dispatch ---------------------------------------------------------------------------

void Toolkit::fail(const RunTimeError& error)
{
    halted_ = true;
    schedule_.clear();
    armFirstDeadline();
    const std::string text = "実行時エラー '" + std::to_string(error.number()) + "':\n\n" + error.text();
    backend_.messageBox(text, programTitle_, eventWindow_);
    endProgram(1);
}

void Toolkit::afterEvent()
{
    flushClosed();
    if (ended_) return;
    if (openWindows_.empty()) {
        // Closing the last open window ends the program.
        endProgram(0);
        flushClosed();
        return;
    }
    for (Window* window : openWindows_) {
        if (!window->touched()) continue;
        window->clearTouched();
        backend_.windowChanged(*window);
    }
}

void Toolkit::controlTouched(Control& control)
{
    if (control.detached()) {
        ++detachedTouches_;
        return;
    }
    control.window().markTouched();
}

// --- Timers --------------------------------------------------------------------------------

void Toolkit::timerChanged(Timer& timer)
{
    if (halted_ || ended_) return;
    schedule_.changed(timer, backend_.milliseconds());
    armFirstDeadline();
}

void Toolkit::armFirstDeadline()
{
    const std::optional<std::uint64_t> first = schedule_.firstDue();
    if (first == armedDeadline_) return;
    armedDeadline_ = first;
    if (first) {
        backend_.armDeadline(*first);
    } else {
        backend_.cancelDeadline();
    }
}

void Toolkit::runTimerEvent(Timer* timer)
{
    // Whether the event went through the tick gate: it was open as the event began, and the
    // step the event ran has shut it.
    const bool gateWasOpen = millisecondsUntilTickGateOpens(backend_.clockMs()) == 0;
    schedule_.eventBegins(timer, backend_.milliseconds());
    timerFired(*timer);
    const bool passedTheGate = gateWasOpen && millisecondsUntilTickGateOpens(backend_.clockMs()) != 0;
    schedule_.eventEnded(timer, backend_.milliseconds(), passedTheGate);
}

bool Toolkit::runNextTimerEvent()
{
    Timer* timer = schedule_.firstDueBy(backend_.milliseconds());
    if (timer == nullptr) return false;
    runTimerEvent(timer);
    armFirstDeadline();
    return true;
}

void Toolkit::deadlineReached()
{
    // The deadline armed has come: the next one is armed afresh, even at the same reading.
    armedDeadline_.reset();
    const std::uint64_t now = backend_.milliseconds();
    for (Timer* timer : schedule_.dueBy(now)) {
        // An earlier event of this turn may have stopped, moved or destroyed the timer.
        if (!schedule_.isDueBy(timer, now)) continue;
        runTimerEvent(timer);
    }
    armFirstDeadline();
    if (watch_ != nullptr) watch_->momentOver();
}

void Toolkit::timerFired(Timer& timer)
{
    const EventWindow scope(*this, &timer.window());
    bool watched = false;
    dispatch([&] {
        if (!timer.active()) return;
        if (watch_ != nullptr) {
            watch_->timerEventBegins(timer);
            watched = true;
        }
        if (timer.TimerEvent) timer.TimerEvent();
    });
    if (watched && watch_ != nullptr) watch_->eventEnds();
}

// --- Input --------------------------------------------------------------------------------

bool Toolkit::insideClientArea(const Window& window, float x, float y)
{
    return x >= 0 && x < window.clientWidth() && y >= 0 && y < window.clientHeight();
}

Toolkit::Hit Toolkit::hitTest(Window& window, float x, float y) const
{
    // A window sees the mouse only over its client area, unless it holds the mouse.
    if (!insideClientArea(window, x, y)) return {HitKind::Nothing, nullptr, x, y};
    for (Control* child : window.childWindows()) {
        if (!child->visible() || !contains(*child, x, y)) continue;
        const float localX = x - child->left();
        const float localY = y - child->top();
        if (auto* frame = dynamic_cast<Frame*>(child)) {
            // The frame clips its children: only the part inside it can be hit.
            for (Control* inner : frame->children()) {
                if (inner->visible() && inner->takesMouse() && contains(*inner, localX, localY)) {
                    return {HitKind::Control, inner, localX - inner->left(), localY - inner->top()};
                }
            }
        }
        return {HitKind::Control, child, localX, localY};
    }
    for (Control* control : window.drawnStack()) {
        if (control->visible() && control->takesMouse() && contains(*control, x, y)) {
            return {HitKind::Control, control, x - control->left(), y - control->top()};
        }
    }
    return {HitKind::Window, nullptr, x, y};
}

void Toolkit::deliverMouse(Window& window, const Hit& hit, InputKind kind, const MouseEventArgs& args)
{
    if (hit.kind == HitKind::Nothing) return;
    if (hit.kind == HitKind::Window) {
        if (kind == InputKind::MouseDown) window.Form_MouseDown(args);
        return;
    }
    const auto& handler = kind == InputKind::MouseDown   ? hit.receiver->MouseDown
                          : kind == InputKind::MouseMove ? hit.receiver->MouseMove
                                                         : hit.receiver->MouseUp;
    if (handler) handler(args);
}

Toolkit::Hit Toolkit::receiverFor(Window& window, float x, float y)
{
    if (!capturing(window)) return hitTest(window, x, y);
    if (capture_.byPlace) {
        const Hit hit = hitTest(window, x, y);
        return hit.kind == HitKind::Nothing ? Hit{HitKind::Window, nullptr, x, y} : hit;
    }
    Control* receiver = capture_.receiver;
    if (receiver == nullptr) return {HitKind::Window, nullptr, x, y};
    float originX = 0, originY = 0;
    originOf(*receiver, originX, originY);
    return {HitKind::Control, receiver, x - originX, y - originY};
}

void Toolkit::controlHidden(Control& control)
{
    if (capture_.window != &control.window() || capture_.buttons == 0) return;
    const auto within = [&](const Control* held) {
        return held != nullptr && (held == &control || held->container() == &control);
    };
    // A hidden holder holds the mouse no more: until every button is up the window keeps
    // it, and each event goes to what lies under the pointer. A hidden button is pressed
    // no more either: it cannot be clicked by the release.
    if (within(capture_.receiver)) {
        capture_.receiver = nullptr;
        capture_.byPlace = true;
    }
    if (within(capture_.pressedButton)) setPressed(nullptr, false);
}

void Toolkit::setPressed(CommandButton* button, bool over)
{
    CommandButton* was = capture_.pressedOver ? capture_.pressedButton : nullptr;
    capture_.pressedButton = button;
    capture_.pressedOver = button != nullptr && over;
    CommandButton* now = capture_.pressedOver ? capture_.pressedButton : nullptr;
    if (was == now) return;
    if (was != nullptr) controlTouched(*was);
    if (now != nullptr) controlTouched(*now);
}

void Toolkit::notePressedLook(Window& window, float x, float y)
{
    CommandButton* pressed = capture_.pressedButton;
    if (pressed == nullptr || capture_.window != &window) return;
    setPressed(pressed, hitTest(window, x, y).receiver == pressed);
}

void Toolkit::input(Window& window, const Input& input)
{
    // The backend's clock comes up to the input first (it may run timer events due by then).
    backend_.inputArriving();
    const EventWindow scope(*this, &window);
    // The handlers see a mouse place held to the pointer's reach (other inputs have none).
    Input held = input;
    held.x = holdToPointerReach(input.x);
    held.y = holdToPointerReach(input.y);
    bool watched = false;
    dispatch([&] {
        if (!window.isOpen()) return;
        CommandButton* clicked = held.clicked;
        if (held.kind == InputKind::Click &&
            (clicked == nullptr || clicked->detached() || &clicked->window() != &window)) {
            return;
        }
        if (watch_ != nullptr) {
            watch_->inputBegins(window, held);
            watched = true;
        }
        switch (held.kind) {
        case InputKind::MouseDown: mouseDown(window, held); break;
        case InputKind::MouseMove: mouseMove(window, held); break;
        case InputKind::MouseUp: mouseUp(window, held); break;
        case InputKind::KeyDown: keyDown(window, held); break;
        case InputKind::Click:
            if (clicked->Click) clicked->Click();
            break;
        case InputKind::CloseRequest:
            if (window.design().closeBox) unload(window);
            break;
        case InputKind::WindowLost:
            // As closed by the player where the design lets the player close it; a window
            // that only the game closes cannot go on without being seen.
            if (window.design().closeBox) {
                unload(window);
            } else {
                endProgram(1);
            }
            break;
        case InputKind::Activation:
            if (window.active_ == held.active) return;
            window.active_ = held.active;
            // The focused control shows its focus only while the window has the keyboard.
            if (window.focused() != nullptr) window.markTouched();
            break;
        }
    });
    if (watched && watch_ != nullptr) watch_->eventEnds();
}

void Toolkit::mouseDown(Window& window, const Input& input)
{
    const auto x = static_cast<float>(input.x), y = static_cast<float>(input.y);
    const bool held = capturing(window);
    const Hit hit = receiverFor(window, x, y);
    if (hit.kind == HitKind::Nothing) return;
    if (!held) capture_ = {&window, hit.receiver, 0, nullptr, false, false};
    capture_.buttons = static_cast<std::int16_t>(capture_.buttons | input.button);
    // The left button presses a button (and gives the focus) only where it lands on it:
    // a press that goes to a control holding the mouse from elsewhere presses nothing.
    if (input.button == kLeftButton && hit.receiver != nullptr && hit.receiver->takesFocus() &&
        hitTest(window, x, y).receiver == hit.receiver) {
        window.setFocus(hit.receiver);
        if (auto* button = dynamic_cast<CommandButton*>(hit.receiver)) setPressed(button, true);
    }
    notePressedLook(window, x, y);
    deliverMouse(window, hit, input.kind, {input.button, input.shift, hit.x, hit.y});
}

void Toolkit::mouseMove(Window& window, const Input& input)
{
    const auto x = static_cast<float>(input.x), y = static_cast<float>(input.y);
    const Hit hit = receiverFor(window, x, y);
    notePressedLook(window, x, y);
    deliverMouse(window, hit, input.kind, {input.held, input.shift, hit.x, hit.y});
}

void Toolkit::mouseUp(Window& window, const Input& input)
{
    const auto x = static_cast<float>(input.x), y = static_cast<float>(input.y);
    const Hit hit = receiverFor(window, x, y);
    CommandButton* pressed = nullptr;
    if (capturing(window)) {
        capture_.buttons = static_cast<std::int16_t>(capture_.buttons & ~input.button);
        if (input.button == kLeftButton) {
            pressed = capture_.pressedButton;
            setPressed(nullptr, false);
        } else {
            notePressedLook(window, x, y);
        }
        if (capture_.buttons == 0) {
            setPressed(nullptr, false);
            capture_ = {};
        }
    }
    deliverMouse(window, hit, input.kind, {input.button, input.shift, hit.x, hit.y});
    // A button is clicked when the press and the release both land on it.
    if (pressed != nullptr && window.isOpen() && !pressed->detached() && hitTest(window, x, y).receiver == pressed &&
        pressed->Click) {
        pressed->Click();
    }
}

void Toolkit::keyDown(Window& window, const Input& input)
{
    std::int16_t code = input.keyCode;
    if (window.design().keyPreview) {
        window.Form_KeyDown(code, input.shift);
        if (!window.isOpen() || code == 0) return;
    }
    if (code == codeOf(VirtualKey::Tab)) {
        window.moveFocus((input.shift & 1) == 0);
        return;
    }
    if (auto* button = dynamic_cast<CommandButton*>(window.focused());
        button != nullptr && (code == codeOf(VirtualKey::Enter) || code == codeOf(VirtualKey::Space)) && button->Click) {
        button->Click();
    }
}

}  // namespace panyon
