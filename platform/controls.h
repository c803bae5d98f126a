// The controls of the forms model: picture, shape, label, frame, button, progress bar,
// timer, status bar and rich-text box. Places and sizes are 32-bit float twips relative to
// the container's client area; every setter stores through the checked numbers, so a value
// out of range raises the run-time error the rules expect.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/design.h"
#include "platform/picture.h"
#include "platform/run_time_error.h"

namespace panyon {

class Window;
class Frame;

struct MouseEventArgs {
    std::int16_t button;  // MouseDown, MouseUp: the button that went down or up; MouseMove: the buttons held
    std::int16_t shift;
    float x;  // twips from the receiving control's top-left corner
    float y;
};

// Mouse button codes.
inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;
inline constexpr std::int16_t kMiddleButton = 4;

class Control {
public:
    Control(Window& window, const ControlDesign& design);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    ControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    std::int16_t index() const { return index_; }
    Window& window() const { return window_; }
    Frame* container() const { return container_; }
    std::int16_t tabIndex() const { return tabIndex_; }

    float left() const { return left_; }
    float top() const { return top_; }
    float width() const { return width_; }
    float height() const { return height_; }
    void setLeft(double value);
    void setTop(double value);
    void setWidth(double value);
    void setHeight(double value);
    // Move: left and top in one operation.
    void move(double left, double top);

    bool visible() const { return visible_; }
    void setVisible(bool visible);

    // Child windows (frames, buttons, bars, status bar, rich-text box) lie above every
    // drawn control of their container; pictures, shapes and labels are drawn by it.
    bool isChildWindow() const;
    // Whether a mouse event over the control stops at it (shapes and timers take none).
    bool takesMouse() const;
    // Whether the control can hold the keyboard focus (a left press on it gives it the
    // focus), and whether Tab stops at it.
    virtual bool takesFocus() const { return false; }
    bool tabStop() const { return tabStop_; }

    // A control of a closed window is detached: touching it afterwards is a fault that
    // the toolkit counts, so tests can prove the rules never do.
    bool detached() const { return detached_; }

    // Handlers. An empty handler means the control takes the event and does nothing.
    std::function<void(const MouseEventArgs&)> MouseDown;
    std::function<void(const MouseEventArgs&)> MouseMove;
    std::function<void(const MouseEventArgs&)> MouseUp;

protected:
    // Every property change goes through here: the window repaints what changed.
    void changed();

private:
    // A place or size, already checked, stored; then changed().
    void store(float& property, float value);

private:
    friend class Window;
    ControlKind kind_;
    std::string name_;
    std::int16_t index_;
    Window& window_;
    Frame* container_ = nullptr;
    std::int16_t tabIndex_;
    float left_;
    float top_;
    float width_;
    float height_;
    bool visible_;
    bool tabStop_;
    bool detached_ = false;
};

class PictureBox : public Control {
public:
    PictureBox(Window& window, const ControlDesign& design, Picture picture);
    const Picture& picture() const { return picture_; }
    // Shares the picture; place, size and visibility stay.
    void setPicture(Picture picture);
    bool stretch() const { return stretch_; }
    bool border() const { return border_; }

private:
    Picture picture_;
    bool stretch_;
    bool border_;
};

class Shape : public Control {
public:
    Shape(Window& window, const ControlDesign& design);
    Rgb fillColor() const { return fillColor_; }
    Rgb borderColor() const { return borderColor_; }

private:
    Rgb fillColor_;
    Rgb borderColor_;
};

class Label : public Control {
public:
    Label(Window& window, const ControlDesign& design);
    const std::string& caption() const { return caption_; }
    void setCaption(std::string_view caption);
    const Font& font() const { return font_; }
    Rgb foreColor() const { return foreColor_; }
    Rgb backColor() const { return backColor_; }
    bool transparent() const { return transparent_; }
    bool autoSize() const { return autoSize_; }
    Alignment alignment() const { return alignment_; }
    // Fits the size to the caption when auto-size is on.
    void fitToCaption();
    // When the window is built: an auto-size label keeps its designed box but grows where
    // the caption in this machine's font would not fit it, a centred one about its centre.
    void growToCaption();

private:
    std::string caption_;
    Font font_;
    Rgb foreColor_;
    Rgb backColor_;
    bool transparent_;
    bool autoSize_;
    Alignment alignment_;
};

class Frame : public Control {
public:
    Frame(Window& window, const ControlDesign& design);
    const std::string& caption() const { return caption_; }
    void setCaption(std::string_view caption);
    const Font& font() const { return font_; }
    Rgb backColor() const { return backColor_; }
    Rgb foreColor() const { return foreColor_; }
    // Controls inside the frame, topmost first.
    const std::vector<Control*>& children() const { return children_; }

private:
    friend class Window;
    std::string caption_;
    Font font_;
    Rgb backColor_;
    Rgb foreColor_;
    std::vector<Control*> children_;
};

class CommandButton : public Control {
public:
    CommandButton(Window& window, const ControlDesign& design);
    const std::string& caption() const { return caption_; }
    const Font& font() const { return font_; }
    bool takesFocus() const override { return true; }

    std::function<void()> Click;

private:
    std::string caption_;
    Font font_;
};

class ProgressBar : public Control {
public:
    ProgressBar(Window& window, const ControlDesign& design);
    float max() const { return max_; }
    float value() const { return value_; }
    // Max must stay above 0 and at or above the value; Value within 0 to Max.
    // Anything else is an invalid property value (error 380).
    void setMax(double value);
    void setValue(double value);

private:
    float max_;
    float value_ = 0;
};

class Timer : public Control {
public:
    Timer(Window& window, const ControlDesign& design);
    bool enabled() const { return enabled_; }
    std::int32_t interval() const { return interval_; }
    void setEnabled(bool enabled);
    void setInterval(std::int32_t interval);
    // Timer events come only while enabled with an interval above 0.
    bool active() const { return enabled_ && interval_ > 0 && !detached(); }

    std::function<void()> TimerEvent;

    // The delay a backend waits before the next event: the interval, or, for a timer whose
    // handler passes the program's tick gate first, longer while the gate is shut: events
    // before it opens would do nothing, so a backend sleeps through them. Never 0.
    std::int32_t nextDelay(std::uint32_t now) const;

private:
    void timerStateChanged();
    bool enabled_;
    std::int32_t interval_;
    bool pacedByTickGate_;
};

class StatusBar : public Control {
public:
    StatusBar(Window& window, const ControlDesign& design);
    const std::string& panelText() const { return panelText_; }
    float panelWidth() const { return panelWidth_; }

private:
    std::string panelText_;
    float panelWidth_;
};

class RichTextBox : public Control {
public:
    RichTextBox(Window& window, const ControlDesign& design);
    const std::string& document() const { return document_; }
    const Font& font() const { return font_; }
    bool takesFocus() const override { return true; }

private:
    std::string document_;
    Font font_;
};

// A control array addressed by index from 0, as the rules write it: TEKI(i).
// An index outside the array is error 9 (subscript out of range).
template <typename T, std::size_t N>
class ControlArray {
public:
    T* operator()(int index) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= N) {
            throw RunTimeError(ErrorNumber::SubscriptOutOfRange);
        }
        return elements_[static_cast<std::size_t>(index)];
    }
    static constexpr std::size_t size() { return N; }
    std::array<T*, N>& elements() { return elements_; }

private:
    std::array<T*, N> elements_{};
};

}  // namespace panyon
