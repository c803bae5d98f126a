#include "platform/qt/window_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "platform/frame_metrics.h"
#include "platform/pixels.h"
#include "platform/qt/display_frame.h"
#include "platform/qt/key_codes.h"
#include "platform/qt/pixel_regions.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/window_manager.h"
#include "platform/toolkit.h"

namespace panyon::qt {

WindowWidget::WindowWidget(QtBackend& backend, Window& window) : backend_(backend), window_(window)
{
    const WindowDesign& design = window.design();
    setWindowFlags(designedWindowFlags(design));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFixedSize(toPixels(window.clientWidth()), toPixels(window.clientHeight()));
    // The place of the client area, as the design gives it (move() would place the frame).
    setGeometry(QRect(placeOnScreen(QPoint(toPixels(design.screenLeft), toPixels(design.screenTop)), size()), size()));
    if (design.icon != nullptr) {
        const QImage icon = backend.painter().pictures.icon(design.icon);
        if (!icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    setFocusPolicy(Qt::NoFocus);

    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frameTimer_, &QTimer::timeout, this, [this] { repaintChanged(); });
    askForDesignedFrame(*this, design);
    pointerOnOwnConnection_ = backend.takePointer(*this);
    canvas_ = backend.canvasFor(*this);
    if (canvas_ != nullptr) {
        setAttribute(Qt::WA_PaintOnScreen);
        // The whole window, as the model has it, is on the canvas before the window shows.
        window_.toolkit().takeChangedArea(window_);
        paintOnCanvas({PixelRect{0, 0, width(), height()}});
    }
    syncFromModel();
    if (!design.minimizeBox) comeBackWhenMinimizedOnWayland(*this, [this] { return !detached(); });
}

void WindowWidget::deliver(const Input& input)
{
    if (!detached_) backend_.deliver(window_, input);
}

void WindowWidget::bringToFront()
{
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void WindowWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The desktop gave the window the keyboard or took it away: the model shows the focus.
    if (event->type() == QEvent::ActivationChange) {
        deliver(Input::activation(isActiveWindow()));
        return;
    }
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || detached_) return;
    // A window without a system menu can be neither closed nor minimized by the player,
    // and nothing in the game shows it again: if the window manager minimizes it anyway,
    // it comes straight back.
    if (!window_.design().systemMenu) QMetaObject::invokeMethod(this, [this] { bringToFront(); }, Qt::QueuedConnection);
}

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
    return static_cast<std::int16_t>(((buttons & Qt::LeftButton) ? kLeftButton : 0) |
                                     ((buttons & Qt::RightButton) ? kRightButton : 0) |
                                     ((buttons & Qt::MiddleButton) ? kMiddleButton : 0));
}

}  // namespace

void WindowWidget::forwardMouse(QMouseEvent* event, InputKind kind)
{
    event->accept();
    if (pointerOnOwnConnection_) return;
    const double x = event->position().x() * kTwipsPerPixel, y = event->position().y() * kTwipsPerPixel;
    const std::int16_t shift = shiftState(event->modifiers());
    switch (kind) {
    case InputKind::MouseDown: deliver(Input::press(buttonCode(event->button()), x, y, shift)); break;
    case InputKind::MouseUp: deliver(Input::release(buttonCode(event->button()), x, y, shift)); break;
    default: deliver(Input::move(buttonsHeld(event->buttons()), x, y, shift)); break;
    }
}

void WindowWidget::mousePressEvent(QMouseEvent* event) { forwardMouse(event, InputKind::MouseDown); }
// A quick second press is a press like any other: every click can fire.
void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) { forwardMouse(event, InputKind::MouseDown); }
void WindowWidget::mouseMoveEvent(QMouseEvent* event) { forwardMouse(event, InputKind::MouseMove); }
void WindowWidget::mouseReleaseEvent(QMouseEvent* event) { forwardMouse(event, InputKind::MouseUp); }

void WindowWidget::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (pointerOnOwnConnection_) return;
    // A notch is 120 eighths of a degree and three steps; turned toward the player, the
    // wheel goes on toward the end of a document.
    const double steps = -event->angleDelta().y() / 40.0;
    if (steps != 0) {
        deliver(Input::wheel(steps, event->position().x() * kTwipsPerPixel, event->position().y() * kTwipsPerPixel));
    }
}

void WindowWidget::syncFromModel()
{
    if (detached_) return;
    repaintPending_ = true;
    const qint64 frame = frameNanoseconds();
    const qint64 since = sinceRepaint_.isValid() ? sinceRepaint_.nsecsElapsed() : frame;
    // The pointer's moves come once a frame too, a little after the last repaint began for
    // the time the model took over them: what comes within a millisecond of the frame's end
    // is painted at once rather than woken for again.
    if (since >= frame - kFrameSlackNanoseconds) {
        repaintChanged();
    } else if (!frameTimer_.isActive()) {
        frameTimer_.start(static_cast<int>((frame - since + 999999) / 1000000));
    }
}

qint64 WindowWidget::frameNanoseconds() const { return displayFrameNanoseconds(screen()); }

void WindowWidget::pointerRead(const ReadPointer& pointer)
{
    // While a message box waits for its answer the other windows take no mouse, as Qt
    // keeps it from windows a modal one blocks.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) return;
    // A press gives the window the keyboard, as a press does in the toolkit's own path
    // (a window manager may already have).
    if (pointer.kind == InputKind::MouseDown && !isActiveWindow()) activateWindow();
    const qreal ratio = devicePixelRatioF();
    const double x = pointer.x / ratio * kTwipsPerPixel, y = pointer.y / ratio * kTwipsPerPixel;
    switch (pointer.kind) {
    case InputKind::MouseDown: deliver(Input::press(pointer.buttons, x, y, pointer.shift)); break;
    case InputKind::MouseUp: deliver(Input::release(pointer.buttons, x, y, pointer.shift)); break;
    case InputKind::Wheel: deliver(Input::wheel(pointer.steps, x, y)); break;
    default: deliver(Input::move(pointer.buttons, x, y, pointer.shift)); break;
    }
}

// Only what the model says changed is painted again, there and then; the caption follows,
// so that the desktop never shows a window's new caption over its old picture (a pause
// names itself in the caption as it moves the panel).
void WindowWidget::repaintChanged()
{
    frameTimer_.stop();
    repaintPending_ = false;
    if (detached_) return;
    const std::vector<PixelRect> tiles = window_.toolkit().takeChangedArea(window_);
    if (!tiles.empty()) {
        sinceRepaint_.start();
        paintTiles(tiles);
    }
    const QString title = QString::fromStdString(window_.caption());
    if (windowTitle() == title) return;
    // The pictures go on a connection of their own: the new caption waits until the server
    // has shown them.
    if (canvas_ != nullptr) backend_.waitUntilPicturesShown();
    setWindowTitle(title);
}

void WindowWidget::paintOnScreen(const QRegion& area) { paintTiles(tilesOfRegion(area)); }

void WindowWidget::paintTiles(const std::vector<PixelRect>& tiles)
{
    if (canvas_ == nullptr) {
        repaint(regionOf(tiles));
        return;
    }
    ++paints_;
    paintOnCanvas(tiles);
}

void WindowWidget::paintOnCanvas(const std::vector<PixelRect>& tiles)
{
    const qreal ratio = devicePixelRatioF();
    std::vector<QRect> native;
    native.reserve(tiles.size());
    for (const PixelRect& r : tiles) native.push_back(nativeRect(rectOf(r), ratio));
    const QRegion nativeRegion = nativeArea(regionOf(tiles));
    drawModel(tiles);
    QPainter& painter = canvas_->beginPaint(nativeRegion);
    backend_.painter().run(painter, list_, window_.toolkit().textRuns());
    canvas_->showPainted(nativeRegion, native);
}

QPaintEngine* WindowWidget::paintEngine() const { return canvas_ != nullptr ? nullptr : QWidget::paintEngine(); }

void WindowWidget::paintEvent(QPaintEvent* event)
{
    if (detached_) return;
    if (canvas_ == nullptr) {
        ++paints_;
        QPainter painter(this);
        paintModel(painter, event->region());
    } else if (redirected(nullptr) != nullptr) {
        // Rendered elsewhere (a grab of the window): painted anew from the model.
        QPainter painter(this);
        paintModel(painter, event->region());
    } else {
        // The server lost some of the window's pixels (it was covered, or is shown anew).
        canvas_->show(nativeArea(event->region()));
    }
}

void WindowWidget::drawModel(const std::vector<PixelRect>& tiles)
{
    list_.clear();
    // Each rectangle of the list clips what is drawn in it: the painter needs no clip of its
    // own (a clip of many rectangles would slow every fill and picture down).
    window_.toolkit().draw(window_, tiles, list_);
}

void WindowWidget::paintModel(QPainter& painter, const QRegion& area)
{
    drawModel(tilesOfRegion(area));
    backend_.painter().run(painter, list_, window_.toolkit().textRuns());
}

QRegion WindowWidget::nativeArea(const QRegion& area) const
{
    const qreal ratio = devicePixelRatioF();
    if (ratio == 1) return area;
    QRegion native;
    for (const QRect& r : area) native += nativeRect(r, ratio);
    return native;
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
    // The model decides: only a window with a close box closes, and the backend then
    // takes the widget down.
    event->ignore();
    deliver(Input::closeRequest());
}

}  // namespace panyon::qt
