// A widget that paints model controls forwards the mouse over it to the model, in its
// window's client coordinates and twips, as one input value each.
#pragma once

#include <QWidget>

#include "platform/input.h"
#include "platform/window.h"

namespace panyon::qt {

class QtBackend;

class ModelCanvas : public QWidget {
public:
    ModelCanvas(QtBackend& backend, Window& window, QWidget* parent);

    ModelCanvas(const ModelCanvas&) = delete;
    ModelCanvas& operator=(const ModelCanvas&) = delete;
    ~ModelCanvas() override = default;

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
