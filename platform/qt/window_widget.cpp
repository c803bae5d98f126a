#include "platform/qt/window_widget.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTextBrowser>
#include <QTextCursor>

#include "platform/qt/child_widgets.h"
#include "platform/qt/control_painter.h"
#include "platform/qt/paint_cache.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/rich_text_document.h"
#include "platform/qt/window_manager.h"

namespace panyon::qt {

WindowWidget::WindowWidget(QtBackend& backend, Window& window) : ForwardingWidget(backend, window, nullptr)
{
    const WindowDesign& design = window.design();
    setWindowFlags(designedWindowFlags(design));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoMousePropagation, false);
    setFixedSize(toPixels(window.clientWidth()), toPixels(window.clientHeight()));
    // The place of the client area, as the design gives it (move() would place the frame).
    setGeometry(QRect(placeOnScreen(QPoint(toPixels(design.screenLeft), toPixels(design.screenTop)), size()), size()));
    if (design.icon != nullptr) {
        const QImage icon = backend.paintCache().pictures.icon(design.icon);
        if (!icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    setFocusPolicy(Qt::NoFocus);

    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frameTimer_, &QTimer::timeout, this, [this] { frameEnded(); });
    for (Control* control : window.childWindows()) createChild(*control, this);
    for (const auto& [control, widget] : children_) {
        if (widget->parentWidget() == this && widget->testAttribute(Qt::WA_OpaquePaintEvent)) opaqueChildren_.push_back(widget);
    }
    // Child windows listed earlier lie above those listed later.
    const auto& childWindows = window.childWindows();
    for (auto it = childWindows.rbegin(); it != childWindows.rend(); ++it) {
        if (QWidget* widget = widgetFor(*it)) widget->raise();
    }
    syncFromModel();
    askForDesignedFrame(*this, design);
    motionHints_ = motionHintsAvailable();
    if (motionHints_) askForMotionHints(*this);
    if (!design.minimizeBox) comeBackWhenMinimizedOnWayland(*this, [this] { return !detached(); });
}

void WindowWidget::bringToFront()
{
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void WindowWidget::changeEvent(QEvent* event)
{
    ForwardingWidget::changeEvent(event);
    // The desktop gave the window the keyboard or took it away: the model shows the focus.
    if (event->type() == QEvent::ActivationChange && !detached()) {
        backend_.deliver(window_, Input::activation(isActiveWindow()));
        return;
    }
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || detached()) return;
    // A window without a system menu can be neither closed nor minimized by the player,
    // and nothing in the game shows it again: if the window manager minimizes it anyway,
    // it comes straight back.
    if (!window_.design().systemMenu) QMetaObject::invokeMethod(this, [this] { bringToFront(); }, Qt::QueuedConnection);
}

QWidget* WindowWidget::createChild(Control& control, QWidget* parent)
{
    QWidget* widget = nullptr;
    switch (control.kind()) {
    case ControlKind::Frame: {
        auto* frame = new FrameWidget(backend_, window_, static_cast<Frame&>(control), parent);
        frames_.push_back(frame);
        widget = frame;
        const auto& children = static_cast<Frame&>(control).children();
        for (Control* child : children) {
            if (child->isChildWindow()) createChild(*child, frame);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (QWidget* inner = widgetFor(*it)) inner->raise();
        }
        break;
    }
    case ControlKind::Button: {
        auto& button = static_cast<CommandButton&>(control);
        auto* push = new ButtonWidget(button, backend_.paintCache().fonts.font(button.font()), parent);
        buttons_.push_back(push);
        widget = push;
        break;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new ClassicProgressBar(parent);
        bar->setTextVisible(false);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget = bar;
        break;
    }
    case ControlKind::StatusBar:
        widget = new StatusBarWidget(static_cast<StatusBar&>(control), backend_.paintCache().fonts.defaultUiFont(), parent);
        widget->setAttribute(Qt::WA_TransparentForMouseEvents);
        break;
    case ControlKind::RichTextBox: {
        auto& box = static_cast<RichTextBox&>(control);
        auto* browser = new QTextBrowser(parent);
        browser->setReadOnly(true);
        // The browser scrolls and selects by itself, but the model decides when it has the
        // focus (syncFromModel), and the mouse over its text goes to the model too.
        browser->setFocusPolicy(Qt::NoFocus);
        browser->viewport()->installEventFilter(this);
        richText_ = browser;
        richTextBox_ = &box;
        browser->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        browser->setFont(backend_.paintCache().fonts.font(box.font()));
        QPalette palette = browser->palette();
        palette.setColor(QPalette::Base, toQColor(kWindowBackground));
        browser->setPalette(palette);
        if (!box.document().empty()) loadTextDocument(*browser->document(), "help/" + box.document(), backend_.paintCache().fonts);
        browser->moveCursor(QTextCursor::Start);  // the document opens at its start
        widget = browser;
        break;
    }
    default: return nullptr;
    }
    children_.emplace(&control, widget);
    return widget;
}

void WindowWidget::syncChild(Control& control, QWidget* widget)
{
    const QRect place = pixelRect(control);
    if (widget->geometry() != place) widget->setGeometry(place);
    if (widget->isVisibleTo(widget->parentWidget()) != control.visible()) widget->setVisible(control.visible());
    switch (control.kind()) {
    case ControlKind::ProgressBar: {
        const auto& model = static_cast<const ProgressBar&>(control);
        auto* bar = static_cast<QProgressBar*>(widget);
        const int maximum = std::max(1, static_cast<int>(std::lround(model.max())));
        const int value = std::clamp(static_cast<int>(std::lround(model.value())), 0, maximum);
        if (bar->maximum() != maximum || bar->value() != value) {
            // A progress bar repaints itself at once when its value changes, a paint and
            // a flush to the screen of its own; held back, it is painted with the rest of
            // the window's changes.
            bar->setUpdatesEnabled(false);
            bar->setRange(0, maximum);
            bar->setValue(value);
            bar->setUpdatesEnabled(true);
            bar->update();
        }
        break;
    }
    case ControlKind::Frame: static_cast<FrameWidget*>(widget)->syncFromModel(); break;
    default: break;
    }
}

void WindowWidget::syncFromModel()
{
    if (detached()) return;
    const QString title = QString::fromStdString(window_.caption());
    if (windowTitle() != title) setWindowTitle(title);
    for (auto& [control, widget] : children_) syncChild(*control, widget);
    for (ButtonWidget* button : buttons_) button->syncFromModel();
    // The rich-text box holds the keyboard (for its scrolling keys) while the model gives
    // it the focus; otherwise the keys go to the window, and from there to the model.
    if (richText_ != nullptr) {
        const bool focused = window_.focused() == richTextBox_;
        const bool holds = focusWidget() == richText_;
        if (focused && !holds) richText_->setFocus(Qt::OtherFocusReason);
        if (!focused && holds) richText_->clearFocus();
    }
    repaintPending_ = true;
    const qint64 frame = frameNanoseconds();
    const qint64 since = sinceRepaint_.isValid() ? sinceRepaint_.nsecsElapsed() : frame;
    if (since >= frame) {
        repaintChanged();
    } else if (!frameTimer_.isActive()) {
        frameTimer_.start(static_cast<int>((frame - since + 999999) / 1000000));
    }
}

qint64 WindowWidget::frameNanoseconds() const
{
    // A frame of the screen the window is on, at 30 to 65 frames a second.
    const qreal rate = screen() != nullptr ? screen()->refreshRate() : 60.0;
    return static_cast<qint64>(1e9 / std::clamp<qreal>(rate > 0 ? rate : 60.0, 30.0, 65.0));
}

qint64 WindowWidget::untilFrameEnd(const QElapsedTimer& since) const
{
    if (!since.isValid()) return 0;
    return std::max<qint64>(0, frameNanoseconds() - since.nsecsElapsed());
}

void WindowWidget::motionReported(const ReportedPointer& place, bool hint)
{
    reported_ = place;
    if (!hint || !motionHints_ || detached()) return;
    motionHeldBack_ = true;
    if (!frameTimer_.isActive()) {
        const qint64 wait = std::max(untilFrameEnd(sinceAsked_), untilFrameEnd(sinceRepaint_));
        frameTimer_.start(static_cast<int>((wait + 999999) / 1000000));
    }
}

// The end of a display frame: the latest pointer place is asked for when the server holds
// reports back, and the changes are repainted. When the place is sent back, taking it in
// repaints (syncFromModel), so that the frame shows it.
void WindowWidget::frameEnded()
{
    if (detached()) return;
    if (motionHeldBack_ && untilFrameEnd(sinceAsked_) == 0) {
        motionHeldBack_ = false;
        sinceAsked_.start();
        if (reportLatestPointer(*this, reported_)) {
            // Should the report not come back, the changes are painted all the same.
            if (repaintPending_) frameTimer_.start(2);
            return;
        }
    }
    if (repaintPending_) {
        const qint64 wait = untilFrameEnd(sinceRepaint_);
        if (wait == 0) {
            repaintChanged();
        } else {
            frameTimer_.start(static_cast<int>((wait + 999999) / 1000000));
            return;
        }
    }
    if (motionHeldBack_ && !frameTimer_.isActive()) {
        frameTimer_.start(static_cast<int>((untilFrameEnd(sinceAsked_) + 999999) / 1000000));
    }
}

// Only where a drawn control changed is painted again, and nothing that an opaque child
// window (the status panel) covers.
void WindowWidget::repaintChanged()
{
    frameTimer_.stop();
    repaintPending_ = false;
    if (detached()) return;
    paintChanged();
    // Held-back motion is still asked for at the end of the frame.
    if (motionHeldBack_) {
        const qint64 wait = std::max(untilFrameEnd(sinceAsked_), untilFrameEnd(sinceRepaint_));
        frameTimer_.start(static_cast<int>((wait + 999999) / 1000000));
    }
}

void WindowWidget::paintChanged()
{
    changedRects_.clear();
    addChangedRects(window_.drawnStack(), looks_, changedRects_);
    for (QWidget* child : opaqueChildren_) {
        if (child->isVisibleTo(this)) removeCovered(changedRects_, child->geometry());
    }
    if (changedRects_.empty()) return;
    sinceRepaint_.start();
    update(regionOf(changedRects_));
}

void WindowWidget::detach()
{
    ForwardingWidget::detach();
    for (FrameWidget* frame : frames_) frame->detach();
    children_.clear();
    frames_.clear();
    buttons_.clear();
    richText_ = nullptr;
    richTextBox_ = nullptr;
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The rich-text box's text area: its mouse goes to the model as well as to the browser.
    if (richText_ == nullptr || watched != richText_->viewport() || detached()) return false;
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    if (mouse == nullptr) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: forwardMouse(backend_, window_, *richText_->viewport(), *mouse, InputKind::MouseDown); break;
    case QEvent::MouseMove: forwardMouse(backend_, window_, *richText_->viewport(), *mouse, InputKind::MouseMove); break;
    case QEvent::MouseButtonRelease: forwardMouse(backend_, window_, *richText_->viewport(), *mouse, InputKind::MouseUp); break;
    default: break;
    }
    return false;
}

Control* WindowWidget::controlFor(const QWidget* widget) const
{
    for (const auto& [control, child] : children_) {
        if (child == widget) return control;
    }
    return nullptr;
}

QWidget* WindowWidget::widgetFor(const Control* control) const
{
    auto found = children_.find(const_cast<Control*>(control));
    return found == children_.end() ? nullptr : found->second;
}

void WindowWidget::paintEvent(QPaintEvent* event)
{
    if (detached()) return;
    QPainter painter(this);
    const QColor back = toQColor(window_.design().backColor);
    placeDrawnControls(window_.drawnStack(), placed_);
    // One rectangle of the area at a time, each the painter's only clip: within a single
    // rectangle the raster engine fills and blits straight, where a clip of many
    // rectangles sends every fill and picture through its span-by-span path.
    for (const QRect& tile : tilesOf(event->region())) {
        painter.setClipRect(tile);
        painter.fillRect(tile, back);
        paintPlacedControls(painter, placed_, backend_.paintCache(), tile);
    }
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
    // The model decides: only a window with a close box closes, and the backend then
    // takes the widget down.
    event->ignore();
    if (!detached()) backend_.deliver(window_, Input::closeRequest());
}

}  // namespace panyon::qt
