#include "app/start_up_guard.h"

#include <QtGlobal>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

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
QtMessageHandler qtHandler = nullptr;

// Qt's X11 plugin says why it could not start under this category before Qt gives up.
bool fromTheX11Plugin(const std::string& category) { return category.rfind("qt.qpa.xcb", 0) == 0; }

// Why the Wayland platform could not start, in one line, or nothing when Qt was not asked
// for it or gave another reason. Qt names a platform plugin it could not find in the plugin
// loader's message, and the Wayland plugin says when it could not reach the compositor.
std::string waylandFailure(const std::vector<HeldMessage>& messages)
{
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("wayland")) return {};
    bool notInstalled = false;
    bool unreachable = false;
    for (const HeldMessage& message : messages) {
        if (fromTheX11Plugin(message.category)) return {};
        notInstalled = notInstalled || message.text.contains(QLatin1String("Could not find the Qt platform plugin \"wayland"));
        unreachable = unreachable || message.text.contains(QLatin1String("Failed to create wl_display"));
    }
    if (notInstalled) {
        return qEnvironmentVariableIsEmpty("DISPLAY")
                   ? "could not open a display: DISPLAY is not set and Qt's Wayland plugin is not installed"
                   : "could not start on Wayland: Qt's Wayland plugin is not installed";
    }
    if (!unreachable) return {};
    const QByteArray display = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "wayland-0" : qgetenv("WAYLAND_DISPLAY");
    return "could not connect to the Wayland display " + display.toStdString();
}

// Writes a message as Qt's own handler would have.
void passOn(QtMsgType type, const char* category, const QString& text)
{
    const QMessageLogContext context(nullptr, 0, nullptr, category);
    qtHandler(type, context, text);
}

[[noreturn]] void giveUp(const std::vector<HeldMessage>& messages, const QString& fatalText)
{
    bool x11Failed = false;
    for (const HeldMessage& message : messages) x11Failed = x11Failed || fromTheX11Plugin(message.category);
    const std::string onWayland = waylandFailure(messages);
    if (!onWayland.empty()) {
        std::fprintf(stderr, "panyongame: %s\n", onWayland.c_str());
    } else if (x11Failed) {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            std::fputs("panyongame: could not open a display: DISPLAY is not set\n", stderr);
        } else {
            std::fprintf(stderr, "panyongame: could not open the display %s\n", display);
        }
    } else {
        // Some other reason: what Qt said is all there is to tell.
        for (const HeldMessage& message : messages) passOn(message.type, message.category.c_str(), message.text);
        passOn(QtCriticalMsg, "default", fatalText);
    }
    std::fflush(stderr);
    // Qt is half made: no exit handler or static destructor may run on it.
    _exit(1);
}

void holdingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock lock(heldMutex);
    if (!holding) {
        lock.unlock();
        qtHandler(type, context, text);
        return;
    }
    const std::string category = context.category != nullptr ? context.category : "default";
    if (type == QtFatalMsg) giveUp(held, text);
    held.push_back({type, category, text});
}

}  // namespace

StartUpGuard::StartUpGuard()
{
    const std::lock_guard lock(heldMutex);
    holding = true;
    qtHandler = qInstallMessageHandler(holdingHandler);
}

void StartUpGuard::started()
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

StartUpGuard::~StartUpGuard()
{
    started();
    qInstallMessageHandler(qtHandler);
}

}  // namespace panyon
