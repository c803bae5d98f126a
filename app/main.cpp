// ぱにょんげえむ: start the Qt toolkit, show the title window, run the event loop.
#include <QApplication>

#include "platform/qt/font_substitution.h"
#include "platform/qt/qt_backend.h"
#include "platform/toolkit.h"
#include "screens/window_set.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);  // the toolkit decides when the program ends
    QApplication::setFont(panyon::qt::defaultUiFont());

    panyon::qt::QtBackend backend;
    panyon::Toolkit toolkit(backend, "ぱにょんげえむ");
    backend.attach(toolkit);
    panyon::WindowSet windows(toolkit);
    windows.start();
    if (toolkit.ended()) return toolkit.exitStatus();
    return QApplication::exec();
}
