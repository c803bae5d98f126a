/*
 * Turns Qt mouse events into raw input values and hands them to the backend for one model window.
 * The four event handlers all go through forward, which drops events once the widget is detached
 * and otherwise calls forwardMouse, the free function that converts place, buttons and modifiers.
 */
#include "platform/qt/forwarding_widget.h"

#include <QMouseEvent>

#include "platform/frame_metrics.h"
#include "platform/qt/key_codes.h"
#include "platform/qt/qt_backend.h"

namespace panyon::qt {

namespace {

std::int16_t buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return kLeftButton;
    case Qt::RightButton: return kRightButton;
    case Qt::MiddleButton: return kMiddleButton;
    default: return 0;
    }
}

// A move has no button of its own, so it carries the set of all held ones.
std::int16_t buttonsHeld(Qt::MouseButtons buttons)
{
    std::int16_t held = 0;
    if (buttons & Qt::LeftButton) held |= kLeftButton;
    if (buttons & Qt::RightButton) held |= kRightButton;
    if (buttons & Qt::MiddleButton) held |= kMiddleButton;
    return held;
}

}  // namespace

void forwardMouse(QtBackend& backend, Window& window, const QWidget& source, const QMouseEvent& event, InputKind kind)
{
    // The event's place is relative to source: a point (3, 4) in a panel at (10, 20) becomes (13,
    // 24) in the window before scaling to twips.
    const QPointF at = source.mapTo(source.window(), event.position());
    const double x = at.x() * kTwipsPerPixel, y = at.y() * kTwipsPerPixel;
    const std::int16_t shift = shiftState(event.modifiers());
    switch (kind) {
    case InputKind::MouseDown: backend.deliver(window, Input::press(buttonCode(event.button()), x, y, shift)); break;
    case InputKind::MouseUp: backend.deliver(window, Input::release(buttonCode(event.button()), x, y, shift)); break;
    default: backend.deliver(window, Input::move(buttonsHeld(event.buttons()), x, y, shift)); break;
    }
}

ForwardingWidget::ForwardingWidget(QtBackend& backend, Window& window, QWidget* parent)
    : QWidget(parent), backend_(backend), window_(window)
{
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
}

void ForwardingWidget::forward(QMouseEvent* event, InputKind kind)
{
    // Accepted even when detached, so a late event is still used up here.
    event->accept();
    if (detached_) return;
    forwardMouse(backend_, window_, *this, *event, kind);
}

void ForwardingWidget::mousePressEvent(QMouseEvent* event) { forward(event, InputKind::MouseDown); }
// A quick second press is a press like any other: every click can fire.
void ForwardingWidget::mouseDoubleClickEvent(QMouseEvent* event) { forward(event, InputKind::MouseDown); }
void ForwardingWidget::mouseMoveEvent(QMouseEvent* event) { forward(event, InputKind::MouseMove); }
void ForwardingWidget::mouseReleaseEvent(QMouseEvent* event) { forward(event, InputKind::MouseUp); }

}  // namespace panyon::qt
