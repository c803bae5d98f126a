#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QtGui/qguiapplication_platform.h>
#include <sys/socket.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>

#include "platform/frame_metrics.h"
#include "platform/qt/control_painter.h"
#include "platform/qt/key_codes.h"
#include "platform/qt/window_widget.h"
#include "platform/toolkit.h"
#include "platform/window.h"

namespace panyon::qt {

namespace {

// The pictures of each step go to the X server through its socket (not shared memory; see
// prepareQtEnvironment). On a screen scaled by two a step's changes are a few hundred
// kilobytes, more than a socket buffers by default, and a full socket puts the program to
// sleep until the server has read, several times a step. Room for a few steps' worth, as
// far as the system allows, lets them go in one go.
void roomForStepsOfPictures()
{
    const auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 == nullptr ? nullptr : x11->connection();
    if (connection == nullptr) return;
    const int socket = xcb_get_file_descriptor(connection);
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, &length) != 0) return;
    constexpr int kWanted = 2 << 20;
    if (bytes < kWanted) setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &kWanted, sizeof kWanted);
}

std::int64_t monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

QtBackend::QtBackend()
    : destroyedWatch_(std::make_unique<DestroyedWindowWatch>([this](unsigned long window) { windowDestroyed(window); })),
      motionWatch_(std::make_unique<MotionReportWatch>([this](unsigned long window, const ReportedPointer& place, bool hint) {
          if (WindowWidget* widget = widgetForNative(window)) widget->motionReported(place, hint);
      })),
      wake_(*this),
      // The monotonic clock counts from system start, as the game's millisecond clock does.
      timers_(wake_, *this, static_cast<std::uint64_t>(monotonicNanoseconds() / 1000000))
{
    QApplication::setFont(paintCache_.fonts.defaultUiFont());
    roomForStepsOfPictures();
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == nullptr) return;
        auto* top = dynamic_cast<WindowWidget*>(now->window());
        if (top == nullptr) return;
        if (Control* control = top->controlFor(now)) deliver(top->modelWindow(), Input::focus(control));
    });
}

QtBackend::~QtBackend()
{
    qApp->removeEventFilter(this);
    for (auto& [window, widget] : widgets_) delete widget;
}

void QtBackend::deliver(Window& window, const Input& input)
{
    if (viewerInput) {
        viewerInput(window, input);
        return;
    }
    if (Toolkit* model = toolkit()) model->input(window, input);
}

WindowWidget* QtBackend::widgetFor(const Window& window) const
{
    auto found = widgets_.find(&window);
    return found == widgets_.end() ? nullptr : found->second;
}

std::uint32_t QtBackend::clockMs() { return timers_.clock.reading(); }

QtBackend::ClockWake::ClockWake(QtBackend& backend) : timer_([&backend] { backend.timers_.clock.woke(); }, nullptr) {}

std::int64_t QtBackend::ClockWake::monotonicNanoseconds() { return qt::monotonicNanoseconds(); }

void QtBackend::ClockWake::wakeAt(std::int64_t monotonicNanoseconds) { timer_.startAt(monotonicNanoseconds); }

void QtBackend::ClockWake::cancelWake() { timer_.stop(); }

void QtBackend::beep() { bell_.ring(); }

namespace {

// The message box of the model: a dialog of its owner window (so the window manager keeps
// it with that window and centres it there), modal for the whole program, as wide as its
// title needs in a title bar, and never left minimized, which would leave the program
// waiting for an answer nobody can see.
class ModelMessageBox : public QMessageBox {
public:
    ModelMessageBox(const QString& title, const QString& text, QWidget* owner)
        : QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner,
                      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    {
        setWindowModality(Qt::ApplicationModal);
        // Room for the title between the window manager's icon and buttons.
        const int titleWidth = QFontMetrics(QApplication::font()).horizontalAdvance(title);
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            grid->addItem(new QSpacerItem(titleWidth * 2 + 120, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        // A title bar with the system menu and a close box that answers as OK does.
        askForDesignedFrame(*this, WindowDesign{.caption = "", .clientWidth = 0, .clientHeight = 0,
                                                .systemMenu = true, .closeBox = true, .minimizeBox = false});
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && isMinimized()) {
            QMetaObject::invokeMethod(this, [this] { showNormal(); raise(); activateWindow(); }, Qt::QueuedConnection);
        }
    }
};

}  // namespace

void QtBackend::messageBox(std::string_view text, std::string_view title, const Window* owner)
{
    ModelMessageBox box(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                        owner == nullptr ? nullptr : widgetFor(*owner));
    box.exec();
}

void QtBackend::quit(int status)
{
    if (quitHeld_) {
        heldQuit_ = status;
        return;
    }
    QCoreApplication::exit(status);
}

void QtBackend::releaseQuit()
{
    quitHeld_ = false;
    if (heldQuit_) QCoreApplication::exit(*heldQuit_);
    heldQuit_.reset();
}

void QtBackend::windowOpened(Window& window)
{
    auto* widget = new WindowWidget(*this, window);
    widgets_[&window] = widget;
    widget->show();
    widget->bringToFront();
}

WindowWidget* QtBackend::widgetForNative(unsigned long nativeWindow) const
{
    for (const auto& [window, widget] : widgets_) {
        if (widget->internalWinId() == nativeWindow) return widget;
    }
    return nullptr;
}

// Another program destroyed one of the open windows: the player has lost it. Where its
// design has a close box it counts as closed; otherwise the program cannot go on without
// it and ends, saying why.
void QtBackend::windowDestroyed(unsigned long nativeWindow)
{
    for (const auto& [window, widget] : widgets_) {
        if (widget->internalWinId() != nativeWindow) continue;
        Window& lost = widget->modelWindow();
        if (!lost.design().closeBox) {
            std::fprintf(stderr, "panyongame: the window \"%s\" was destroyed by another program; ending\n",
                         lost.caption().c_str());
        }
        deliver(lost, Input::windowLost());
        return;
    }
}

void QtBackend::windowClosed(Window& window)
{
    auto found = widgets_.find(&window);
    if (found == widgets_.end()) return;
    WindowWidget* widget = found->second;
    widgets_.erase(found);
    widget->detach();
    widget->hide();
    // The widget may be inside one of its own event handlers right now.
    widget->deleteLater();
}

void QtBackend::windowRaised(Window& window)
{
    if (WindowWidget* widget = widgetFor(window)) widget->bringToFront();
}

void QtBackend::windowChanged(Window& window)
{
    if (WindowWidget* widget = widgetFor(window)) widget->syncFromModel();
}

void QtBackend::timerChanged(Timer& timer) { timers_.timerChanged(timer); }

void QtBackend::haltTimers() { timers_.halt(); }

TextSize QtBackend::measureText(const Font& font, std::string_view text)
{
    const QFontMetrics metrics(paintCache_.fonts.font(font));
    int widest = 0;
    const QStringList lines = captionLines(std::string(text));
    // An italic caption leans past its advance; the box must hold all of its ink.
    for (const QString& line : lines) widest = std::max(widest, paintCache_.captions.lineWidth(font, line));
    return {static_cast<float>(widest) * kTwipsPerPixel,
            static_cast<float>(metrics.height() * static_cast<int>(lines.size())) * kTwipsPerPixel};
}

bool QtBackend::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    auto* top = dynamic_cast<WindowWidget*>(widget->window());
    if (top == nullptr) return false;
    // A rich-text box that holds the focus scrolls with its keys itself.
    if (qobject_cast<QTextBrowser*>(widget) != nullptr || qobject_cast<QTextBrowser*>(widget->parentWidget()) != nullptr) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const std::int16_t code = virtualKeyCode(key->key());
    if (code != 0) deliver(top->modelWindow(), Input::key(code, shiftState(key->modifiers())));
    return true;
}

}  // namespace panyon::qt
