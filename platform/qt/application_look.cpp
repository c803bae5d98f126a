#include "platform/qt/application_look.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyleFactory>
#include <cstdio>

#include <span>

#include "assets/embedded_assets.h"
#include "platform/qt/font_configuration.h"

namespace panyon::qt {

namespace {

// The desktop entry's name (desktop/io.github.panyongame.panyongame.desktop): window
// managers and docks match the windows to the launcher by it, and by the class of WM_CLASS,
// which is the application's name and the entry's StartupWMClass.
constexpr const char* kDesktopEntry = "io.github.panyongame.panyongame";
constexpr const char* kApplicationName = "panyongame";

// The program's icon, the heroine's face of the design's window icon: the 32 x 32 picture
// and the same scaled up by whole factors, so that task bars and switchers show the pixel
// art sharp at the sizes they draw.
QIcon programIcon()
{
    const std::span<const unsigned char> bytes = assets::picture("iconHeroine");
    const QImage icon = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "ICO");
    QIcon result;
    if (icon.isNull()) return result;
    for (const int factor : {1, 2, 4}) {
        result.addPixmap(QPixmap::fromImage(icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }
    return result;
}

// The windows' places are part of the game's design: the title over the middle of the
// screen, the game-over and stage-clear windows lined up with the battle window, the help
// window beside it. A Wayland compositor places a program's windows itself, so where an X
// server is at hand (XWayland in a Wayland session) the program runs through X11, where
// the window manager keeps the places asked for. The player's own choice of platform
// stands; with Wayland alone the program runs there.
void preferX11WhereAnXServerIs()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "wayland");
    }
}

// Said once where the program runs on Wayland: the windows stand where the compositor puts
// them, not at their designed places.
void tellWhoPlacesTheWindows()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    std::fputs("panyongame: on Wayland the compositor chooses where the windows go, not the game\n", stderr);
}

}  // namespace

void prepareQtEnvironment()
{
    preferX11WhereAnXServerIs();

    // Pictures go to the X server through the socket rather than shared memory: with shared
    // memory every repaint waits for a completion event, which wakes the program twice as
    // often for the same frames.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

    // The mouse comes through the core pointer events rather than the X Input 2 extension.
    // The game reads only the place and the three buttons of one mouse (no wheel, touch or
    // tablet), which the core events carry as well, and every motion report costs the
    // program less to take in that way. Keys do not go through the extension either way.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_XI2")) qputenv("QT_XCB_NO_XI2", "1");

    // The toolkit's own event loop rather than GLib's: the program runs nothing that needs
    // GLib's, and each wake-up (a motion report, a timer) costs less in the plain one.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");

    // The game needs no session bus, and the bus library is told there is none ("disabled:"
    // is no address it can connect to; it fails at once and quietly). What reaches for one
    // is Qt's accessibility support: with no bus announced the library would run
    // dbus-launch and leave a bus daemon behind, and a bus that accepts and never answers
    // (a stopped daemon, a dead socket in the session's runtime folder) holds the start for
    // ever. Screen readers thus do not see the windows.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");

    // The program draws only in the faces it carries: fontconfig is given no font folders
    // to read, only the system's rendering defaults (font_configuration.h).
    useProgramFontConfiguration();
}

void applyApplicationLook()
{
    // The classic bevelled buttons suit the game's small fixed windows, and they paint
    // several times faster than the default style's (the progress bars paint themselves).
    if (QStyle* classic = QStyleFactory::create("Windows")) QApplication::setStyle(classic);
    QApplication::setQuitOnLastWindowClosed(false);  // the toolkit decides when the program ends
    // Before the first window: its WM_CLASS is made from the application's name.
    QApplication::setApplicationName(kApplicationName);
    QGuiApplication::setDesktopFileName(kDesktopEntry);
    // Windows whose design gives no icon (the design gives the battle and title windows
    // theirs) show the program's icon in the title bar, task bar and switcher, not the
    // toolkit's generic one.
    QApplication::setWindowIcon(programIcon());
    tellWhoPlacesTheWindows();
}

}  // namespace panyon::qt
