// ぱにょんげえむ: start the Qt toolkit, show the title window, run the event loop.
#include <QApplication>

#include "platform/qt/application_look.h"
#include "platform/qt/qt_backend.h"
#include "platform/toolkit.h"
#include "screens/window_set.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    panyon::qt::applyApplicationLook();

    panyon::qt::QtBackend backend;
    panyon::Toolkit toolkit(backend, "ぱにょんげえむ");
    backend.attach(toolkit);
    panyon::WindowSet windows(toolkit);
    windows.start();
    if (toolkit.ended()) return toolkit.exitStatus();
    return QApplication::exec();
}
