/*
 * Draws the controls that have widgets of their own from the state of the model. For the frame and
 * the buttons, syncFromModel compares the model with what was last shown and only asks for a
 * repaint; paintEvent draws later. The status bar takes its text and panel width once, when it is
 * made, and the progress bar paints from its own Qt value and range.
 */
#include "platform/qt/child_widgets.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <qdrawutil.h>
#include <algorithm>
#include <cmath>

#include "platform/qt/paint_cache.h"
#include "platform/qt/qt_backend.h"
#include "platform/toolkit.h"

namespace panyon::qt {

// --- FrameWidget ---------------------------------------------------------------------------

FrameWidget::FrameWidget(QtBackend& backend, Window& window, Frame& frame, QWidget* parent)
    : ForwardingWidget(backend, window, parent), frame_(frame)
{
    // The frame paints every pixel of itself, so sprites moving beneath it never make it
    // (and its buttons) paint again.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The list is filled only here and holds plain pointers, so the controls must outlive their
    // use; syncing and painting both stop first when detached.
    for (Control* child : frame_.children()) {
        if (!child->isChildWindow()) drawn_.push_back(child);
    }
}

void FrameWidget::syncFromModel()
{
    if (detached()) return;
    // The labels are compared even when a changed caption repaints the whole frame anyway.
    changedRects_.clear();
    addChangedRects(drawn_, looks_, changedRects_);
    if (paintedCaption_ != frame_.caption()) {
        paintedCaption_ = frame_.caption();
        update();  // the caption sits on the border: the whole frame
    } else if (!changedRects_.empty()) {
        update(regionOf(changedRects_));
    }
}

void FrameWidget::paintEvent(QPaintEvent* event)
{
    if (detached()) return;
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(frame_.backColor()));
    // The caption sits on the top edge of an etched border, as a frame draws it.
    PaintCache& cache = backend_.paintCache();
    const QFont& font = cache.fonts.font(frame_.font());
    const QFontMetrics metrics(font);
    const int captionMiddle = metrics.height() / 2;
    painter.setPen(toQColor(frame_.backColor()).darker(160));
    // A dark outline and a light one a pixel further right and down make the groove. drawRect
    // reaches one pixel past the given size: at width 100 the dark one ends in column 98, the
    // light one in 99, the last.
    painter.drawRect(QRect(0, captionMiddle, width() - 2, height() - captionMiddle - 2));
    painter.setPen(toQColor(frame_.backColor()).lighter(160));
    painter.drawRect(QRect(1, captionMiddle + 1, width() - 2, height() - captionMiddle - 2));
    const QString caption = QString::fromStdString(frame_.caption());
    if (!caption.isEmpty()) {
        const QTextLayout& text = cache.captions.shapedLine(frame_.font(), caption);
        const int textWidth = text.lineCount() > 0 ? qRound(text.lineAt(0).horizontalAdvance()) : 0;
        // Clears the border behind the caption, from two pixels before the text to two past it. It
        // must come after the outlines and before the text.
        painter.fillRect(QRect(6, 0, textWidth + 4, metrics.height()), toQColor(frame_.backColor()));
        painter.setFont(font);
        painter.setPen(toQColor(frame_.foreColor()));
        painter.save();
        // The clip ends where the cleared patch ends, so leaning ink cannot run onto the border.
        // The restore below lifts it before the labels are painted.
        painter.setClipRect(QRect(8, 0, textWidth + 2, metrics.height()), Qt::IntersectClip);
        text.draw(&painter, QPointF(8, 0));
        painter.restore();
    }
    paintDrawnControls(painter, drawn_, cache, event->region());
}

// --- ButtonWidget -------------------------------------------------------------------------

ButtonWidget::ButtonWidget(const CommandButton& button, const QFont& font, QWidget* parent)
    : QPushButton(QString::fromStdString(button.caption()), parent), button_(button)
{
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Takes over a press or focus the model already has, so the first paint is right.
    syncFromModel();
}

void ButtonWidget::syncFromModel()
{
    const bool pressed = button_.window().toolkit().pressedButton() == &button_;
    const bool focusShown = button_.window().showsFocus(button_);
    if (pressed == pressed_ && focusShown == focusShown_) return;
    pressed_ = pressed;
    focusShown_ = focusShown;
    update();
}

void ButtonWidget::paintEvent(QPaintEvent*)
{
    // As a push button paints itself, with the model's pressed look and focus.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The widget gets no mouse or focus, so its own state says nothing of either; the model's
    // replaces it. Sunken and Raised are set as opposites.
    option.state.setFlag(QStyle::State_HasFocus, focusShown_);
    option.state.setFlag(QStyle::State_Sunken, pressed_);
    option.state.setFlag(QStyle::State_Raised, !pressed_);
    painter.drawControl(QStyle::CE_PushButton, option);
}

// --- StatusBarWidget -----------------------------------------------------------------------

StatusBarWidget::StatusBarWidget(const StatusBar& bar, const QFont& font, QWidget* parent)
    : QWidget(parent), panel_(new QLabel(this))
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kButtonFace));
    palette.setColor(QPalette::WindowText, toQColor(kWindowText));
    setPalette(palette);
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_->setFont(font);
    panel_->setText(QString::fromStdString(bar.panelText()));
    panel_->setContentsMargins(2, 0, 2, 0);
    panelWidth_ = std::max(toPixels(bar.panelWidth()), 1);
}

void StatusBarWidget::resizeEvent(QResizeEvent*)
{
    // The panel starts at column 2 and ends at the bar's right edge at the latest: a 300 pixel
    // panel in a 200 pixel bar becomes 198 wide.
    panel_->setGeometry(2, 2, std::min(panelWidth_, width() - 2), height() - 2);
}

// --- ClassicProgressBar --------------------------------------------------------------------

ClassicProgressBar::ClassicProgressBar(QWidget* parent) : QProgressBar(parent)
{
    // Every pixel is painted below, so what lies beneath never needs painting for it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QPixmap& ClassicProgressBar::emptyBar()
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is measured in device pixels: a bar of 101 x 11 at ratio 1.5 needs 152 x 17. A
    // change of size, ratio or palette draws it anew.
    const QSize pixels(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)));
    if (emptyBar_.size() != pixels || emptyBar_.devicePixelRatio() != ratio || emptyBarPalette_ != palette().cacheKey()) {
        emptyBar_ = QPixmap(pixels);
        // Set before the painter starts, so that the drawing below can use the widget's own
        // coordinates.
        emptyBar_.setDevicePixelRatio(ratio);
        QPainter painter(&emptyBar_);
        const QRect box = rect();
        painter.fillRect(box, palette().color(QPalette::Window));
        qDrawShadePanel(&painter, box, palette(), true, 1);
        emptyBarPalette_ = palette().cacheKey();
    }
    return emptyBar_;
}

void ClassicProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect();
    // The sunken box is the same on every paint: drawn once at the screen's scale, then
    // copied, as its bevel's lines cost far more to draw than to copy.
    painter.drawPixmap(box.topLeft(), emptyBar());
    // One pixel for the bevel and one of background between it and the filling.
    const QRect inside = box.adjusted(2, 2, -2, -2);
    // An empty range would divide by zero below; the box then stays unfilled.
    if (maximum() <= minimum() || inside.isEmpty()) return;
    const double fraction = static_cast<double>(value() - minimum()) / (maximum() - minimum());
    // Rounded to the pixel, so a thin bar moves in small steps: 30 of 100 in 96 pixels is 28.8,
    // drawn as 29.
    const int filled = static_cast<int>(std::lround(fraction * inside.width()));
    painter.fillRect(QRect(inside.left(), inside.top(), filled, inside.height()), palette().color(QPalette::Highlight));
}

}  // namespace panyon::qt
