#include "platform/toolkit.h"

#include <algorithm>
#include <cmath>

#include "platform/frame_metrics.h"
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

Input Input::click(CommandButton& button) { return {.kind = InputKind::Click, .control = &button}; }

Toolkit::Toolkit(Backend& backend, std::string programTitle)
    : backend_(backend), programTitle_(std::move(programTitle))
{
    backend_.attach(*this);
}

Toolkit::~Toolkit() = default;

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
        if (auto* timer = dynamic_cast<Timer*>(control.get())) backend_.timerChanged(*timer);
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
        if (auto* timer = dynamic_cast<Timer*>(control.get())) backend_.timerChanged(*timer);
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
    backend_.quit(status);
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
    backend_.haltTimers();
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

// --- Input --------------------------------------------------------------------------------

bool Toolkit::insideClientArea(const Window& window, float x, float y)
{
    return x >= 0 && x < window.clientWidth() && y >= 0 && y < window.clientHeight();
}

bool Toolkit::showing(const Control& control)
{
    if (control.detached() || !control.visible()) return false;
    const Frame* frame = control.container();
    return frame == nullptr || frame->visible();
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
    // A holder that has been hidden holds the mouse no more: until every button is up the
    // window keeps it, and each event goes to what lies under the pointer.
    if (capture_.receiver != nullptr && !showing(*capture_.receiver)) {
        capture_.receiver = nullptr;
        capture_.byPlace = true;
    }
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

bool Toolkit::takes(const Window& window, const Input& input)
{
    if (!window.isOpen()) return false;
    if (input.kind == InputKind::Click) {
        auto* button = dynamic_cast<CommandButton*>(input.control);
        return button != nullptr && !button->detached() && &button->window() == &window;
    }
    if (input.kind == InputKind::FocusChange) {
        const Control* control = input.control;
        return control == nullptr || (!control->detached() && &control->window() == &window);
    }
    return true;
}

void Toolkit::input(Window& window, const Input& input)
{
    // The backend's clock comes up to the input first (it may run timer events due by then).
    backend_.inputArriving();
    const EventWindow scope(*this, &window);
    Input held = input;
    held.x = holdToPointerReach(input.x);
    held.y = holdToPointerReach(input.y);
    bool watched = false;
    dispatch([&] {
        if (!takes(window, held)) return;
        if (watch_ != nullptr) {
            watch_->inputBegins(window, held);
            watched = true;
        }
        switch (held.kind) {
        case InputKind::MouseDown: mouseDown(window, held); break;
        case InputKind::MouseMove: mouseMove(window, held); break;
        case InputKind::MouseUp: mouseUp(window, held); break;
        case InputKind::KeyDown: keyDown(window, held); break;
        case InputKind::Click: {
            auto* button = static_cast<CommandButton*>(held.control);
            if (button->Click) button->Click();
            break;
        }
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
        case InputKind::FocusChange: window.focused_ = held.control; break;
        }
    });
    if (watched && watch_ != nullptr) watch_->eventEnds();
}

void Toolkit::mouseDown(Window& window, const Input& input)
{
    const bool held = capturing(window);
    const Hit hit = receiverFor(window, input.x, input.y);
    if (hit.kind == HitKind::Nothing) return;
    if (!held) capture_ = {&window, hit.receiver, 0, nullptr, false};
    capture_.buttons = static_cast<std::int16_t>(capture_.buttons | input.button);
    if (auto* pressed = dynamic_cast<CommandButton*>(hit.receiver); pressed != nullptr && input.button == kLeftButton) {
        capture_.pressedButton = pressed;
        window.setFocus(pressed);
    }
    deliverMouse(window, hit, input.kind, {input.button, input.shift, hit.x, hit.y});
}

void Toolkit::mouseMove(Window& window, const Input& input)
{
    const Hit hit = receiverFor(window, input.x, input.y);
    deliverMouse(window, hit, input.kind, {input.button, input.shift, hit.x, hit.y});
}

void Toolkit::mouseUp(Window& window, const Input& input)
{
    const Hit hit = receiverFor(window, input.x, input.y);
    CommandButton* pressed = nullptr;
    if (capturing(window)) {
        capture_.buttons = static_cast<std::int16_t>(capture_.buttons & ~input.button);
        if (input.button == kLeftButton) {
            pressed = capture_.pressedButton;
            capture_.pressedButton = nullptr;
        }
        if (capture_.buttons == 0) capture_ = {};
    }
    deliverMouse(window, hit, input.kind, {input.button, input.shift, hit.x, hit.y});
    // A button is clicked when the press and the release both land on it.
    if (pressed != nullptr && window.isOpen() && !pressed->detached() &&
        hitTest(window, input.x, input.y).receiver == pressed && pressed->Click) {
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
    constexpr std::int16_t kTab = 9, kEnter = 13, kSpace = 32;
    if (code == kTab) {
        window.moveFocus((input.shift & 1) == 0);
        return;
    }
    if (auto* button = dynamic_cast<CommandButton*>(window.focused());
        button != nullptr && (code == kEnter || code == kSpace) && button->Click) {
        button->Click();
    }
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

}  // namespace panyon
