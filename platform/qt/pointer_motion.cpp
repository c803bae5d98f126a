#include "platform/qt/pointer_motion.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace panyon::qt {

namespace {

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

constexpr std::uint16_t kButtonBits =
    XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_BUTTON_4 |
    XCB_KEY_BUT_MASK_BUTTON_5;

}  // namespace

bool motionHintsAvailable()
{
    return x11Connection() != nullptr && qEnvironmentVariableIsSet("QT_XCB_NO_XI2");
}

void askForMotionHints(QWidget& top)
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || !motionHintsAvailable()) return;
    const auto window = static_cast<xcb_window_t>(top.winId());
    // The toolkit's own choice of events stays as it is; only the hint is added.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (attributes == nullptr) return;
    const std::uint32_t mask = attributes->your_event_mask;
    std::free(attributes);
    if ((mask & XCB_EVENT_MASK_POINTER_MOTION) == 0) return;
    const std::uint32_t hinted = mask | XCB_EVENT_MASK_POINTER_MOTION_HINT;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &hinted);
    xcb_flush(connection);
}

bool reportLatestPointer(QWidget& top, const ReportedPointer& last)
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) return false;
    const auto window = static_cast<xcb_window_t>(top.internalWinId());
    if (window == XCB_NONE) return false;
    xcb_query_pointer_reply_t* pointer = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr);
    if (pointer == nullptr) return false;
    xcb_motion_notify_event_t report{};
    report.response_type = XCB_MOTION_NOTIFY;
    report.detail = XCB_MOTION_NORMAL;
    report.time = last.time;
    report.root = pointer->root;
    report.event = window;
    report.child = XCB_NONE;
    report.root_x = pointer->root_x;
    report.root_y = pointer->root_y;
    report.event_x = pointer->win_x;
    report.event_y = pointer->win_y;
    report.state = pointer->mask;
    report.same_screen = pointer->same_screen;
    std::free(pointer);
    if (!report.same_screen) return false;
    const bool held = (report.state & kButtonBits) != 0;
    // Without a button held the server reports motion only over the window itself.
    const QSize size = top.size() * top.devicePixelRatio();
    const bool over = report.event_x >= 0 && report.event_y >= 0 && report.event_x < size.width() &&
                      report.event_y < size.height() && top.underMouse();
    if (!held && !over) return false;
    if (last.known && last.x == report.event_x && last.y == report.event_y && last.state == report.state) return false;
    // Sent to the window's own client (no event mask): behind whatever the server sent before.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&report));
    xcb_flush(connection);
    return true;
}

MotionReportWatch::MotionReportWatch(std::function<void(unsigned long, const ReportedPointer&, bool)> reported)
    : XEventWatch(XCB_MOTION_NOTIFY), reported_(std::move(reported))
{
}

void MotionReportWatch::seen(const void* event)
{
    const auto* motion = static_cast<const xcb_motion_notify_event_t*>(event);
    // A place the program sent itself counts as a hint too: the toolkit drops a motion report
    // that a later one follows, and a hint the server sent just before it may have gone so.
    const bool heldBack = motion->detail == XCB_MOTION_HINT || (motion->response_type & 0x80) != 0;
    reported_(motion->event, {motion->event_x, motion->event_y, motion->state, motion->time, true}, heldBack);
}

}  // namespace panyon::qt
