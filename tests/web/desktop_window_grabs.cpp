// Grabs the client area of each of the six windows as the desktop program draws it, on
// Qt's offscreen platform, into PNG files named Form1.png to Form6.png: the references the
// page's windows are compared with. Each window is shown on its own as its design builds
// it; the game-over window is grabbed once its animation has stopped (the ellipse grown).
// Beside each picture, FormN.list holds the draw list the window was drawn from, one command
// a line as a JSON array: [operation, x, y, width, height, colour 1, colour 2, picture] or,
// for a line of text, [operation, x, y, colour, text].
//
// With --replay, the program plays the replay SCRIPT in the desktop's windows instead, at
// eight times its pace, and is held where the script's last line leaves it: each window
// then open is grabbed as it is at that step.
//
// usage: panyon-desktop-grabs OUT_DIR [SCALE]
//        panyon-desktop-grabs --replay SCRIPT OUT_DIR
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QThread>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qt/application_look.h"
#include "platform/qt/qt_backend.h"
#include "platform/draw_list.h"
#include "platform/qt/window_widget.h"
#include "platform/window.h"
#include "screens/program.h"
#include "tools/replay/player.h"

namespace {

// A line of text as a JSON string.
std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool writeList(panyon::Toolkit& toolkit, const panyon::Window& window, const std::string& path)
{
    panyon::DrawList list;
    toolkit.draw(window, {{0, 0, panyon::toPixels(window.clientWidth()), panyon::toPixels(window.clientHeight())}}, list);
    std::ofstream file(path);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const panyon::DrawList::Command c = list.at(i);
        const int op = static_cast<int>(c.op);
        char line[160];
        if (c.op == panyon::DrawOp::Text) {
            std::snprintf(line, sizeof line, "[%d, %.9g, %.9g, %u, ", op, static_cast<double>(c.x), static_cast<double>(c.y),
                          static_cast<unsigned>(c.colour));
            file << line << jsonText(toolkit.textRuns().run(c.id).text) << "]\n";
        } else {
            std::snprintf(line, sizeof line, "[%d, %d, %d, %d, %d, %u, %u, %d]\n", op, c.rect.left, c.rect.top, c.rect.width,
                          c.rect.height, static_cast<unsigned>(c.colour), static_cast<unsigned>(c.other), c.id);
            file << line;
        }
    }
    return static_cast<bool>(file);
}

}  // namespace

// Plays the script and grabs every window it leaves open; false when the play stopped
// short or a grab could not be written.
bool grabAfterReplay(panyon::qt::QtBackend& backend, panyon::Program& program, const std::string& scriptPath,
                     const std::function<bool(panyon::Window&, const char*)>& grab)
{
    std::ifstream in(scriptPath);
    std::vector<panyon::replay::ScriptLine> script;
    try {
        script = panyon::replay::readScript(in);
    } catch (const panyon::replay::ScriptError& error) {
        std::fprintf(stderr, "%s: %s\n", scriptPath.c_str(), error.what());
        return false;
    }
    bool stopped = false;
    panyon::replay::ReplayPlayer player(program, backend, backend.clock(), std::move(script), panyon::replay::kFastestSpeed,
                                        [&](const std::string& message, int) {
                                            std::fprintf(stderr, "%s: %s\n", scriptPath.c_str(), message.c_str());
                                            stopped = true;
                                        });
    player.holdAtEnd = true;
    player.start();
    QElapsedTimer waited;
    waited.start();
    while (!player.finished() && waited.elapsed() < 60000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QApplication::processEvents();
    if (!player.finished() || stopped || program.toolkit.ended()) return false;
    bool saved = true;
    for (int number = 1; number <= panyon::Program::kWindowCount; ++number) {
        panyon::Window& window = program.window(number);
        if (window.isOpen()) saved = grab(window, program.nameOf(window)) && saved;
    }
    return saved;
}

int main(int argc, char** argv)
{
    const bool replay = argc == 4 && std::string(argv[1]) == "--replay";
    if (argc < 2 || argc > 3 + (replay ? 1 : 0) || (argc == 4 && !replay)) {
        std::fprintf(stderr, "usage: panyon-desktop-grabs OUT_DIR [SCALE]\n"
                             "       panyon-desktop-grabs --replay SCRIPT OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[replay ? 3 : 1];
    if (argc == 3) qputenv("QT_SCALE_FACTOR", argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    panyon::qt::prepareQtEnvironment();
    QApplication application(qtArgc, qtArgv);
    panyon::qt::applyApplicationLook();

    panyon::qt::QtBackend backend;
    panyon::Program program(backend);
    const auto grab = [&](panyon::Window& window, const char* name) {
        panyon::qt::WindowWidget* widget = backend.widgetFor(window);
        if (widget == nullptr) {
            std::fprintf(stderr, "%s is not open\n", name);
            return false;
        }
        const QImage image = widget->grab().toImage();
        return image.save(QString::fromStdString(out + "/" + name + ".png")) &&
               writeList(program.toolkit, window, out + "/" + name + ".list");
    };
    if (replay) return grabAfterReplay(backend, program, argv[2], grab) ? 0 : 1;
    program.start();
    bool saved = grab(program.form3, "Form3");
    program.toolkit.input(program.form3, panyon::Input::click(*program.form3.Command1(0)));
    saved = grab(program.form1, "Form1") && saved;
    for (panyon::Window* window : {static_cast<panyon::Window*>(&program.form6), static_cast<panyon::Window*>(&program.form4),
                                   static_cast<panyon::Window*>(&program.form5)}) {
        program.toolkit.dispatch([&] { program.toolkit.show(*window); });
        saved = grab(*window, program.nameOf(*window)) && saved;
    }
    program.toolkit.dispatch([&] {
        program.toolkit.unload(program.form1);
        program.toolkit.unload(program.form4);
        program.toolkit.show(program.form2);
    });
    // The fall runs on the real clock, one step each 51 ms, until the ellipse has grown.
    QElapsedTimer waited;
    waited.start();
    while (program.form2.isOpen() && program.form2.Timer1->interval() != 0 && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QApplication::processEvents();
    saved = grab(program.form2, "Form2") && saved;
    return saved ? 0 : 1;
}
