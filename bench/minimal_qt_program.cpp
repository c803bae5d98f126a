// The yardsticks for the whole-process measurements: the least a Qt Widgets program does to
// show a window the size of the battle field (381 x 408 pixels) and repaint it once per 51 ms
// step. Run it as the game is run (same platform, scale and environment), and its CPU time,
// wake-ups, start-up and memory are the floor the game is held against.
//   minimal_qt_program              runs until killed
//   minimal_qt_program startup      prints the monotonic clock at the end of the first paint
//                                   and exits
//   minimal_qt_program still S      repaints the whole window every step and ignores the
//                                   pointer; runs S seconds from its first second on
//                                   (printing "measure-begin" when they start) and prints
//                                   its CPU time, voluntary context switches (wake-ups) and
//                                   repaints per second
// The modes below go as far as a Qt Widgets program can toward what the game is asked to
// do, each under the same Qt switches the game sets for itself (socket transfer instead of
// shared memory, core pointer events, Qt's own event loop):
//   minimal_qt_program squares S    repaints only where a 51-pixel square was and is now
//                                   each step, as the game repaints only its moving sprites
//   minimal_qt_program follow S     the same, and a square of the heroine's size follows the
//                                   pointer, repainted at most once a display frame, the
//                                   pointer taken in through Qt's mouse events
//   minimal_qt_program follow-own S the same, the pointer read on an X connection of the
//                                   program's own on the main thread, past Qt's input path
//                                   (no buttons or keys then reach Qt in the window)
//   minimal_qt_program follow-frame S the same, the connection read at most once a display
//                                   frame while the pointer moves (the first report after a
//                                   quiet frame at once, the rest at the frame's end)
//   minimal_qt_program flush        times one repaint of the whole window with its transfer
//                                   to the X server, until the server has taken it in
//                                   (median of 201) and prints it
//   minimal_qt_program flush-shared the same with the pictures sent through shared memory,
//                                   Qt's default
#include "process_clock.h"
#include "transfer_timing.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <sys/resource.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

enum class Mode { Plain, Startup, Still, Squares, Follow, FollowOwn, FollowFrame, Flush, FlushShared };

Mode modeNamed(const std::string& name)
{
    if (name == "startup") return Mode::Startup;
    if (name == "still") return Mode::Still;
    if (name == "squares") return Mode::Squares;
    if (name == "follow") return Mode::Follow;
    if (name == "follow-own") return Mode::FollowOwn;
    if (name == "follow-frame") return Mode::FollowFrame;
    if (name == "flush") return Mode::Flush;
    if (name == "flush-shared") return Mode::FlushShared;
    return Mode::Plain;
}

bool measuredForSeconds(Mode mode)
{
    return mode == Mode::Still || mode == Mode::Squares || mode == Mode::Follow || mode == Mode::FollowOwn ||
           mode == Mode::FollowFrame;
}

// The switches the game sets for itself before Qt starts, each only when the user has not.
void setTheGamesQtSwitches()
{
    for (const char* name : {"QT_XCB_NO_MITSHM", "QT_XCB_NO_XI2", "QT_NO_GLIB"}) {
        if (!qEnvironmentVariableIsSet(name)) qputenv(name, "1");
    }
}

xcb_connection_t* qtConnection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

class Field : public QWidget {
public:
    explicit Field(Mode mode) : mode_(mode)
    {
        setFixedSize(381, 408);
        setWindowTitle("minimal");
        setAttribute(Qt::WA_OpaquePaintEvent);
        QObject::connect(&step_, &QTimer::timeout, this, [this] {
            const QRect before = movingSquare();
            ++frame_;
            if (mode_ == Mode::Still || mode_ == Mode::Plain) {
                update();
            } else {
                update(before);
                update(movingSquare());
            }
        });
        step_.setTimerType(Qt::PreciseTimer);
        step_.start(51);
        frameTimer_.setSingleShot(true);
        frameTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&frameTimer_, &QTimer::timeout, this, [this] { showPointer(); });
        if (mode_ == Mode::Follow) setMouseTracking(true);
    }

    long repaints() const { return repaints_; }
    void stopStepping() { step_.stop(); }

    // Takes the pointer events of the window away from Qt's connection and reads them on a
    // connection of the program's own (a window's button presses go to one client only).
    bool takePointerOnOwnConnection()
    {
        xcb_connection_t* qt = qtConnection();
        if (qt == nullptr) return false;
        const auto window = static_cast<xcb_window_t>(winId());
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(qt, xcb_get_window_attributes(qt, window), nullptr);
        if (attributes == nullptr) return false;
        constexpr std::uint32_t kPointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                                 XCB_EVENT_MASK_LEAVE_WINDOW;
        const std::uint32_t qtMask = attributes->your_event_mask &
                                     ~(kPointerEvents | XCB_EVENT_MASK_BUTTON_MOTION | XCB_EVENT_MASK_POINTER_MOTION_HINT);
        std::free(attributes);
        xcb_change_window_attributes(qt, window, XCB_CW_EVENT_MASK, &qtMask);
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));

        own_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(own_)) return false;
        const std::uint32_t ownMask = kPointerEvents;
        xcb_generic_error_t* error =
            xcb_request_check(own_, xcb_change_window_attributes_checked(own_, window, XCB_CW_EVENT_MASK, &ownMask));
        if (error != nullptr) {
            std::free(error);
            return false;
        }
        notifier_ = new QSocketNotifier(xcb_get_file_descriptor(own_), QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] {
            if (readOwnConnection()) pointerMoved(pointer_);
            // Once a frame: the socket is not watched again until the follower has been shown.
            if (mode_ == Mode::FollowFrame && frameTimer_.isActive()) notifier_->setEnabled(false);
        });
        return true;
    }

    // Takes in what came on the connection; returns whether the pointer moved.
    bool readOwnConnection()
    {
        bool moved = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(own_)) {
            if ((event->response_type & 0x7f) == XCB_MOTION_NOTIFY) {
                const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
                const qreal ratio = devicePixelRatioF();
                pointer_ = QPoint(static_cast<int>(motion->event_x / ratio), static_cast<int>(motion->event_y / ratio));
                moved = true;
            }
            std::free(event);
        }
        return moved;
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override { pointerMoved(event->position().toPoint()); }

    void paintEvent(QPaintEvent* event) override
    {
        ++repaints_;
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0, 0, 128));
        // Something that moves, so every step paints a different picture.
        painter.fillRect(movingSquare(), Qt::yellow);
        if (shown_.isValid()) painter.fillRect(shown_, Qt::red);
        if (mode_ == Mode::Startup) {
            mode_ = Mode::Plain;
            std::printf("first-paint-ns %lld\n", monotonicNanoseconds());
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
    }

private:
    QRect movingSquare() const { return QRect((frame_ * 7) % (width() - 51), (frame_ * 5) % (height() - 51), 51, 51); }

    qint64 frameNanoseconds() const
    {
        const qreal rate = screen() != nullptr ? screen()->refreshRate() : 60.0;
        return static_cast<qint64>(1e9 / std::clamp<qreal>(rate > 0 ? rate : 60.0, 30.0, 65.0));
    }

    // The follower is repainted at once when a frame has passed since it last was, else at
    // the end of the frame, showing the latest place.
    void pointerMoved(QPoint at)
    {
        pointer_ = at;
        if (frameTimer_.isActive()) return;
        const qint64 since = sincePointerShown_.isValid() ? sincePointerShown_.nsecsElapsed() : frameNanoseconds();
        if (since >= frameNanoseconds()) {
            showPointer();
        } else {
            frameTimer_.start(static_cast<int>((frameNanoseconds() - since + 999999) / 1000000));
        }
    }

    void showPointer()
    {
        if (mode_ == Mode::FollowFrame && notifier_ != nullptr && !notifier_->isEnabled()) {
            readOwnConnection();  // what came during the frame
            notifier_->setEnabled(true);
        }
        sincePointerShown_.start();
        const QRect now(pointer_.x() - 16, pointer_.y() - 20, 33, 41);
        const QRect changed = shown_.isValid() ? shown_.united(now) : now;
        shown_ = now;
        repaint(changed);
    }

    Mode mode_;
    QTimer step_;
    QTimer frameTimer_;
    QElapsedTimer sincePointerShown_;
    QPoint pointer_;
    QRect shown_;
    int frame_ = 0;
    long repaints_ = 0;
    xcb_connection_t* own_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

// Times a whole-window repaint, each waiting until the X server has handled everything sent.
void timeFullRepaints(Field& field)
{
    xcb_connection_t* connection = qtConnection();
    if (connection == nullptr) {
        std::fprintf(stderr, "the flush modes need the xcb platform\n");
        QCoreApplication::exit(1);
        return;
    }
    field.stopStepping();
    printFullRepaintWithTransfer([&field, connection] {
        field.repaint();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    });
    QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    const Mode mode = modeNamed(argc > 1 ? argv[1] : "");
    if (mode != Mode::Plain && mode != Mode::Startup && mode != Mode::Still && mode != Mode::FlushShared) {
        setTheGamesQtSwitches();
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    Field field(mode);
    field.show();
    if ((mode == Mode::FollowOwn || mode == Mode::FollowFrame) && !field.takePointerOnOwnConnection()) {
        std::fprintf(stderr, "could not take the pointer on a connection of its own\n");
        return 1;
    }
    if (mode == Mode::Flush || mode == Mode::FlushShared) {
        QTimer::singleShot(300, [&field] { timeFullRepaints(field); });
    } else if (measuredForSeconds(mode)) {
        const int seconds = argc > 2 ? std::atoi(argv[2]) : 8;
        static long switches0 = 0;
        static double cpu0 = 0;
        static long long begin = 0;
        static long repaints0 = 0;
        QTimer::singleShot(1000, [&field] {
            std::printf("measure-begin\n");
            std::fflush(stdout);
            cpu0 = cpuSeconds(&switches0);
            begin = monotonicNanoseconds();
            repaints0 = field.repaints();
        });
        QTimer::singleShot(1000 + seconds * 1000, [&field] {
            long switches = 0;
            const double cpu = cpuSeconds(&switches);
            const double elapsed = static_cast<double>(monotonicNanoseconds() - begin) / 1e9;
            std::printf("cpu-seconds-per-second %.5f\n", (cpu - cpu0) / elapsed);
            std::printf("wake-ups-per-second %.2f\n", static_cast<double>(switches - switches0) / elapsed);
            std::printf("repaints-per-second %.2f\n", static_cast<double>(field.repaints() - repaints0) / elapsed);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QApplication::exec();
}
