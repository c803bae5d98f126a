#include "platform/qt/model_canvas.h"

#include <QMouseEvent>
#include <algorithm>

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

std::int16_t buttonsHeld(Qt::MouseButtons buttons)
{
    std::int16_t held = 0;
    if (buttons & Qt::LeftButton) held |= kLeftButton;
    if (buttons & Qt::RightButton) held |= kRightButton;
    if (buttons & Qt::MiddleButton) held |= kMiddleButton;
    return held;
}

// The model holds places to what a display can reach; a place beyond the float range
// would not even get there, so it is held here first.
float pixelsToTwips(qreal pixels)
{
    const qreal held = std::clamp<qreal>(pixels, kPointerReachMinPixels, kPointerReachMaxPixels);
    return static_cast<float>(held * kTwipsPerPixel);
}

}  // namespace

ModelCanvas::ModelCanvas(QtBackend& backend, Window& window, QWidget* parent)
    : QWidget(parent), backend_(backend), window_(window)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
}

void ModelCanvas::forward(QMouseEvent* event, InputKind kind)
{
    event->accept();
    if (detached_) return;
    const QPointF at = mapTo(window(), event->position());
    const float x = pixelsToTwips(at.x());
    const float y = pixelsToTwips(at.y());
    const std::int16_t shift = shiftState(event->modifiers());
    const std::int16_t button = kind == InputKind::MouseMove ? buttonsHeld(event->buttons()) : buttonCode(event->button());
    backend_.deliver(window_, {.kind = kind, .button = button, .shift = shift, .x = x, .y = y});
}

void ModelCanvas::mousePressEvent(QMouseEvent* event) { forward(event, InputKind::MouseDown); }
// A quick second press is a press like any other: every click can fire.
void ModelCanvas::mouseDoubleClickEvent(QMouseEvent* event) { forward(event, InputKind::MouseDown); }
void ModelCanvas::mouseMoveEvent(QMouseEvent* event) { forward(event, InputKind::MouseMove); }
void ModelCanvas::mouseReleaseEvent(QMouseEvent* event) { forward(event, InputKind::MouseUp); }

}  // namespace panyon::qt
