/*
 * Setters convert and check a value, store it, then report the control to its window's toolkit
 * through changed(). Hiding a control or altering a timer sends the toolkit a second notice, after
 * the new state is in place. Labels also ask the toolkit to measure their caption, and paced
 * timers ask it about the tick gate. Constructors take the design row's values as they are,
 * without the setters' range checks or notices.
 */
#include "platform/controls.h"

#include <algorithm>

#include "platform/numbers.h"
#include "platform/toolkit.h"
#include "platform/window.h"

namespace panyon {

namespace {

float checkedSize(double value)
{
    // The sign is tested on the converted value: zero is allowed, and a negative size throws
    // before the property is touched.
    const float size = toSingle(value);
    if (size < 0) throw RunTimeError(ErrorNumber::InvalidPropertyValue);
    return size;
}

}  // namespace

Control::Control(Window& window, const ControlDesign& design)
    : kind_(design.kind),
      name_(design.name),
      index_(design.index),
      window_(window),
      tabIndex_(design.tabIndex),
      left_(design.left),
      top_(design.top),
      width_(design.width),
      height_(design.height),
      visible_(design.visible),
      tabStop_(design.tabStop)
{
}

void Control::changed() { window_.toolkit().controlTouched(*this); }

void Control::store(float& property, float value)
{
    property = value;
    changed();
}

void Control::setLeft(double value) { store(left_, toSingle(value)); }
void Control::setTop(double value) { store(top_, toSingle(value)); }
void Control::setWidth(double value) { store(width_, checkedSize(value)); }
void Control::setHeight(double value) { store(height_, checkedSize(value)); }

void Control::move(double left, double top)
{
    // Both values are converted before either is stored, so a throw on top leaves left unmoved
    // too.
    const float newLeft = toSingle(left);
    const float newTop = toSingle(top);
    left_ = newLeft;
    top_ = newTop;
    changed();
}

void Control::setVisible(bool visible)
{
    // Read before visible_ is overwritten: only a change from visible to hidden reaches
    // controlHidden, while changed() is called even when the value is the same.
    const bool hidden = visible_ && !visible;
    visible_ = visible;
    changed();
    if (hidden && !detached_) window_.toolkit().controlHidden(*this);
}

bool Control::isChildWindow() const
{
    // With no default case, a compiler can warn when a new kind is missing here.
    switch (kind_) {
    case ControlKind::Frame:
    case ControlKind::Button:
    case ControlKind::ProgressBar:
    case ControlKind::StatusBar:
    case ControlKind::RichTextBox: return true;
    case ControlKind::Picture:
    case ControlKind::Shape:
    case ControlKind::Label:
    case ControlKind::Timer: return false;
    }
    return false;
}

bool Control::takesMouse() const { return kind_ != ControlKind::Shape && kind_ != ControlKind::Timer; }

PictureBox::PictureBox(Window& window, const ControlDesign& design, Picture picture)
    : Control(window, design), picture_(std::move(picture)), stretch_(design.stretch), border_(design.border)
{
}

void PictureBox::setPicture(Picture picture)
{
    picture_ = std::move(picture);
    changed();
}

Shape::Shape(Window& window, const ControlDesign& design)
    : Control(window, design),
      fillColor_(design.fillColor.value_or(Rgb{255, 255, 255})),
      borderColor_(design.foreColor.value_or(kWindowText))
{
}

Label::Label(Window& window, const ControlDesign& design)
    : Control(window, design),
      caption_(design.caption),
      font_(design.font),
      foreColor_(design.foreColor.value_or(kWindowText)),
      backColor_(design.backColor.value_or(kButtonFace)),
      transparent_(design.transparent),
      autoSize_(design.autoSize),
      alignment_(design.alignment)
{
}

void Label::setCaption(std::string_view caption)
{
    if (caption_ == caption) return;
    caption_.assign(caption);
    // Measures caption_, so it must follow the assignment.
    fitToCaption();
    changed();
}

void Label::fitToCaption()
{
    if (!autoSize_) return;
    const TextSize size = window().toolkit().measureText(font_, caption_);
    // An auto-size label keeps its place and grows or shrinks to the right and down.
    setWidth(size.width);
    setHeight(size.height);
}

void Label::growToCaption()
{
    if (!autoSize_) return;
    const TextSize size = window().toolkit().measureText(font_, caption_);
    const double width = std::max<double>(this->width(), size.width);
    const double height = std::max<double>(this->height(), size.height);
    // The shift uses the old width, so it comes before setWidth. A centred label at 1000, 600
    // wide, whose caption needs 800 moves to 900, and its centre stays at 1300.
    if (alignment_ == Alignment::Centre) setLeft(left() - (width - this->width()) / 2.0);
    setWidth(width);
    setHeight(height);
}

Frame::Frame(Window& window, const ControlDesign& design)
    : Control(window, design),
      caption_(design.caption),
      font_(design.font),
      backColor_(design.backColor.value_or(kButtonFace)),
      foreColor_(design.foreColor.value_or(kWindowText))
{
}

void Frame::setCaption(std::string_view caption)
{
    if (caption_ == caption) return;
    caption_.assign(caption);
    changed();
}

CommandButton::CommandButton(Window& window, const ControlDesign& design)
    : Control(window, design), caption_(design.caption), font_(design.font)
{
}

ProgressBar::ProgressBar(Window& window, const ControlDesign& design) : Control(window, design), max_(design.maximum) {}

void ProgressBar::setMax(double value)
{
    const float max = toSingle(value);
    // The negated test refuses NaN as well as zero and below. With a value of 40, a maximum of 30
    // throws, so the value has to be lowered first.
    if (!(max > 0) || max < value_) throw RunTimeError(ErrorNumber::InvalidPropertyValue);
    max_ = max;
    changed();
}

void ProgressBar::setValue(double value)
{
    const float stored = toSingle(value);
    if (stored < 0 || stored > max_) throw RunTimeError(ErrorNumber::InvalidPropertyValue);
    value_ = stored;
    changed();
}

Timer::Timer(Window& window, const ControlDesign& design)
    : Control(window, design),
      enabled_(design.enabled),
      interval_(design.interval),
      pacedByTickGate_(design.pacedByTickGate)
{
}

void Timer::setEnabled(bool enabled)
{
    // Setting the same state ends here, so the toolkit hears only of real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    timerStateChanged();
}

void Timer::setInterval(std::int32_t interval)
{
    // Zero is accepted and makes active() false, which stops the events without touching enabled_.
    if (interval < 0 || interval > 65535) throw RunTimeError(ErrorNumber::InvalidPropertyValue);
    if (interval_ == interval) return;
    interval_ = interval;
    timerStateChanged();
}

std::int32_t Timer::nextDelay(std::uint32_t now) const
{
    std::int64_t delay = interval_;
    // With an interval of 50, a gate opening in 120 ms gives 120 and one opening in 20 ms gives
    // 50. The sum stays in 64 bits until the clamp has made it fit; an interval of 0 comes out as
    // 1.
    if (pacedByTickGate_) delay = std::max<std::int64_t>(delay, window().toolkit().millisecondsUntilTickGateOpens(now));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(delay, 1, 65535));
}

// Call this after the fields are stored, so that active() already gives the new answer when the
// toolkit is told.
void Timer::timerStateChanged()
{
    changed();
    window().toolkit().timerChanged(*this);
}

StatusBar::StatusBar(Window& window, const ControlDesign& design)
    : Control(window, design), panelText_(design.caption), panelWidth_(design.panelWidth)
{
}

RichTextBox::RichTextBox(Window& window, const ControlDesign& design)
    : Control(window, design), document_(design.document ? design.document : ""), font_(design.font)
{
}

}  // namespace panyon
