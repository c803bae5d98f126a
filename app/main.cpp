// ぱにょんげえむ: start the Qt toolkit, show the title window, run the event loop.
#include <QApplication>

#include "app/start_up_guard.h"
#include "platform/qt/application_look.h"
#include "platform/qt/qt_backend.h"
#include "screens/program.h"

int main(int /*argc*/, char** argv)
{
    // The game takes no command line: Qt sees only the program's name.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    panyon::qt::prepareQtEnvironment();
    panyon::StartUpGuard startUp;
    QApplication application(qtArgc, qtArgv);
    startUp.started();
    panyon::qt::applyApplicationLook();

    panyon::qt::QtBackend backend;
    panyon::Program program(backend);
    program.start();
    if (program.toolkit.ended()) return program.toolkit.exitStatus();
    return QApplication::exec();
}
