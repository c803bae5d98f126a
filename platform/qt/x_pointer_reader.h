// The mouse of the game's windows on an X connection of the program's own.
//
// Qt's X connection is read on a thread of its own and every event it takes in hops to the
// main thread before it is delivered; a gaming mouse reports up to a thousand times a
// second, and each report would wake the program twice. On its own connection the program
// takes the windows' presses, releases and moves itself, on the main thread, and reads the
// connection at most once a display frame while the pointer moves: the first report after a
// quiet frame at once, then what came during the frame at its end. Of a run of moves in a
// window only the latest place reaches the model (desktop toolkits coalesce moves so while a
// program is busy), but every press and release reaches it, in the order the server reported
// them against the moves: the moves before a press are handed over before it.
//
// Qt keeps everything else of the windows: keys, focus, the window manager, expose, the
// pointer entering and leaving. Where there is no X server (Wayland) the reader does not
// open and the windows take the mouse through Qt.
#pragma once

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/input.h"
#include "platform/qt/deadline_timer.h"

class QSocketNotifier;
struct xcb_connection_t;

namespace panyon::qt {

// One pointer event of a window as the server reported it: the place in the window's native
// pixels, the button (MouseDown, MouseUp) or the buttons held (MouseMove) in the model's
// numbering, and the shift state. A turn of the wheel is a Wheel with its steps.
struct ReadPointer {
    InputKind kind = InputKind::MouseMove;
    std::int16_t buttons = 0;
    std::int16_t shift = 0;
    int x = 0;
    int y = 0;
    double steps = 0;
};

class XPointerReader : public QObject {
public:
    using Reader = std::function<void(unsigned long window, const ReadPointer& pointer)>;

    // The reader, or nullptr where the program does not run on an X server or cannot open a
    // second connection to it.
    static std::unique_ptr<XPointerReader> open(Reader read);
    ~XPointerReader() override;
    XPointerReader(const XPointerReader&) = delete;
    XPointerReader& operator=(const XPointerReader&) = delete;

    // Takes the mouse of a top-level window away from Qt's connection onto this one; false
    // (and the window left to Qt) when the server refuses.
    bool take(QWidget& top);

private:
    XPointerReader(xcb_connection_t* connection, Reader read);
    void readable();
    void frameEnded();
    // Takes in what the server sent: moves wait, presses and releases go at once.
    void takeIn();
    void handOverMoves();
    std::int64_t frameNanoseconds() const;

    struct Move {
        unsigned long window;
        ReadPointer pointer;
    };

    xcb_connection_t* connection_;
    Reader read_;
    QSocketNotifier* notifier_ = nullptr;
    DeadlineTimer frameEnd_;
    std::vector<Move> moves_;  // the latest place of each window since moves were last handed over
    std::int64_t movesHandedOverAt_ = 0;
};

}  // namespace panyon::qt
