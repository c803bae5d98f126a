#include "platform/qt/application_look.h"

#include <QApplication>
#include <QStyleFactory>
#include <sys/stat.h>
#include <unistd.h>

#include <string>


namespace panyon::qt {

namespace {

// The session bus at its standard place, the runtime folder of the user's session, where
// the bus library looks when the environment names none.
bool sessionBusInRuntimeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    const std::string socket = runtime.toStdString() + "/bus";
    struct stat found {};
    return stat(socket.c_str(), &found) == 0 && S_ISSOCK(found.st_mode) && found.st_uid == getuid();
}

}  // namespace

void prepareQtEnvironment()
{
    // Pictures go to the X server through the socket rather than shared memory: with shared
    // memory every repaint waits for a completion event, which wakes the program twice as
    // often for the same frames.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

    // Where the desktop runs no session bus, asking for one would start one: Qt's
    // accessibility support asks the bus library for the session bus, and with none known
    // the library forks and runs dbus-launch, found through PATH, which leaves a bus daemon
    // behind. The program starts no process, so where no bus is announced in the
    // environment nor found in the session's runtime folder, it tells the library there is
    // none ("disabled:" is no address it can connect to; it fails at once and quietly).
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && !sessionBusInRuntimeFolder()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
}

void applyApplicationLook()
{
    // The classic bevelled buttons and block progress bars suit the game's small fixed
    // windows, and they paint several times faster than the default style.
    if (QStyle* classic = QStyleFactory::create("Windows")) QApplication::setStyle(classic);
    QApplication::setQuitOnLastWindowClosed(false);  // the toolkit decides when the program ends
}

}  // namespace panyon::qt
