// The yardstick for the whole-process measurements: the least a Qt Widgets program does to
// show a window the size of the battle field (381 x 408 pixels) and repaint all of it once
// per 51 ms step, ignoring the pointer. Run it as the game is run (same platform, scale and
// environment), and its CPU time, wake-ups, start-up and memory are the floor the game is
// held against.
//   minimal_qt_program            runs until killed
//   minimal_qt_program startup    prints the monotonic clock at the end of the first paint
//                                 and exits
//   minimal_qt_program still S    runs S seconds from its first second on (printing
//                                 "measure-begin" when they start) and prints its CPU time
//                                 and voluntary context switches per second
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class Field : public QWidget {
public:
    explicit Field(bool reportFirstPaint) : reportFirstPaint_(reportFirstPaint)
    {
        setFixedSize(381, 408);
        setWindowTitle("minimal");
        setAttribute(Qt::WA_OpaquePaintEvent);
        QObject::connect(&step_, &QTimer::timeout, this, [this] {
            ++frame_;
            update();
        });
        step_.setTimerType(Qt::PreciseTimer);
        step_.start(51);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 128));
        // Something that moves, so every step paints a different picture.
        painter.fillRect(QRect((frame_ * 7) % (width() - 51), (frame_ * 5) % (height() - 51), 51, 51), Qt::yellow);
        if (reportFirstPaint_) {
            reportFirstPaint_ = false;
            std::printf("first-paint-ns %lld\n", monotonicNanoseconds());
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
    }

private:
    QTimer step_;
    int frame_ = 0;
    bool reportFirstPaint_;
};

double cpuSeconds(long* voluntarySwitches)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    *voluntarySwitches = usage.ru_nvcsw;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    Field field(mode == "startup");
    field.show();
    if (mode == "still") {
        const int seconds = argc > 2 ? std::atoi(argv[2]) : 8;
        static long switches0 = 0;
        static double cpu0 = 0;
        static long long begin = 0;
        QTimer::singleShot(1000, [] {
            std::printf("measure-begin\n");
            std::fflush(stdout);
            cpu0 = cpuSeconds(&switches0);
            begin = monotonicNanoseconds();
        });
        QTimer::singleShot(1000 + seconds * 1000, [] {
            long switches = 0;
            const double cpu = cpuSeconds(&switches);
            const double elapsed = static_cast<double>(monotonicNanoseconds() - begin) / 1e9;
            std::printf("cpu-seconds-per-second %.5f\n", (cpu - cpu0) / elapsed);
            std::printf("wake-ups-per-second %.2f\n", static_cast<double>(switches - switches0) / elapsed);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QApplication::exec();
}
