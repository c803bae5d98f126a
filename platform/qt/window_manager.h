// What the game's windows ask of the desktop's window manager, and what they learn from it:
// exactly the title-bar boxes of each window's design, a place on the screen, and word when
// another program destroys one of them.
#pragma once

#include <QPoint>
#include <QSize>
#include <functional>

#include "platform/design.h"
#include "platform/qt/x_event_watch.h"

class QWidget;

namespace panyon::qt {

// The title bar the design gives: a border and a title, the system menu, the close box and
// the minimize button where the design has them, never a maximize button.
Qt::WindowFlags designedWindowFlags(const WindowDesign& design);

// Asks the window manager for that title bar and no resizing frame. On X11 this is the
// window's Motif hints, set on the native window (which it makes) before it is first
// mapped, and under Openbox, which draws the boxes those hints leave out, the toolbar type
// for a window with no minimize button; elsewhere the window flags alone say it.
void askForDesignedFrame(QWidget& top, const WindowDesign& design);

// On Wayland the toolkit draws the title bar, with a minimize button on every window, and
// the compositor neither says that it minimized a window nor can be asked to give one back.
// A window that the player must not lose (no minimize button in its design, or a message box
// the program waits on) and that is minimized all the same is shown again at once, as a new
// window, while `wanted()` says it is still the program's. Nothing is done on X11, where the
// window manager says so and the window is restored.
void comeBackWhenMinimizedOnWayland(QWidget& top, std::function<bool()> wanted);

// Where a window's client area goes: its designed place where the whole window, frame
// included, fits the available area of the screen at that place; otherwise moved just
// enough to lie within it (or to its top-left corner, when the window is larger).
QPoint placeOnScreen(QPoint designed, QSize client);

// The outer frame the toolkit measures windows by, in pixels (frame_metrics.h).
QSize frameExtra();

// Tells when an X11 window of ours is destroyed by another program (as `xdotool
// windowclose` does): the callback gets the native window id.
class DestroyedWindowWatch : public XEventWatch {
public:
    explicit DestroyedWindowWatch(std::function<void(unsigned long window)> destroyed);

private:
    void seen(const void* event) override;

    std::function<void(unsigned long)> destroyed_;
};

}  // namespace panyon::qt
