// The widgets of one open model window: a fixed-size top-level widget that paints the
// window's drawn controls, with real child widgets for its buttons, bars, frames, status
// bar and rich-text box (child_widgets.h).
#pragma once

#include <QWidget>
#include <map>
#include <vector>

#include "platform/qt/control_painter.h"
#include "platform/qt/model_canvas.h"

namespace panyon::qt {

class FrameWidget;

class WindowWidget : public ModelCanvas {
public:
    WindowWidget(QtBackend& backend, Window& window);

    // Brings every widget in line with the model and schedules a repaint.
    void syncFromModel();
    // Restored if minimized, raised and given the focus.
    void bringToFront();
    // The model window has closed: from now on neither this widget nor its children touch
    // anything of it.
    void detach() override;
    Window& modelWindow() const { return window_; }
    // The model control a child widget stands for, or nullptr.
    Control* controlFor(const QWidget* widget) const;
    QWidget* widgetFor(const Control* control) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* createChild(Control& control, QWidget* parent);
    void syncChild(Control& control, QWidget* widget);

    std::map<Control*, QWidget*> children_;
    std::vector<FrameWidget*> frames_;
    std::vector<PaintedLook> looks_;  // the drawn controls as last painted
};

}  // namespace panyon::qt
