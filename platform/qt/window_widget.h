// The widget of one open model window: a fixed-size top-level widget, the window's one
// canvas, on which the toolkit's draw list of what changed is carried out (draw_list_painter.h).
// Every press, release, move and turn of the wheel over it goes to the model raw, in the
// window's client coordinates and twips, and so do the desktop's activation of it and its
// close requests.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "platform/draw_list.h"
#include "platform/input.h"
#include "platform/qt/shared_memory_canvas.h"
#include "platform/qt/x_pointer_reader.h"
#include "platform/window.h"

namespace panyon::qt {

class QtBackend;

class WindowWidget : public QWidget {
public:
    WindowWidget(QtBackend& backend, Window& window);

    // The model window changed: what changed is painted again at once when the window has
    // not been painted for a display frame (to a millisecond), else at the end of that frame, so however fast
    // the mouse reports, the window repaints at most once a frame and then shows the model
    // as it is by then; its title follows the painting.
    void syncFromModel();
    // Whether changes wait for the end of the display frame.
    bool repaintPending() const { return repaintPending_; }
    // Paints this area of the window (its own coordinates) from the model and shows it.
    void paintOnScreen(const QRegion& area);
    // How many times the window has painted what changed or was exposed.
    long paints() const { return paints_; }
    // Restored if minimized, raised and given the focus.
    void bringToFront();
    // The model window has closed: from now on the widget touches nothing of it.
    void detach() { detached_ = true; }
    bool detached() const { return detached_; }
    Window& modelWindow() const { return window_; }

    // The mouse of the window as read on the program's own X connection (x_pointer_reader.h),
    // which then has it instead of Qt.
    void pointerRead(const ReadPointer& pointer);

protected:
    // With a canvas the window paints its pictures itself, not through Qt's.
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void deliver(const Input& input);
    void forwardMouse(QMouseEvent* event, InputKind kind);
    void repaintChanged();
    // Paints these tiles of the window (its own coordinates; none overlaps another) from the
    // model and shows them.
    void paintTiles(const std::vector<PixelRect>& tiles);
    // The same on the canvas.
    void paintOnCanvas(const std::vector<PixelRect>& tiles);
    // The toolkit's draw list of the tiles, as the model has them.
    void drawModel(const std::vector<PixelRect>& tiles);
    // Paints what the model has in this area of the window with a painter on the window.
    void paintModel(QPainter& painter, const QRegion& area);
    QRegion nativeArea(const QRegion& area) const;
    qint64 frameNanoseconds() const;
    static constexpr qint64 kFrameSlackNanoseconds = 1000000;

    QtBackend& backend_;
    Window& window_;
    bool detached_ = false;
    DrawList list_;
    QTimer frameTimer_;
    QElapsedTimer sinceRepaint_;
    bool repaintPending_ = false;
    long paints_ = 0;
    bool pointerOnOwnConnection_ = false;  // the mouse comes through pointerRead, not Qt
    std::unique_ptr<SharedMemoryCanvas> canvas_;  // the window's picture, when it goes by shared memory
};

}  // namespace panyon::qt
