// The real program (Qt backend, window set, pictures) with a probe in place of main, for
// whole-process measurements under an X server:
//   program_probe startup   print the monotonic clock at the title window's first paint
//   program_probe pacing S  play S seconds of battle, then a game over and a stage clear,
//                           and print the interval between gated steps in each window
//   program_probe still S   play S seconds of one battle with the pointer never moving and
//                           the same random draws every run, and print the CPU time and
//                           the voluntary context switches (wake-ups) per second of battle
//   program_probe moving S  the same while something else moves the pointer, the heroine
//                           healed every second so that the battle goes on; also prints
//                           the battle window's repaints per second
//   program_probe still|moving S record FILE
//                           the same, the session recorded into FILE as the program
//                           records one
// Both print "measure-begin" when the measured seconds start, so that a script can read
// the X server's CPU time over the same seconds.
//   program_probe boss      start a battle and call the boss at once, then keep playing
//                           (for looking at the boss phase)
//   program_probe screen N  play a battle with the same random draws every run and, N times
//                           between its steps, compare the battle window as the X server
//                           shows it with a full repaint of the same moment; print how many
//                           differed, and end with status 1 if any did (the repaints of
//                           only what changed must leave the screen as a full one would);
//                           says whether the pictures went through shared memory
//   program_probe tour      play through every window of a game in turn (title, battle, game
//                           over, boss and stage clear at every rank, ending) and print the
//                           peak RSS; "tour help" opens the help window on the way too, and
//                           "tour paused" pauses the first battle at once, as a right click
//                           does, so that the tour finds the game-over window closed
// The probe reads the game record and may set it to reach a window quickly; the windows
// themselves run exactly as in the game. Its steps are timed, so before each one it makes
// sure that the window it acts on is open (a slow start or a pause may have kept it shut);
// when one is not, it says which step could not be taken and stops with status 1.
#include "process_clock.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <sys/resource.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/replay_files.h"
#include "platform/qt/application_look.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/window_widget.h"
#include "platform/random_generator.h"
#include "platform/toolkit.h"
#include "screens/program.h"
#include "tools/replay/recorder.h"

namespace {

using namespace panyon;

long peakRssKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long value = 0;
            status >> value;
            return value;
        }
    }
    return -1;
}

struct Usage {
    double cpuSeconds;
    long voluntarySwitches;
};

// CPU time (user and system) and voluntary context switches of every thread so far.
Usage processUsage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
}

// Draws that are the same on every run: the game's own generator from a fixed seed.
std::vector<float> fixedDraws(std::size_t count)
{
    RandomGenerator generator;
    generator.reseed(2463534242u);
    std::vector<float> draws(count);
    for (float& draw : draws) draw = generator.next();
    return draws;
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && dynamic_cast<qt::WindowWidget*>(watched) != nullptr && !seen_) {
            seen_ = true;
            std::printf("first-paint-ns %lld\n", monotonicNanoseconds());
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    bool seen_ = false;
};

// Which window's gated timer stepped: the one gated window that is open.
std::string steppingWindow(const Program& w)
{
    if (w.form1.isOpen()) return "battle";
    if (w.form2.isOpen()) return "game-over";
    if (w.form4.isOpen()) return "stage-clear";
    return "other";
}

}  // namespace

int main(int argc, char** argv)
{
    qt::prepareQtEnvironment();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    qt::applyApplicationLook();
    qt::QtBackend backend;
    Program program(backend);
    Toolkit& toolkit = program.toolkit;
    const std::string mode = argc > 1 ? argv[1] : "startup";

    // "still S record FILE", "moving S record FILE": the session is recorded into FILE as the
    // program records one, for a comparison of the CPU time with and without recording.
    std::unique_ptr<ReplayFile> recording;
    std::unique_ptr<replay::Recorder> recorder;
    if (argc > 4 && std::string(argv[3]) == "record") {
        recording = ReplayFile::create(argv[4]);
        if (!recording) return 1;
        recorder = std::make_unique<replay::Recorder>(
            program, [&recording](std::string_view lines) { return recording->write(lines); },
            replay::recordingHeader("by the program probe", std::time(nullptr)));
    }

    FirstPaint firstPaint;
    if (mode == "startup") application.installEventFilter(&firstPaint);
    program.start();

    Module1& m = program.module1;
    std::map<std::string, std::vector<std::int32_t>> intervals;
    std::int32_t lastSeen = m.lastTick;
    bool haveStep = false;
    std::string lastWindow;
    QTimer watch;  // the probe's own sampling, far slower than a step
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (m.lastTick == lastSeen) return;
        const std::string window = steppingWindow(program);
        if (haveStep && window == lastWindow) {
            intervals[window].push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(m.lastTick) -
                                                                  static_cast<std::uint32_t>(lastSeen)));
        }
        lastSeen = m.lastTick;
        lastWindow = window;
        haveStep = true;
    });

    // A step that finds its window closed stops the probe: the later steps are not taken.
    bool stopped = false;
    auto stop = [&](const std::string& step, const Window& window) {
        std::fprintf(stderr, "program_probe %s: cannot %s: %s (%s) is not open\n", mode.c_str(), step.c_str(),
                     program.nameOf(window), window.design().caption);
        stopped = true;
        QCoreApplication::exit(1);
    };
    auto after = [&](int ms, std::function<void()> action) {
        QTimer::singleShot(ms, [&stopped, action = std::move(action)] {
            if (!stopped) action();
        });
    };
    // Clicks a button through the toolkit's one way in, as a player's click, if its window is open.
    auto click = [&](const std::string& step, Window& window, const std::function<CommandButton*()>& button) {
        if (!window.isOpen()) return stop(step, window);
        toolkit.input(window, Input::click(*button()));
    };
    auto start = [&] { click("start the game", program.form3, [&] { return program.form3.Command1(0); }); };
    auto continueGame = [&] { click("continue after the game over", program.form2, [&] { return program.form2.Command2; }); };
    // Takes the shown HP down so that the next step crashes the ship.
    auto crash = [&] {
        if (!program.form1.isOpen()) return stop("crash the ship", program.form1);
        toolkit.dispatch([&] { m.shownHp = 1; m.trueHp = 0; });
    };
    // Calls the boss at once, then lets it fall at its next step; the ship is kept safe
    // meanwhile so that nothing else ends the battle.
    auto bossAndClear = [&] {
        if (!program.form1.isOpen()) return stop("call the boss", program.form1);
        toolkit.dispatch([&] {
            Form1& b = program.form1;
            b.enemiesLeft = 0;
            b.hurtTicks = 1000000;
        });
        QTimer::singleShot(300, [&] {
            toolkit.dispatch([&] {
                if (program.form1.isOpen() && program.form1.Timer2->interval() > 0) program.form1.bossHp = 0;
            });
        });
    };

    if (mode == "pacing") {
        const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
        watch.start(10);
        after(100, start);
        after(100 + seconds * 1000, crash);
        after(100 + seconds * 1000 + 2500, continueGame);
        after(100 + seconds * 1000 + 3000, bossAndClear);
        after(100 + seconds * 1000 + 8000, [&] {
            for (const auto& [window, list] : intervals) {
                std::printf("intervals %s", window.c_str());
                for (std::int32_t ms : list) std::printf(" %d", ms);
                std::printf("\n");
            }
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    } else if (mode == "still" || mode == "moving") {
        // Measured from one second into the battle (two when the pointer moves, so that
        // whatever moves it has found the window) until S seconds later or the game over,
        // whichever comes first; the probe's own check for either wakes it once a second.
        const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
        const bool moving = mode == "moving";
        toolkit.random().queue(fixedDraws(1 << 20));
        // The repaints of the battle window's widget (the battle's one widget all along).
        const auto battlePaints = [&] {
            const qt::WindowWidget* widget = backend.widgetFor(program.form1);
            return widget == nullptr ? 0L : widget->paints();
        };
        Usage begin{};
        long long beginNs = 0;
        long paintsBefore = 0;
        after(100, start);
        after(moving ? 2100 : 1100, [&] {
            std::printf("measure-begin\n");
            std::fflush(stdout);
            begin = processUsage();
            beginNs = monotonicNanoseconds();
            paintsBefore = battlePaints();
        });
        QTimer ending;
        QObject::connect(&ending, &QTimer::timeout, [&] {
            if (moving) toolkit.dispatch([&] { m.trueHp = m.maxHp; });
            const double elapsed = static_cast<double>(monotonicNanoseconds() - beginNs) / 1e9;
            if (beginNs == 0 || (program.form1.isOpen() && elapsed < seconds - 0.5)) return;
            const Usage end = processUsage();
            std::printf("battle-seconds %.3f\n", elapsed);
            std::printf("battle-open %d\n", program.form1.isOpen() ? 1 : 0);
            std::printf("cpu-seconds-per-second %.5f\n", (end.cpuSeconds - begin.cpuSeconds) / elapsed);
            std::printf("wake-ups-per-second %.2f\n", static_cast<double>(end.voluntarySwitches - begin.voluntarySwitches) / elapsed);
            std::printf("repaints-per-second %.2f\n", static_cast<double>(battlePaints() - paintsBefore) / elapsed);
            std::printf("pictures-through-shared-memory %d\n", backend.picturesThroughSharedMemory() ? 1 : 0);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        ending.start(1000);
        return QApplication::exec();
    } else if (mode == "screen") {
        const int wanted = argc > 2 ? std::atoi(argv[2]) : 40;
        auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 == nullptr ? nullptr : x11->connection();
        if (connection == nullptr) {
            std::fprintf(stderr, "program_probe screen: needs the xcb platform under an X server\n");
            return 2;
        }
        toolkit.random().queue(fixedDraws(1 << 20));
        after(100, start);
        int checks = 0;
        int differing = 0;
        QTimer* compare = new QTimer(&application);
        QObject::connect(compare, &QTimer::timeout, [&, connection] {
            qt::WindowWidget* widget = backend.widgetFor(program.form1);
            if (widget == nullptr || !program.form1.isOpen()) return;
            // What the window has been asked to repaint is painted and sent first; a change
            // still held for the end of a display frame is not on the screen yet.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            if (widget->repaintPending()) return;
            free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            backend.waitUntilPicturesShown();
            const QImage full = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            xcb_get_image_reply_t* shown = xcb_get_image_reply(
                connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(widget->winId()), 0, 0,
                              static_cast<std::uint16_t>(full.width()), static_cast<std::uint16_t>(full.height()), ~0u),
                nullptr);
            if (shown == nullptr || xcb_get_image_data_length(shown) < full.width() * full.height() * 4) {
                std::fprintf(stderr, "program_probe screen: the window's pixels could not be read\n");
                free(shown);
                QCoreApplication::exit(2);
                return;
            }
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(shown));
            long wrong = 0;
            for (int y = 0; y < full.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(full.constScanLine(y));
                for (int x = 0; x < full.width(); ++x) {
                    if ((pixels[y * full.width() + x] & 0xffffffu) != (line[x] & 0xffffffu)) ++wrong;
                }
            }
            free(shown);
            ++checks;
            if (wrong > 0) {
                ++differing;
                std::printf("check %d at battle step %d: %ld of %dx%d pixels differ from a full repaint\n", checks,
                            program.form1.tickCount, wrong, full.width(), full.height());
            }
            if (checks == wanted) {
                std::printf("screen-checks %d\nscreen-differing %d\npictures-through-shared-memory %d\n", checks,
                            differing, backend.picturesThroughSharedMemory() ? 1 : 0);
                std::fflush(stdout);
                QCoreApplication::exit(differing == 0 ? 0 : 1);
            }
        });
        compare->start(170);
    } else if (mode == "boss") {
        after(200, start);
        after(600, [&] {
            if (!program.form1.isOpen()) return stop("call the boss", program.form1);
            toolkit.dispatch([&] {
                program.form1.enemiesLeft = 0;
                program.form1.hurtTicks = 1000000;
            });
        });
    } else if (mode == "tour") {
        // Title, battle, game over, battle again, boss and stage clear at every rank, the
        // ending, and the help window beside a battle.
        const std::string variant = argc > 2 ? argv[2] : "";
        after(200, start);
        if (variant == "help") {
            after(700, [&] { click("open the help", program.form1, [&] { return program.form1.Command2; }); });
        }
        if (variant == "paused") {
            after(300, [&] {
                if (!program.form1.isOpen()) return stop("pause the battle", program.form1);
                toolkit.input(program.form1, Input::press(kRightButton, 3000, 3000));
                toolkit.input(program.form1, Input::release(kRightButton, 3000, 3000));
            });
        }
        after(1200, crash);
        after(2500, continueGame);
        int at = 3000;
        for (int rank = 1; rank <= 10; ++rank) {
            after(at, bossAndClear);
            at += 4000;
        }
        after(at, [&] {
            std::printf("peak-rss-kb %ld\n", peakRssKilobytes());
            std::printf("ending-open %d\n", program.form5.isOpen() ? 1 : 0);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QApplication::exec();
}
