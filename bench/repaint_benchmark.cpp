// How long one full repaint of the battle window takes, with every sprite on the field:
// the ship, eight enemies, the boss, fourteen shots and the damage number.
//   fullRepaint          painting alone, into an image (any platform; offscreen is usual)
// and, run as "repaint_benchmark transfer" under an X server (xcb platform), one full repaint
// with its transfer, until the server has taken it in, timed as the yardsticks time theirs
// (transfer_timing.h).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>

#include "transfer_timing.h"
#include "platform/qt/application_look.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/window_widget.h"
#include "platform/toolkit.h"
#include "screens/program.h"

namespace {

using namespace panyon;

// The program with a battle under way and every sprite somewhere on the field.
struct FullField {
    int argc = 1;
    char name[20] = "repaint_benchmark";
    char* argv[2] = {name, nullptr};
    bool prepared = (qt::prepareQtEnvironment(), true);  // as the program starts Qt
    QApplication application{argc, argv};
    qt::QtBackend backend;
    Program program{backend};

    FullField()
    {
        qt::applyApplicationLook();
        Toolkit& toolkit = program.toolkit;
        program.start();
        toolkit.input(program.form3.Command1(0)->window(), Input::click(*program.form3.Command1(0)));
        Form1& b = program.form1;
        toolkit.dispatch([&] {
            b.Timer1->setEnabled(false);  // the field stands still while it is measured
            b.Timer2->setEnabled(false);
            for (int i = 0; i <= 7; ++i) b.TEKI(i)->move(300 + 600 * i, 800 + 300 * i);
            b.TEKI(8)->setPicture(b.TEH(1)->picture());
            for (int j = 0; j <= 13; ++j) b.tama(j)->move(200 + 380 * j, 4000 - 150 * j);
            b.dam->setCaption("23");
            b.dam->move(2000, 3000);
        });
    }
    qt::WindowWidget* battleWidget() { return backend.widgetFor(program.form1); }
};

void fullRepaint(benchmark::State& state)
{
    FullField field;
    QWidget* widget = field.battleWidget();
    const qreal ratio = widget->devicePixelRatioF();
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    widget->render(&image);  // warm the picture cache
    for (auto _ : state) {
        QPainter painter(&image);
        widget->render(&painter);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(fullRepaint)->Unit(benchmark::kMicrosecond);

// The whole battle window painted from the model and sent, once the server has it.
int timeFullRepaintsToScreen()
{
    FullField field;
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "repaint_benchmark transfer: needs the xcb platform under an X server\n");
        return 2;
    }
    qt::WindowWidget* widget = field.battleWidget();
    auto* x11 = field.application.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 == nullptr ? nullptr : x11->connection();
    if (connection == nullptr) {
        std::fprintf(stderr, "repaint_benchmark transfer: no X connection\n");
        return 2;
    }
    // Pictures through shared memory go on a connection of their own, the rest on Qt's.
    const bool shared = field.backend.picturesThroughSharedMemory();
    QCoreApplication::processEvents();
    const QRegion whole(widget->rect());
    printFullRepaintWithTransfer([&] {
        widget->paintOnScreen(whole);
        if (shared) {
            field.backend.waitUntilPicturesShown();
        } else {
            free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
    });
    std::printf("pictures-through-shared-memory %d\n", shared ? 1 : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "transfer") == 0) return timeFullRepaintsToScreen();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
