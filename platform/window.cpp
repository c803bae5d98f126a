/*
 * Builds a window's controls from its design tables, orders them for painting, binds them to the
 * window's typed pointers, and tracks focus and the need to repaint. The controls_ list owns the
 * controls; the stacks, the frames' child lists and the focus hold plain pointers into it, so they
 * are valid only as long as those controls live. Building fills the list first, then the stacks,
 * and binds last. On the way out, takeControls hands the controls over and unbind sets the typed
 * pointers to null.
 */
#include "platform/window.h"

#include <algorithm>
#include <stdexcept>

#include "platform/toolkit.h"

namespace panyon {

// Throws instead of returning null, so a name or index that the design lacks stops the build at
// the first bind that asks for it.
Control* ControlBinder::lookup(const char* name, std::int16_t index)
{
    Control* control = window_.find(name, index);
    if (control == nullptr) throw std::logic_error(std::string("design has no control ") + name);
    return control;
}

// The design and both tables are referenced, not copied, so they must outlive the window. No
// control exists until build runs.
Window::Window(Toolkit& toolkit, const WindowDesign& design, std::span<const ControlDesign> controls,
               std::span<const StackEntry> stacking)
    : toolkit_(toolkit), design_(design), controlDesigns_(controls), stacking_(stacking), caption_(design.caption)
{
}

Window::~Window() = default;

void Window::setCaption(std::string_view caption)
{
    if (caption_ == caption) return;
    caption_.assign(caption);
    markTouched();
}

void Window::markTouched() { touched_ = true; }

// Name and index must both match. Array elements are bound as 0, 1, 2 and so on, while a control
// outside an array is sought with the default -1.
Control* Window::find(std::string_view name, std::int16_t index) const
{
    for (const auto& control : controls_) {
        if (control->name() == name && control->index() == index) return control.get();
    }
    return nullptr;
}

void Window::build()
{
    controls_.clear();
    drawnStack_.clear();
    childWindows_.clear();
    focused_ = nullptr;
    active_ = false;
    // A caption set while the window was last open is dropped here in favour of the designed one.
    caption_ = design_.caption;

    for (const ControlDesign& design : controlDesigns_) {
        std::unique_ptr<Control> control;
        switch (design.kind) {
        case ControlKind::Picture:
            control = std::make_unique<PictureBox>(*this, design, design.picture ? toolkit_.picture(design.picture) : Picture{});
            break;
        case ControlKind::Shape: control = std::make_unique<Shape>(*this, design); break;
        case ControlKind::Label: control = std::make_unique<Label>(*this, design); break;
        case ControlKind::Frame: control = std::make_unique<Frame>(*this, design); break;
        case ControlKind::Button: control = std::make_unique<CommandButton>(*this, design); break;
        case ControlKind::ProgressBar: control = std::make_unique<ProgressBar>(*this, design); break;
        case ControlKind::Timer: control = std::make_unique<Timer>(*this, design); break;
        case ControlKind::StatusBar: control = std::make_unique<StatusBar>(*this, design); break;
        case ControlKind::RichTextBox: control = std::make_unique<RichTextBox>(*this, design); break;
        }
        // The frame is sought among the controls already built, so the design must list a frame
        // before whatever lies in it.
        if (design.container != nullptr) {
            auto* frame = dynamic_cast<Frame*>(find(design.container));
            if (frame == nullptr) throw std::logic_error(std::string("no frame ") + design.container + " before " + design.name);
            control->container_ = frame;
        }
        controls_.push_back(std::move(control));
    }

    // Stacking: child windows above drawn controls, each group in design order (earlier
    // above later) unless the window names its own stacking of the drawn controls.
    for (const auto& control : controls_) {
        // Timers join no stack, yet stay in controls_, where find and the binder reach them.
        if (control->kind() == ControlKind::Timer) continue;
        if (Frame* frame = control->container()) {
            frame->children_.push_back(control.get());
        } else if (control->isChildWindow()) {
            childWindows_.push_back(control.get());
        } else {
            drawnStack_.push_back(control.get());
        }
    }
    for (const auto& control : controls_) {
        if (auto* frame = dynamic_cast<Frame*>(control.get())) {
            // Lists run topmost first, so child windows move to the front, and the stable
            // partition keeps design order within each group: label A, button B, label C becomes
            // B, A, C.
            std::stable_partition(frame->children_.begin(), frame->children_.end(),
                                  [](const Control* child) { return child->isChildWindow(); });
        }
    }
    if (!stacking_.empty()) {
        std::vector<Control*> stack;
        for (const StackEntry& entry : stacking_) {
            Control* control = find(entry.name, entry.index);
            // Only drawn controls lying directly on the window may be named; those in a frame keep
            // the frame's own order.
            if (control == nullptr || control->container() != nullptr || control->isChildWindow()) {
                throw std::logic_error(std::string("stacking names no drawn control ") + entry.name);
            }
            stack.push_back(control);
        }
        if (stack.size() != drawnStack_.size()) throw std::logic_error("stacking does not name every drawn control");
        drawnStack_ = std::move(stack);
    }

    // The designed boxes of labels that size themselves were fitted to other fonts.
    for (const auto& control : controls_) {
        if (auto* label = dynamic_cast<Label*>(control.get())) label->growToCaption();
    }

    ControlBinder binder(*this, true);
    bindControls(binder);
    touched_ = true;
}

// Ownership passes to the caller, and the stacks and focus are emptied so that they don't point at
// controls the caller may destroy.
std::vector<std::unique_ptr<Control>> Window::takeControls()
{
    for (const auto& control : controls_) control->detached_ = true;
    drawnStack_.clear();
    childWindows_.clear();
    focused_ = nullptr;
    return std::move(controls_);
}

// With binding off, each bind only nulls its pointer and looks nothing up, so this works after the
// controls have gone.
void Window::unbind()
{
    ControlBinder binder(*this, false);
    bindControls(binder);
}

// Picks the lowest tab index among the tab stops; on a tie the earlier in design order wins, and
// with no tab stop the focus is null.
void Window::focusFirst()
{
    Control* first = nullptr;
    for (const auto& control : controls_) {
        if (!control->takesFocus() || !control->tabStop()) continue;
        if (first == nullptr || control->tabIndex() < first->tabIndex()) first = control.get();
    }
    focused_ = first;
}

void Window::setFocus(Control* control)
{
    if (focused_ == control) return;
    focused_ = control;
    markTouched();
}

void Window::moveFocus(bool forward)
{
    std::vector<Control*> ring;
    for (const auto& control : controls_) {
        if (control->takesFocus() && control->tabStop()) ring.push_back(control.get());
    }
    // Without a tab stop the focus stays put; the remainders below would otherwise divide by zero.
    if (ring.empty()) return;
    std::sort(ring.begin(), ring.end(), [](const Control* a, const Control* b) { return a->tabIndex() < b->tabIndex(); });
    auto at = std::find(ring.begin(), ring.end(), focused_);
    std::size_t position = at == ring.end() ? 0 : static_cast<std::size_t>(at - ring.begin());
    if (at == ring.end()) {
        // When the focus is on no tab stop, forward enters at the first and backward at the last.
        position = forward ? 0 : ring.size() - 1;
    } else if (forward) {
        position = (position + 1) % ring.size();
    } else {
        // Adding the size first keeps the unsigned position from going below zero: with three
        // stops, back from 0 gives (0 + 3 - 1) % 3 = 2.
        position = (position + ring.size() - 1) % ring.size();
    }
    setFocus(ring[position]);
}

}  // namespace panyon
