// The widgets of a model window that take the mouse (the window itself and the status
// panel) forward every press, release and move over them to the model, in the window's
// client coordinates and twips, as one raw input value each; what the model does with it
// is the model's. The controls drawn as real widgets on them (buttons, bars, the status
// bar) let the mouse through to them.
#pragma once

#include <QWidget>

#include "platform/input.h"
#include "platform/window.h"

class QMouseEvent;

namespace panyon::qt {

class QtBackend;

// Hands a mouse event that reached `source`, a widget of the model window's top-level
// widget, to the model as a press, move or release of that window.
void forwardMouse(QtBackend& backend, Window& window, const QWidget& source, const QMouseEvent& event, InputKind kind);

class ForwardingWidget : public QWidget {
public:
    ForwardingWidget(QtBackend& backend, Window& window, QWidget* parent);

    ForwardingWidget(const ForwardingWidget&) = delete;
    ForwardingWidget& operator=(const ForwardingWidget&) = delete;
    ~ForwardingWidget() override = default;

    // The model window has closed: from now on the widget touches nothing of it.
    virtual void detach() { detached_ = true; }
    bool detached() const { return detached_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QtBackend& backend_;
    Window& window_;

private:
    void forward(QMouseEvent* event, InputKind kind);
    bool detached_ = false;
};

}  // namespace panyon::qt
