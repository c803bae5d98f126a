// ぱにょんげえむ: read the command line, start the Qt toolkit, show the title window, run the
// event loop. The game is recorded as it is played (app/replay_files.h); --play watches a
// recording instead.
#include <QApplication>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/replay_files.h"
#include "app/start_up_guard.h"
#include "platform/qt/application_look.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/runtime_folder.h"
#include "screens/program.h"
#include "tools/replay/player.h"
#include "tools/replay/recorder.h"

int main(int argc, char** argv)
{
    // Read before anything of Qt is made, so --help and a refused command line end without needing
    // a display. Both texts are empty when the program goes on.
    const panyon::CommandLineReading commandLine = panyon::readCommandLine(argc, argv);
    std::fputs(commandLine.out.c_str(), stdout);
    std::fputs(commandLine.err.c_str(), stderr);
    if (commandLine.exitStatus) return *commandLine.exitStatus;
    const panyon::ReplayOptions& replays = commandLine.line.replays;

    // Qt sees only the program's name: the options are the program's own.
    int qtArgc = 1;
    // QApplication keeps using the count and the array it is given, so both must live as long as
    // it does; being declared earlier, they do.
    char* qtArgv[] = {argv[0], nullptr};
    panyon::qt::prepareQtEnvironment();
    panyon::qt::RuntimeFolderStandIn runtimeFolder;
    // Must come before QApplication: its constructor installs the message handler and starts the
    // first-window timeout that cover Qt's own start. started() must come after, since it asks Qt
    // for the screens.
    panyon::StartUpGuard startUp;
    QApplication application(qtArgc, qtArgv);
    startUp.started();
    runtimeFolder.release();
    panyon::qt::applyApplicationLook();

    panyon::qt::QtBackend backend;
    panyon::Program program(backend);

    if (!replays.playFile.empty()) {
        // A replay that cannot be read says why before any window opens.
        const auto refuse = [&](const std::string& message, int status) {
            std::fprintf(stderr, "panyongame: %s: %s\n", replays.playFile.c_str(), message.c_str());
            backend.messageBox(replays.playFile + ": " + message, panyon::Program::kTitle, nullptr);
            return status;
        };
        std::vector<panyon::replay::ScriptLine> script;
        try {
            script = panyon::readReplayFile(replays.playFile);
            // This runner serves only for the check, while the script is still here; the script is
            // moved into the player further down.
            panyon::replay::ScriptRunner(program).checkControls(script);
        } catch (const panyon::ReplayFileError& error) {
            return refuse(error.what(), 1);
        } catch (const panyon::replay::ScriptError& error) {
            return refuse(error.what(), panyon::replay::kExitBadScript);
        }
        panyon::replay::ReplayPlayer player(program, backend, backend.clock(), std::move(script), replays.speed,
                                            [&](const std::string& message, int status) { refuse(message, status); });
        player.finishedPlaying = [&backend] { backend.releaseQuit(); };
        // Both the hold and its release are set up before start(), because the player may already
        // be finished when start() returns.
        backend.holdQuit();
        player.start();
        // In Qt a quit asked for before exec() has no effect, so the event loop is not entered
        // once playing is over.
        const int ended = player.finished() ? program.toolkit.exitStatus() : QApplication::exec();
        // A status of the player other than done outranks the one the event loop ended with.
        return player.status() != panyon::replay::kExitDone ? player.status() : ended;
    }

    // One moment serves both the file's name and the recording's header, so the two agree.
    const std::time_t now = std::time(nullptr);
    std::unique_ptr<panyon::ReplayFile> file = replays.recordFile.empty()
                                                   ? panyon::ReplayFile::forSession(panyon::sessionReplaysFolder(), now)
                                                   : panyon::ReplayFile::create(replays.recordFile);
    std::unique_ptr<panyon::replay::Recorder> recorder;
    // Without a file the game is played unrecorded; ReplayFile has already said why.
    if (file) {
        // The lambda refers to file, which is declared before recorder and so is destroyed after
        // it. Keep that order.
        recorder = std::make_unique<panyon::replay::Recorder>(
            program, [&file](std::string_view lines) { return file->write(lines); }, panyon::replay::recordingHeader("on the desktop", now));
    }
    program.start();
    if (program.toolkit.ended()) return program.toolkit.exitStatus();
    return QApplication::exec();
}
