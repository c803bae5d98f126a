// How long one full repaint of the battle window takes, with every sprite on the field:
// the ship, eight enemies, the boss, fourteen shots and the damage number.
//   fullRepaint          painting alone, into an image (any platform; offscreen is usual)
//   fullRepaintToScreen  painting and the transfer to the X server, until the server has
//                        taken it in (xcb platform only: run it under an X server)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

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

void fullRepaintToScreen(benchmark::State& state)
{
    if (QGuiApplication::platformName() != "xcb" && qgetenv("QT_QPA_PLATFORM") != "xcb") {
        state.SkipWithError("needs the xcb platform under an X server");
        for (auto _ : state) {
        }
        return;
    }
    FullField field;
    qt::WindowWidget* widget = field.battleWidget();
    auto* x11 = field.application.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 == nullptr ? nullptr : x11->connection();
    if (connection == nullptr) {
        state.SkipWithError("no X connection");
        for (auto _ : state) {
        }
        return;
    }
    // Waits until the X server has handled every request sent so far.
    // Pictures through shared memory go on a connection of their own, the rest on Qt's.
    const auto roundTrip = [&field, connection] {
        if (field.backend.picturesThroughSharedMemory()) {
            field.backend.waitUntilPicturesShown();
        } else {
            free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
    };
    QCoreApplication::processEvents();
    const QRegion whole(widget->rect());
    widget->paintOnScreen(whole);
    roundTrip();
    for (auto _ : state) {
        widget->paintOnScreen(whole);
        roundTrip();
    }
}
BENCHMARK(fullRepaintToScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
