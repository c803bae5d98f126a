// Grabs the client area of each of the six windows as the desktop program draws it, on
// Qt's offscreen platform, into PNG files named Form1.png to Form6.png: the references the
// page's windows are compared with. Each window is shown on its own as its design builds
// it; the game-over window is grabbed once its animation has stopped (the ellipse grown).
//
// usage: panyon-desktop-grabs OUT_DIR [SCALE]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QThread>
#include <cstdio>
#include <string>

#include "platform/qt/application_look.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/window_widget.h"
#include "screens/program.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: panyon-desktop-grabs OUT_DIR [SCALE]\n");
        return 2;
    }
    const std::string out = argv[1];
    if (argc == 3) qputenv("QT_SCALE_FACTOR", argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    panyon::qt::prepareQtEnvironment();
    QApplication application(qtArgc, qtArgv);
    panyon::qt::applyApplicationLook();

    panyon::qt::QtBackend backend;
    panyon::Program program(backend);
    program.start();
    const auto grab = [&](panyon::Window& window, const char* name) {
        panyon::qt::WindowWidget* widget = backend.widgetFor(window);
        if (widget == nullptr) {
            std::fprintf(stderr, "%s is not open\n", name);
            return false;
        }
        const QImage image = widget->grab().toImage();
        return image.save(QString::fromStdString(out + "/" + name + ".png"));
    };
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
