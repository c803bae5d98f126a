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
    if (x11Failed) {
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
