#include "app/start_up_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/message_text.h"

namespace panyon {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

std::mutex heldMutex;
std::vector<HeldMessage> held;
bool holding = false;
std::atomic<bool> firstWindowShown = false;
QtMessageHandler qtHandler = nullptr;

// Writes the line and ends the program. Qt may be half made, or busy on another thread: no
// exit handler or static destructor may run on it.
[[noreturn]] void endWithLine(const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t put = write(STDERR_FILENO, text.data() + at, text.size() - at);
        if (put <= 0) break;
        at += static_cast<std::size_t>(put);
    }
    _exit(1);
}

// Any allocation that cannot be met, at start or later, ends the program with this line
// rather than an abort; nothing may be allocated on the way out.
void outOfMemory()
{
    static constexpr char kLine[] = "panyongame: out of memory; ending\n";
    const ssize_t put = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    static_cast<void>(put);
    _exit(1);
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Qt's X11 plugin says why it could not start under this category before Qt gives up.
bool fromTheX11Plugin(const std::string& category) { return category.rfind("qt.qpa.xcb", 0) == 0; }

// Why the Wayland platform could not start, in one line, or nothing when Qt was not asked
// for it or gave another reason. Qt names a platform plugin it could not find in the plugin
// loader's message, and the Wayland plugin says when it could not reach the compositor.
std::string waylandFailure(const std::vector<HeldMessage>& messages)
{
    if (environment("QT_QPA_PLATFORM").rfind("wayland", 0) != 0) return {};
    bool notInstalled = false;
    bool unreachable = false;
    for (const HeldMessage& message : messages) {
        if (fromTheX11Plugin(message.category)) return {};
        notInstalled = notInstalled || message.text.contains(QLatin1String("Could not find the Qt platform plugin \"wayland"));
        unreachable = unreachable || message.text.contains(QLatin1String("Failed to create wl_display"));
    }
    if (notInstalled) {
        return environment("DISPLAY").empty()
                   ? "panyongame: could not open a display: DISPLAY is not set and Qt's Wayland plugin is not installed"
                   : "panyongame: could not start on Wayland: Qt's Wayland plugin is not installed";
    }
    if (!unreachable) return {};
    const std::string display = environment("WAYLAND_DISPLAY");
    return "panyongame: could not connect to the Wayland display " + quoteForMessage(display.empty() ? "wayland-0" : display);
}

// Writes a message as Qt's own handler would have.
void passOn(QtMsgType type, const char* category, const QString& text)
{
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    qtHandler(type, context, text);
}

std::string displayNotOpened()
{
    const std::string display = environment("DISPLAY");
    if (display.empty()) return "panyongame: could not open a display: DISPLAY is not set";
    return "panyongame: could not open the display " + quoteForMessage(display);
}

// The one line for Qt's giving up: what the player can act on where it is known, else Qt's
// own first line.
std::string fatalLine(const std::vector<HeldMessage>& messages, const QString& fatalText)
{
    if (std::string onWayland = waylandFailure(messages); !onWayland.empty()) return onWayland;
    for (const HeldMessage& message : messages) {
        if (fromTheX11Plugin(message.category)) return displayNotOpened();
    }
    const std::string text = fatalText.toStdString();
    if (text.rfind("This application failed to start because no Qt platform plugin", 0) == 0) {
        const std::string platform = environment("QT_QPA_PLATFORM");
        return platform.empty() ? "panyongame: could not start: Qt could not load its display platform"
                                : "panyongame: could not start: Qt could not load the display platform " +
                                      quoteForMessage(platform);
    }
    const std::string firstLine = text.substr(0, text.find('\n'));
    return std::string(firstWindowShown ? "panyongame: ending: " : "panyongame: could not start: ") +
           quoteForMessage(firstLine, 200);
}

void guardingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock lock(heldMutex);
    if (type == QtFatalMsg) endWithLine(fatalLine(held, text));
    if (!holding) {
        lock.unlock();
        qtHandler(type, context, text);
        return;
    }
    held.push_back({type, context.category != nullptr ? context.category : "default", text});
}

void checkAddressSpace()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    constexpr rlim_t kLeast = static_cast<rlim_t>(StartUpGuard::kLeastAddressSpaceMiB) << 20;
    if (limit.rlim_cur >= kLeast) return;
    endWithLine("panyongame: the address space is limited to " + std::to_string(limit.rlim_cur >> 20) +
                " MiB (ulimit -v); the program needs at least " +
                std::to_string(StartUpGuard::kLeastAddressSpaceMiB) + " MiB");
}

// Too few open files leave Qt without the pipes its threads wake each other by, and it says
// so on standard error in its own words before it gives up.
void checkOpenFiles()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    if (limit.rlim_cur >= static_cast<rlim_t>(StartUpGuard::kLeastOpenFiles)) return;
    endWithLine("panyongame: only " + std::to_string(limit.rlim_cur) +
                " files may be open at once (ulimit -n); the program needs at least " +
                std::to_string(StartUpGuard::kLeastOpenFiles));
}

// Every screen at a scale the windows can be drawn at; Qt takes nonsense (0, -1, nan, 1e30)
// and then shows nothing.
void checkScreens()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        endWithLine("panyongame: the display platform " + quoteForMessage(QGuiApplication::platformName().toStdString()) +
                    " has no screen to show the windows on");
    }
    for (const QScreen* screen : screens) {
        const double scale = screen->devicePixelRatio();
        if (scale >= StartUpGuard::kLeastScale && scale <= StartUpGuard::kMostScale) continue;
        std::string settings;
        for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"}) {
            if (!qEnvironmentVariableIsSet(name)) continue;
            settings += std::string(settings.empty() ? "" : ", ") + name + " is " + quoteForMessage(environment(name));
        }
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", scale);
        endWithLine(std::string("panyongame: the windows cannot be drawn at the screen scale ") + shown +
                    " (it must be from 0.25 to 16; " +
                    (settings.empty() ? std::string("it comes from the screen's dots per inch") : settings) + ")");
    }
}

// Notes the first paint of any window, which shows that the display draws what the program
// sends it.
class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(std::function<void()> painted) : QObject(qApp), painted_(std::move(painted))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            qApp->removeEventFilter(this);
            painted_();
        }
        return false;
    }

private:
    std::function<void()> painted_;
};

}  // namespace

// Waits for the first window to be painted, and ends the program when it is not within
// kFirstWindowSeconds.
struct StartUpGuard::Watch {
    std::mutex mutex;
    std::condition_variable changed;
    bool shown = false;  // or the program is leaving
    std::string platform;
    QPointer<FirstPaintWatch> paints;
    std::thread waiter;

    void release();
    void stop()
    {
        {
            const std::lock_guard lock(mutex);
            shown = true;
        }
        changed.notify_all();
    }

    std::string timeoutLine()
    {
        const std::string within = " within " + std::to_string(kFirstWindowSeconds) + " s; ending";
        if (platform.rfind("wayland", 0) == 0) {
            const std::string name = environment("WAYLAND_DISPLAY");
            return "panyongame: no window could be shown on the Wayland display " +
                   quoteForMessage(name.empty() ? "wayland-0" : name) + within;
        }
        return "panyongame: no window could be shown on the display " + quoteForMessage(environment("DISPLAY")) +
               within;
    }
};

StartUpGuard::StartUpGuard() : watch_(std::make_unique<Watch>())
{
    checkAddressSpace();
    checkOpenFiles();
    std::set_new_handler(outOfMemory);
    watch_->platform = environment("QT_QPA_PLATFORM");
    try {
        watch_->waiter = std::thread([watch = watch_.get()] {
            std::unique_lock lock(watch->mutex);
            if (watch->changed.wait_for(lock, std::chrono::seconds(kFirstWindowSeconds), [&] { return watch->shown; })) {
                return;
            }
            endWithLine(watch->timeoutLine());
        });
    } catch (const std::system_error& error) {
        endWithLine(std::string("panyongame: could not start: no thread can be started (") + error.what() + ")");
    }
    const std::lock_guard lock(heldMutex);
    holding = true;
    qtHandler = qInstallMessageHandler(guardingHandler);
}

// The start is over: the held messages go out, and Qt writes its own from now on.
void StartUpGuard::Watch::release()
{
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldMutex);
        if (!holding) return;
        holding = false;
        messages.swap(held);
    }
    for (const HeldMessage& message : messages) passOn(message.type, message.category.c_str(), message.text);
}

void StartUpGuard::started()
{
    // Screens the windows cannot be shown on end the start before anything else is said.
    checkScreens();
    {
        const std::lock_guard lock(watch_->mutex);
        watch_->platform = QGuiApplication::platformName().toStdString();
    }
    watch_->paints = new FirstPaintWatch([watch = watch_.get()] {
        firstWindowShown = true;
        watch->stop();
        watch->release();
    });
}

StartUpGuard::~StartUpGuard()
{
    watch_->stop();
    if (watch_->waiter.joinable()) watch_->waiter.join();
    watch_->release();
    qInstallMessageHandler(qtHandler);
}

}  // namespace panyon
