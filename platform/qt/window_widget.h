// The widgets of one open model window: a fixed-size top-level widget that paints the
// window's drawn controls, with real child widgets for its buttons, bars, frames, status
// bar and rich-text box. Mouse input is translated into model events in twips.
#pragma once

#include <QWidget>
#include <map>

#include "platform/qt/control_painter.h"
#include "platform/input.h"
#include "platform/window.h"

namespace panyon::qt {

class QtBackend;

// Forwards the mouse over a widget that paints model controls to the model, in the window's
// client coordinates.
class ModelCanvas : public QWidget {
public:
    ModelCanvas(QtBackend& backend, Window& window, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QtBackend& backend_;
    Window& window_;
    bool closed_ = false;

private:
    void forward(QMouseEvent* event, InputKind kind);
};

// The status panel and its children: paints its background, caption and labels.
class FrameWidget : public ModelCanvas {
public:
    FrameWidget(QtBackend& backend, Window& window, Frame& frame, QWidget* parent);
    Frame& frame() const { return frame_; }
    void close() { closed_ = true; }
    // Repaints the frame when its caption or one of its drawn controls changed.
    void syncFromModel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Frame& frame_;
    std::vector<Control*> drawn_;  // the labels it paints, topmost first
    std::vector<PaintedLook> looks_;
    std::string paintedCaption_;
};

class WindowWidget : public ModelCanvas {
public:
    WindowWidget(QtBackend& backend, Window& window);

    // Brings every widget in line with the model and schedules a repaint.
    void syncFromModel();
    // The model window has closed: from now on the widget touches nothing of it.
    void detach();
    Window& window() const { return window_; }
    // The model control a child widget stands for, or nullptr.
    Control* controlFor(const QWidget* widget) const;
    QWidget* widgetFor(const Control* control) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* createChild(Control& control, QWidget* parent);
    void syncChild(Control& control, QWidget* widget);

    std::map<Control*, QWidget*> children_;
    std::vector<FrameWidget*> frames_;
    std::vector<PaintedLook> looks_;  // the drawn controls as last painted
};

}  // namespace panyon::qt
