// A window of the forms model: caption, client size, frame style, colours, icon, key
// preview and its controls, built from design data each time it is shown.
//
// A window object lives as long as the program; its own variables are plain members of
// its class and survive a close. Showing builds the controls and runs Form_Load; closing
// destroys them (after the running handler has returned) and stops their timers.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/design.h"
#include "platform/frame_metrics.h"

namespace panyon {

class Toolkit;
class Window;

// Connects a window's typed control pointers to the controls just built and wires their
// handlers in the same call, one line a control; or sets the pointers back to nothing once
// the controls are destroyed. A handler is a member function of the window W:
//   bind(Command2, "Command2", &Form3::Command2_Click)       a button's Click
//   bind(Timer1, "Timer1", &Form2::Timer1_Timer)             a timer's Timer event
//   bind(Image1, "Image1", &Form1::Image1_MouseDown, &Form1::Image1_MouseMove, &Form1::Image1_MouseUp)
//   bind(Command1, "Command1", &Form3::Command1_Click)       a button array's Click(index)
class ControlBinder {
public:
    ControlBinder(Window& window, bool binding) : window_(window), binding_(binding) {}

    template <typename T>
    void bind(T*& slot, const char* name, std::int16_t index = -1)
    {
        if (!binding_) {
            slot = nullptr;
            return;
        }
        slot = dynamic_cast<T*>(lookup(name, index));
        if (slot == nullptr) throw std::logic_error(std::string("design has no control of that kind: ") + name);
    }

    template <typename T, std::size_t N>
    void bind(ControlArray<T, N>& array, const char* name)
    {
        for (std::size_t i = 0; i < N; ++i) bind(array.elements()[i], name, static_cast<std::int16_t>(i));
    }

    template <typename W>
    void bind(CommandButton*& slot, const char* name, void (W::*click)())
    {
        bind(slot, name);
        if (slot != nullptr) slot->Click = [w = &as<W>(), click] { (w->*click)(); };
    }

    template <typename W>
    void bind(Timer*& slot, const char* name, void (W::*tick)())
    {
        bind(slot, name);
        if (slot != nullptr) slot->TimerEvent = [w = &as<W>(), tick] { (w->*tick)(); };
    }

    template <typename W>
    void bind(PictureBox*& slot, const char* name, void (W::*down)(const MouseEventArgs&),
              void (W::*move)(const MouseEventArgs&), void (W::*up)(const MouseEventArgs&))
    {
        bind(slot, name);
        if (slot == nullptr) return;
        W* w = &as<W>();
        slot->MouseDown = [w, down](const MouseEventArgs& args) { (w->*down)(args); };
        slot->MouseMove = [w, move](const MouseEventArgs& args) { (w->*move)(args); };
        slot->MouseUp = [w, up](const MouseEventArgs& args) { (w->*up)(args); };
    }

    template <typename W, std::size_t N>
    void bind(ControlArray<CommandButton, N>& array, const char* name, void (W::*click)(std::int16_t))
    {
        bind(array, name);
        for (std::size_t i = 0; i < N; ++i) {
            CommandButton* button = array.elements()[i];
            const auto index = static_cast<std::int16_t>(i);
            if (button != nullptr) button->Click = [w = &as<W>(), click, index] { (w->*click)(index); };
        }
    }

private:
    template <typename W>
    W& as() const
    {
        return static_cast<W&>(window_);
    }
    Control* lookup(const char* name, std::int16_t index);
    Window& window_;
    bool binding_;
};

class Window {
public:
    // Drawn controls stack in design order (earlier above later) unless the window gives
    // its own stacking of them, topmost first.
    struct StackEntry {
        const char* name;
        std::int16_t index = -1;
    };
    Window(Toolkit& toolkit, const WindowDesign& design, std::span<const ControlDesign> controls,
           std::span<const StackEntry> stacking = {});
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    Toolkit& toolkit() const { return toolkit_; }
    const WindowDesign& design() const { return design_; }
    std::span<const ControlDesign> controlDesigns() const { return controlDesigns_; }
    bool isOpen() const { return open_; }

    const std::string& caption() const { return caption_; }
    void setCaption(std::string_view caption);

    // Outer size, frame and title bar included (see frame_metrics.h).
    float Width() const { return design_.clientWidth + kFrameExtraWidth; }
    float Height() const { return design_.clientHeight + kFrameExtraHeight; }
    float clientWidth() const { return design_.clientWidth; }
    float clientHeight() const { return design_.clientHeight; }

    // Controls of the open window, in design order.
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    // Drawn controls that lie directly on the window, topmost first.
    const std::vector<Control*>& drawnStack() const { return drawnStack_; }
    // Child windows that lie directly on the window, topmost first.
    const std::vector<Control*>& childWindows() const { return childWindows_; }
    Control* find(std::string_view name, std::int16_t index = -1) const;

    Control* focused() const { return focused_; }
    void setFocus(Control* control);
    // Moves the focus to the next (or previous) tab stop by tab index.
    void moveFocus(bool forward);
    // Whether the desktop has given the window the keyboard (Input::activation).
    bool active() const { return active_; }
    // Whether the control shows that it has the focus: it has it, in the window that has
    // the keyboard.
    bool showsFocus(const Control& control) const { return active_ && focused_ == &control; }

    // Repaint bookkeeping: what changed since the backend last drew the window.
    bool touched() const { return touched_; }
    void markTouched();
    void clearTouched() { touched_ = false; }

    // The window's own events. The default handlers do nothing.
    virtual void Form_Load() {}
    // keyCode is the virtual-key code; a handler that sets it to 0 keeps the key from
    // reaching the focused control.
    virtual void Form_KeyDown(std::int16_t& keyCode, std::int16_t shift) { (void)keyCode, (void)shift; }
    virtual void Form_MouseDown(const MouseEventArgs& args) { (void)args; }

protected:
    // Binds every typed control pointer of the window and wires its handlers (see
    // ControlBinder).
    virtual void bindControls(ControlBinder& binder) = 0;

private:
    friend class Toolkit;
    friend class Control;
    void build();
    std::vector<std::unique_ptr<Control>> takeControls();
    void unbind();
    void focusFirst();

    Toolkit& toolkit_;
    const WindowDesign& design_;
    std::span<const ControlDesign> controlDesigns_;
    std::span<const StackEntry> stacking_;
    bool open_ = false;
    bool active_ = false;
    bool touched_ = false;
    std::string caption_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<Control*> drawnStack_;
    std::vector<Control*> childWindows_;
    Control* focused_ = nullptr;
};

}  // namespace panyon
