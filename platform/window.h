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

// Connects a window's typed control pointers to the controls just built, or back to
// nothing once they are destroyed. One function per window names them all.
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

private:
    Control* lookup(const char* name, std::int16_t index);
    Window& window_;
    bool binding_;
};

class Window {
public:
    Window(Toolkit& toolkit, const WindowDesign& design, std::span<const ControlDesign> controls);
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
    // Moves the focus to the next (or previous) focusable control by tab index.
    void moveFocus(bool forward);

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
    // Names every typed control pointer of the window (see ControlBinder).
    virtual void bindControls(ControlBinder& binder) = 0;
    // Wires the controls' handlers after they have been bound.
    virtual void wireHandlers() {}
    // Windows whose drawn controls do not stack in design order override this with
    // their stacking, topmost first, as (name, index) pairs.
    struct StackEntry {
        const char* name;
        std::int16_t index = -1;
    };
    virtual std::vector<StackEntry> stackingOrder() const { return {}; }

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
    bool open_ = false;
    bool touched_ = false;
    std::string caption_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<Control*> drawnStack_;
    std::vector<Control*> childWindows_;
    Control* focused_ = nullptr;
};

}  // namespace panyon
