#include "platform/qt/application_look.h"

#include <QApplication>
#include <QStyleFactory>


namespace panyon::qt {

void prepareQtEnvironment()
{
    // Pictures go to the X server through the socket rather than shared memory: with shared
    // memory every repaint waits for a completion event, which wakes the program twice as
    // often for the same frames.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

void applyApplicationLook()
{
    // The classic bevelled buttons and block progress bars suit the game's small fixed
    // windows, and they paint several times faster than the default style.
    if (QStyle* classic = QStyleFactory::create("Windows")) QApplication::setStyle(classic);
    QApplication::setQuitOnLastWindowClosed(false);  // the toolkit decides when the program ends
}

}  // namespace panyon::qt
