#include "platform/qt/window_widget.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <qdrawutil.h>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <cmath>

#include "platform/frame_metrics.h"
#include "platform/qt/caption_text.h"
#include "platform/qt/control_painter.h"
#include "platform/qt/font_substitution.h"
#include "platform/qt/key_codes.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/rich_text_document.h"
#include "platform/toolkit.h"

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

Qt::WindowFlags flagsFor(const WindowDesign& design)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (design.systemMenu) flags |= Qt::WindowSystemMenuHint;
    if (design.closeBox) flags |= Qt::WindowCloseButtonHint;
    if (design.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

// A status bar of one sunken panel with its text.
class StatusBarWidget : public QWidget {
public:
    StatusBarWidget(const StatusBar& bar, QWidget* parent) : QWidget(parent), panel_(new QLabel(this))
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, toQColor(kButtonFace));
        palette.setColor(QPalette::WindowText, toQColor(kWindowText));
        setPalette(palette);
        panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel_->setFont(defaultUiFont());
        panel_->setText(QString::fromStdString(bar.panelText()));
        panel_->setContentsMargins(2, 0, 2, 0);
        panelWidth_ = std::max(toPixels(bar.panelWidth()), 1);
    }

protected:
    void resizeEvent(QResizeEvent*) override { panel_->setGeometry(2, 2, std::min(panelWidth_, width() - 2), height() - 2); }

private:
    QLabel* panel_;
    int panelWidth_;
};

// A progress bar in the classic look: a sunken box filled from the left by Value / Max of
// its length. Painted here rather than by the style, whose blocks leave a thin bar empty
// until it is full and which repaints only when a whole block changes.
class ClassicProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect box = rect();
        painter.fillRect(box, palette().color(QPalette::Window));
        qDrawShadePanel(&painter, box, palette(), true, 1);
        const QRect inside = box.adjusted(2, 2, -2, -2);
        if (maximum() <= minimum() || inside.isEmpty()) return;
        const double fraction = static_cast<double>(value() - minimum()) / (maximum() - minimum());
        const int filled = static_cast<int>(std::lround(fraction * inside.width()));
        painter.fillRect(QRect(inside.left(), inside.top(), filled, inside.height()), palette().color(QPalette::Highlight));
    }
};

}  // namespace

// --- ModelCanvas ---------------------------------------------------------------------------

ModelCanvas::ModelCanvas(QtBackend& backend, Window& window, QWidget* parent)
    : QWidget(parent), backend_(backend), window_(window)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoMousePropagation);
}

void ModelCanvas::forward(QMouseEvent* event, InputKind kind)
{
    event->accept();
    if (closed_) return;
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

// --- FrameWidget ---------------------------------------------------------------------------

FrameWidget::FrameWidget(QtBackend& backend, Window& window, Frame& frame, QWidget* parent)
    : ModelCanvas(backend, window, parent), frame_(frame)
{
    // The frame paints every pixel of itself, so sprites moving beneath it never make it
    // (and its buttons) paint again.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (Control* child : frame_.children()) {
        if (!child->isChildWindow()) drawn_.push_back(child);
    }
}

void FrameWidget::syncFromModel()
{
    if (closed_) return;
    const QRegion area = changedArea(drawn_, looks_);
    if (paintedCaption_ != frame_.caption()) {
        paintedCaption_ = frame_.caption();
        update();  // the caption sits on the border: the whole frame
    } else if (!area.isEmpty()) {
        update(area);
    }
}

void FrameWidget::paintEvent(QPaintEvent* event)
{
    if (closed_) return;
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(frame_.backColor()));
    // The caption sits on the top edge of an etched border, as a frame draws it.
    const QFont font = qtFont(frame_.font());
    const QFontMetrics metrics(font);
    const int captionMiddle = metrics.height() / 2;
    painter.setPen(toQColor(frame_.backColor()).darker(160));
    painter.drawRect(QRect(0, captionMiddle, width() - 2, height() - captionMiddle - 2));
    painter.setPen(toQColor(frame_.backColor()).lighter(160));
    painter.drawRect(QRect(1, captionMiddle + 1, width() - 2, height() - captionMiddle - 2));
    const QString caption = QString::fromStdString(frame_.caption());
    if (!caption.isEmpty()) {
        const QTextLayout& text = shapedLine(frame_.font(), caption);
        const int textWidth = text.lineCount() > 0 ? qRound(text.lineAt(0).horizontalAdvance()) : 0;
        painter.fillRect(QRect(6, 0, textWidth + 4, metrics.height()), toQColor(frame_.backColor()));
        painter.setFont(font);
        painter.setPen(toQColor(frame_.foreColor()));
        painter.save();
        painter.setClipRect(QRect(8, 0, textWidth + 2, metrics.height()), Qt::IntersectClip);
        text.draw(&painter, QPointF(8, 0));
        painter.restore();
    }
    paintDrawnControls(painter, drawn_, backend_.pictures(), event->region());
}

// --- WindowWidget --------------------------------------------------------------------------

WindowWidget::WindowWidget(QtBackend& backend, Window& window) : ModelCanvas(backend, window, nullptr)
{
    const WindowDesign& design = window.design();
    setWindowFlags(flagsFor(design));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoMousePropagation, false);
    setFixedSize(toPixels(window.clientWidth()), toPixels(window.clientHeight()));
    setGeometry(toPixels(design.screenLeft), toPixels(design.screenTop), width(), height());
    if (design.icon != nullptr) {
        const QImage icon = backend.pictures().icon(design.icon);
        if (!icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    setFocusPolicy(Qt::NoFocus);

    for (Control* control : window.childWindows()) createChild(*control, this);
    // Child windows listed earlier lie above those listed later.
    const auto& childWindows = window.childWindows();
    for (auto it = childWindows.rbegin(); it != childWindows.rend(); ++it) {
        if (QWidget* widget = widgetFor(*it)) widget->raise();
    }
    syncFromModel();
    if (Control* focused = window.focused()) {
        if (QWidget* widget = widgetFor(focused)) widget->setFocus(Qt::OtherFocusReason);
    }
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
        auto* push = new QPushButton(QString::fromStdString(button.caption()), parent);
        push->setFont(qtFont(button.font()));
        push->setFocusPolicy(Qt::StrongFocus);
        push->setAutoDefault(false);
        QObject::connect(push, &QPushButton::clicked, push, [this, &button] {
            if (!closed_) backend_.deliver(window_, Input::click(button));
        });
        widget = push;
        break;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new ClassicProgressBar(parent);
        bar->setTextVisible(false);
        bar->setFocusPolicy(Qt::NoFocus);
        widget = bar;
        break;
    }
    case ControlKind::StatusBar: widget = new StatusBarWidget(static_cast<StatusBar&>(control), parent); break;
    case ControlKind::RichTextBox: {
        auto& box = static_cast<RichTextBox&>(control);
        auto* browser = new QTextBrowser(parent);
        browser->setReadOnly(true);
        browser->setFocusPolicy(box.tabStop() ? Qt::StrongFocus : Qt::ClickFocus);
        browser->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        browser->setFont(qtFont(box.font()));
        QPalette palette = browser->palette();
        palette.setColor(QPalette::Base, toQColor(kWindowBackground));
        browser->setPalette(palette);
        if (!box.document().empty()) loadTextDocument(*browser->document(), "help/" + box.document());
        browser->moveCursor(QTextCursor::Start);  // the document opens at its start
        widget = browser;
        break;
    }
    default: return nullptr;
    }
    widget->setAttribute(Qt::WA_NoMousePropagation);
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
    if (closed_) return;
    const QString title = QString::fromStdString(window_.caption());
    if (windowTitle() != title) setWindowTitle(title);
    for (auto& [control, widget] : children_) syncChild(*control, widget);
    if (Control* focused = window_.focused()) {
        QWidget* widget = widgetFor(focused);
        if (widget != nullptr && !widget->hasFocus() && isActiveWindow()) widget->setFocus(Qt::TabFocusReason);
    }
    // Only where a drawn control changed is painted again.
    const QRegion area = changedArea(window_.drawnStack(), looks_);
    if (!area.isEmpty()) update(area);
}

void WindowWidget::detach()
{
    closed_ = true;
    for (FrameWidget* frame : frames_) frame->close();
    children_.clear();
    frames_.clear();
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
    if (closed_) return;
    QPainter painter(this);
    painter.fillRect(event->rect(), toQColor(window_.design().backColor));
    paintDrawnControls(painter, window_.drawnStack(), backend_.pictures(), event->region());
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
    // The model decides: only a window with a close box closes, and the backend then
    // takes the widget down.
    event->ignore();
    if (!closed_) backend_.deliver(window_, Input::closeRequest());
}

}  // namespace panyon::qt
