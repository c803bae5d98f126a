// How long one full repaint of the battle window takes, with every sprite on the field:
// the ship, eight enemies, the boss, fourteen shots and the damage number.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "platform/qt/application_look.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/window_widget.h"
#include "platform/toolkit.h"
#include "screens/program.h"

namespace {

using namespace panyon;

void fullRepaint(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "repaint_benchmark";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    qt::applyApplicationLook();
    qt::QtBackend backend;
    Program program(backend);
    Toolkit& toolkit = program.toolkit;
    program.start();
    toolkit.input(program.form3.Command1(0)->window(), Input::click(*program.form3.Command1(0)));
    Form1& b = program.form1;
    toolkit.dispatch([&] {
        for (int i = 0; i <= 7; ++i) b.TEKI(i)->move(300 + 600 * i, 800 + 300 * i);
        b.TEKI(8)->setPicture(b.TEH(1)->picture());
        for (int j = 0; j <= 13; ++j) b.tama(j)->move(200 + 380 * j, 4000 - 150 * j);
        b.dam->setCaption("23");
        b.dam->move(2000, 3000);
    });
    QWidget* widget = backend.widgetFor(b);
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);  // warm the picture cache
    for (auto _ : state) {
        QPainter painter(&image);
        widget->render(&painter);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(fullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
