#include "platform/qt/window_manager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <xcb/xcb.h>

#include "platform/frame_metrics.h"
#include "platform/pixels.h"

namespace panyon::qt {

namespace {

// The Motif window manager hints: which of them are given, then the functions the window
// manager may offer and the decorations it may draw.
enum : std::uint32_t {
    kHintsFunctions = 1u << 0,
    kHintsDecorations = 1u << 1,
    kFunctionMove = 1u << 2,
    kFunctionMinimize = 1u << 3,
    kFunctionClose = 1u << 5,
    kDecorationBorder = 1u << 1,
    kDecorationTitle = 1u << 3,
    kDecorationMenu = 1u << 4,
    kDecorationMinimize = 1u << 5,
};

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// One 32-bit value of a window's property, or nothing.
std::optional<std::uint32_t> propertyValue(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                           xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr) return std::nullopt;
    std::optional<std::uint32_t> value;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
        value = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return value;
}

// The name the running window manager gives itself (_NET_WM_NAME of the window that
// _NET_SUPPORTING_WM_CHECK names, which names itself again while the manager runs), or
// empty where none says.
std::string windowManagerName(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (screen == nullptr || check == XCB_ATOM_NONE) return {};
    const auto manager = propertyValue(connection, screen->root, check, XCB_ATOM_WINDOW);
    if (!manager || propertyValue(connection, *manager, check, XCB_ATOM_WINDOW) != manager) return {};
    const xcb_atom_t name = internAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, *manager, name, utf8, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr) return {};
    std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

// Openbox draws the minimize and maximize boxes whatever the Motif hints say, and a close
// box always; for a toolbar it draws neither of the first two and refuses to minimize it
// (without unmapping it first). A window whose design has no minimize button is therefore
// a toolbar there. Under a window manager that keeps to the Motif hints (IceWM does) it stays
// a normal window, listed in the task bar.
bool drawsBoxesTheMotifHintsLeaveOut(const std::string& windowManager) { return windowManager == "Openbox"; }

// The toolbar type, and no window group: Openbox keeps a toolbar of a group above every other
// window of the group, so the battle window could not be raised above the help window.
void askForToolbarType(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t type = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolbar = internAtom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    if (type == XCB_ATOM_NONE || toolbar == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &toolbar);

    // WM_HINTS: nine values, the first the flags; 1 << 6 says a window group is given.
    constexpr std::uint32_t kWindowGroupHint = 1u << 6;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr) return;
    if (reply->format == 32 && xcb_get_property_value_length(reply) == 9 * 4) {
        std::array<std::uint32_t, 9> hints{};
        std::memcpy(hints.data(), xcb_get_property_value(reply), sizeof hints);
        hints[0] &= ~kWindowGroupHint;
        hints[8] = 0;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            static_cast<std::uint32_t>(hints.size()), hints.data());
    }
    std::free(reply);
}

}  // namespace

Qt::WindowFlags designedWindowFlags(const WindowDesign& design)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (design.systemMenu) flags |= Qt::WindowSystemMenuHint;
    if (design.closeBox) flags |= Qt::WindowCloseButtonHint;
    if (design.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

void askForDesignedFrame(QWidget& top, const WindowDesign& design)
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) return;
    // Qt's own Motif hints leave the decorations to the window manager and offer resizing;
    // these replace them before the window is mapped, when the window manager reads them.
    const auto window = static_cast<xcb_window_t>(top.winId());
    std::uint32_t functions = kFunctionMove;
    std::uint32_t decorations = kDecorationBorder | kDecorationTitle;
    if (design.systemMenu) decorations |= kDecorationMenu;
    if (design.closeBox) functions |= kFunctionClose;
    if (design.minimizeBox) {
        functions |= kFunctionMinimize;
        decorations |= kDecorationMinimize;
    }
    const std::array<std::uint32_t, 5> hints{kHintsFunctions | kHintsDecorations, functions, decorations, 0, 0};
    const xcb_atom_t motif = internAtom(connection, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, motif, motif, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    if (!design.minimizeBox && drawsBoxesTheMotifHintsLeaveOut(windowManagerName(connection))) {
        askForToolbarType(connection, window);
    }
    xcb_flush(connection);
}

void comeBackWhenMinimizedOnWayland(QWidget& top, std::function<bool()> wanted)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    top.winId();  // makes the native window, whose requested states are watched
    QObject::connect(top.windowHandle(), &QWindow::windowStateChanged, &top,
                     [&top, wanted = std::move(wanted)](Qt::WindowState state) {
                         if (state != Qt::WindowMinimized || !wanted()) return;
                         QMetaObject::invokeMethod(&top, [&top, wanted] {
                             if (!wanted()) return;
                             top.hide();
                             // The title bar minimized the native window alone: the widget's
                             // own state never changed, so showNormal() would leave the native
                             // window minimized, and shown so, it would ask the compositor to
                             // minimize it again as soon as it is made.
                             top.windowHandle()->setWindowStates(Qt::WindowNoState);
                             top.show();
                             top.raise();
                             top.activateWindow();
                         }, Qt::QueuedConnection);
                     });
}

QSize frameExtra()
{
    return {static_cast<int>(2 * kBorderPixels), static_cast<int>(2 * kBorderPixels + kTitleBarPixels)};
}

QPoint placeOnScreen(QPoint designed, QSize client)
{
    QScreen* screen = QGuiApplication::screenAt(designed);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return designed;
    const QRect area = screen->availableGeometry();
    const QSize outer = client + frameExtra();
    const QPoint frame(static_cast<int>(kBorderPixels), static_cast<int>(kBorderPixels + kTitleBarPixels));
    // The outer rectangle around the client area, moved into the area where it sticks out.
    const QPoint corner = designed - frame;
    return QPoint(placeWithin(corner.x(), outer.width(), area.left(), area.width()),
                  placeWithin(corner.y(), outer.height(), area.top(), area.height())) +
           frame;
}

DestroyedWindowWatch::DestroyedWindowWatch(std::function<void(unsigned long)> destroyed)
    : XEventWatch(XCB_DESTROY_NOTIFY), destroyed_(std::move(destroyed))
{
}

void DestroyedWindowWatch::seen(const void* event)
{
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(event);
    // Only a window's own notice counts; the same event reaches its parent for a child.
    if (destroyed->event == destroyed->window) destroyed_(destroyed->window);
}

}  // namespace panyon::qt
