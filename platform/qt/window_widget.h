// The widgets of one open model window: a fixed-size top-level widget that paints the
// window's drawn controls, with real child widgets for its buttons, bars, frames, status
// bar and rich-text box (child_widgets.h). The mouse over it goes to the model
// (forwarding_widget.h), and so does the desktop's activation of it.
#pragma once

#include <QElapsedTimer>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>
#include <map>
#include <vector>

#include "platform/qt/control_painter.h"
#include "platform/qt/forwarding_widget.h"
#include "platform/qt/pointer_motion.h"

namespace panyon::qt {

class ButtonWidget;
class FrameWidget;

class WindowWidget : public ForwardingWidget {
public:
    WindowWidget(QtBackend& backend, Window& window);

    // Brings every widget in line with the model and has the drawn controls that changed
    // repainted: at once when the window has not been repainted for a display frame, else
    // at the end of that frame, so however fast the mouse reports, the window repaints at
    // most once a frame and then shows the model as it is by then.
    void syncFromModel();
    // Whether changed drawn controls wait for the end of the display frame.
    bool repaintPending() const { return repaintPending_; }
    // Restored if minimized, raised and given the focus.
    void bringToFront();
    // The model window has closed: from now on neither this widget nor its children touch
    // anything of it.
    void detach() override;
    Window& modelWindow() const { return window_; }
    // The model control a child widget stands for, or nullptr.
    Control* controlFor(const QWidget* widget) const;
    QWidget* widgetFor(const Control* control) const;

    // The X server reported the pointer in this window (pointer_motion.h); after a hint it
    // holds further reports back until the end of the display frame, when the window asks
    // for the latest place.
    void motionReported(const ReportedPointer& place, bool hint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createChild(Control& control, QWidget* parent);
    void syncChild(Control& control, QWidget* widget);
    void repaintChanged();
    void paintChanged();
    void frameEnded();
    qint64 untilFrameEnd(const QElapsedTimer& since) const;
    qint64 frameNanoseconds() const;

    std::map<Control*, QWidget*> children_;
    std::vector<FrameWidget*> frames_;
    std::vector<ButtonWidget*> buttons_;
    QTextBrowser* richText_ = nullptr;       // the rich-text box's browser, if the window has one
    const RichTextBox* richTextBox_ = nullptr;
    std::vector<PaintedLook> looks_;  // the drawn controls as last painted
    std::vector<PlacedControl> placed_;  // the drawn controls being painted
    std::vector<QWidget*> opaqueChildren_;  // child windows that hide what lies beneath them
    std::vector<QRect> changedRects_;
    QTimer frameTimer_;
    QElapsedTimer sinceRepaint_;
    bool repaintPending_ = false;
    bool motionHints_ = false;
    bool motionHeldBack_ = false;  // a hint came, and the latest place has not been asked for
    ReportedPointer reported_;      // the pointer as last reported in this window
    QElapsedTimer sinceAsked_;
};

}  // namespace panyon::qt
