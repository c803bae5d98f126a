// ぱにょんげえむ: read the command line, start the Qt toolkit, show the title window, run the
// event loop.
#include <QApplication>
#include <cstdio>

#include "app/command_line.h"
#include "app/start_up_guard.h"
#include "platform/qt/application_look.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/runtime_folder.h"
#include "screens/program.h"

int main(int argc, char** argv)
{
    const panyon::CommandLineReading commandLine = panyon::readCommandLine(argc, argv);
    std::fputs(commandLine.out.c_str(), stdout);
    std::fputs(commandLine.err.c_str(), stderr);
    if (commandLine.exitStatus) return *commandLine.exitStatus;

    // Qt sees only the program's name: the options are the program's own.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    panyon::qt::prepareQtEnvironment();
    panyon::qt::RuntimeFolderStandIn runtimeFolder;
    panyon::StartUpGuard startUp;
    QApplication application(qtArgc, qtArgv);
    startUp.started();
    runtimeFolder.release();
    panyon::qt::applyApplicationLook();

    panyon::qt::QtBackend backend;
    panyon::Program program(backend);
    program.start();
    if (program.toolkit.ended()) return program.toolkit.exitStatus();
    return QApplication::exec();
}
