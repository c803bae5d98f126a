#include "platform/qt/x_pointer_reader.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/controls.h"
#include "platform/qt/display_frame.h"

namespace panyon::qt {

namespace {

xcb_connection_t* qtConnection()
{
    const auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

std::int64_t monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr std::uint32_t kPointerEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
// Everything of the pointer's that Qt's connection may have asked for, but entering and
// leaving, which Qt keeps.
constexpr std::uint32_t kTakenFromQt = kPointerEvents | XCB_EVENT_MASK_BUTTON_MOTION |
                                       XCB_EVENT_MASK_BUTTON_1_MOTION | XCB_EVENT_MASK_BUTTON_2_MOTION |
                                       XCB_EVENT_MASK_BUTTON_3_MOTION | XCB_EVENT_MASK_POINTER_MOTION_HINT;

std::int16_t buttonsHeld(std::uint16_t state)
{
    return static_cast<std::int16_t>(((state & XCB_KEY_BUT_MASK_BUTTON_1) ? kLeftButton : 0) |
                                     ((state & XCB_KEY_BUT_MASK_BUTTON_3) ? kRightButton : 0) |
                                     ((state & XCB_KEY_BUT_MASK_BUTTON_2) ? kMiddleButton : 0));
}

// 1 Shift, 2 Ctrl, 4 Alt (the first modifier, as X servers map it).
std::int16_t shiftOf(std::uint16_t state)
{
    return static_cast<std::int16_t>(((state & XCB_KEY_BUT_MASK_SHIFT) ? 1 : 0) |
                                     ((state & XCB_KEY_BUT_MASK_CONTROL) ? 2 : 0) |
                                     ((state & XCB_KEY_BUT_MASK_MOD_1) ? 4 : 0));
}

// The model's button for an X button, 0 for the wheel and the buttons it does not know.
std::int16_t modelButton(xcb_button_t button)
{
    switch (button) {
    case 1: return kLeftButton;
    case 2: return kMiddleButton;
    case 3: return kRightButton;
    default: return 0;
    }
}

// A notch of the wheel is three steps; the wheel turned toward the player (button 5) goes
// on toward the end of a document.
constexpr xcb_button_t kWheelAway = 4;
constexpr xcb_button_t kWheelToward = 5;
constexpr double kStepsPerNotch = 3;

}  // namespace

std::unique_ptr<XPointerReader> XPointerReader::open(Reader read)
{
    if (qtConnection() == nullptr) return nullptr;
    xcb_connection_t* connection = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<XPointerReader>(new XPointerReader(connection, std::move(read)));
}

XPointerReader::XPointerReader(xcb_connection_t* connection, Reader read)
    : connection_(connection), read_(std::move(read)), frameEnd_([this] { frameEnded(); }, this)
{
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { readable(); });
}

XPointerReader::~XPointerReader()
{
    delete notifier_;
    xcb_disconnect(connection_);
}

bool XPointerReader::take(QWidget& top)
{
    xcb_connection_t* qt = qtConnection();
    if (qt == nullptr) return false;
    const auto window = static_cast<xcb_window_t>(top.winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(qt, xcb_get_window_attributes(qt, window), nullptr);
    if (attributes == nullptr) return false;
    const std::uint32_t qtMask = attributes->your_event_mask;
    std::free(attributes);
    // Only one client at a time may hear a window's presses: Qt's connection lets them go
    // (the reply to the question that follows says the server has done so) before this
    // one asks for them.
    const std::uint32_t withoutPointer = qtMask & ~kTakenFromQt;
    xcb_change_window_attributes(qt, window, XCB_CW_EVENT_MASK, &withoutPointer);
    std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    xcb_generic_error_t* refused = xcb_request_check(
        connection_, xcb_change_window_attributes_checked(connection_, window, XCB_CW_EVENT_MASK, &kPointerEvents));
    if (refused != nullptr) {
        std::free(refused);
        xcb_change_window_attributes(qt, window, XCB_CW_EVENT_MASK, &qtMask);
        xcb_flush(qt);
        return false;
    }
    // Waiting for the answer may have taken in events the socket no longer announces.
    if (notifier_->isEnabled()) QTimer::singleShot(0, this, [this] { if (notifier_->isEnabled()) readable(); });
    return true;
}

std::int64_t XPointerReader::frameNanoseconds() const { return displayFrameNanoseconds(QGuiApplication::primaryScreen()); }

// The socket has something: it is taken in, the moves are handed over at once when none
// were for a frame, and the socket is read next at the end of the frame.
void XPointerReader::readable()
{
    takeIn();
    if (xcb_connection_has_error(connection_)) {
        notifier_->setEnabled(false);  // the server is gone; Qt's connection says so
        frameEnd_.stop();
        return;
    }
    const std::int64_t now = monotonicNanoseconds();
    if (!moves_.empty() && now - movesHandedOverAt_ >= frameNanoseconds()) handOverMoves();
    if (!moves_.empty() || now - movesHandedOverAt_ < frameNanoseconds()) {
        notifier_->setEnabled(false);
        frameEnd_.startAt(movesHandedOverAt_ + frameNanoseconds());
    }
}

// While the pointer moves the socket is read once a frame; after a frame without moves it
// wakes the program again as soon as anything comes.
void XPointerReader::frameEnded()
{
    takeIn();
    if (moves_.empty() || xcb_connection_has_error(connection_)) {
        notifier_->setEnabled(!xcb_connection_has_error(connection_));
        return;
    }
    handOverMoves();
    frameEnd_.startAt(movesHandedOverAt_ + frameNanoseconds());
}

void XPointerReader::takeIn()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        switch (event->response_type & 0x7f) {
        case XCB_MOTION_NOTIFY: {
            const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            const ReadPointer place{.kind = InputKind::MouseMove, .buttons = buttonsHeld(motion->state),
                                    .shift = shiftOf(motion->state), .x = motion->event_x, .y = motion->event_y};
            // The latest place of each window stands for its run of moves, in the order the
            // windows were last reported.
            std::erase_if(moves_, [&](const Move& m) { return m.window == motion->event; });
            moves_.push_back({motion->event, place});
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
            const bool press = (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
            ReadPointer pointer{.kind = press ? InputKind::MouseDown : InputKind::MouseUp,
                                .buttons = modelButton(button->detail), .shift = shiftOf(button->state),
                                .x = button->event_x, .y = button->event_y};
            if (button->detail == kWheelAway || button->detail == kWheelToward) {
                if (!press) break;
                pointer.kind = InputKind::Wheel;
                pointer.steps = button->detail == kWheelToward ? kStepsPerNotch : -kStepsPerNotch;
            } else if (pointer.buttons == 0) {
                break;
            }
            // The moves before a press or release reach the model before it.
            handOverMoves();
            read_(button->event, pointer);
            break;
        }
        default: break;
        }
        std::free(event);
    }
}

void XPointerReader::handOverMoves()
{
    movesHandedOverAt_ = monotonicNanoseconds();
    // Handing over may open or close windows, and so take more in; what is handed over is
    // taken out first.
    std::vector<Move> moves;
    moves.swap(moves_);
    for (const Move& move : moves) read_(move.window, move.pointer);
}

}  // namespace panyon::qt
