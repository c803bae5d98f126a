#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSpacerItem>
#include <QtGui/qguiapplication_platform.h>
#include <sys/socket.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/frame_metrics.h"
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
    : wake_(*this),
      // The monotonic clock counts from system start, as the game's millisecond clock does.
      clock_(wake_, *this, static_cast<std::uint64_t>(monotonicNanoseconds() / 1000000)),
      destroyedWatch_(std::make_unique<DestroyedWindowWatch>([this](unsigned long window) { windowDestroyed(window); })),
      pointerReader_(XPointerReader::open([this](unsigned long window, const ReadPointer& pointer) {
          if (WindowWidget* widget = widgetForNative(window)) widget->pointerRead(pointer);
      })),
      pictures_(SharedMemoryPictures::open())
{
    QApplication::setFont(painter_.fonts.defaultUiFont());
    roomForStepsOfPictures();
    qApp->installEventFilter(this);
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

std::unique_ptr<SharedMemoryCanvas> QtBackend::canvasFor(QWidget& top) const
{
    if (pictures_ == nullptr) return nullptr;
    const qreal ratio = top.devicePixelRatioF();
    return SharedMemoryPictures::canvasFor(pictures_, top.winId(), (QSizeF(top.size()) * ratio).toSize(), ratio);
}

WindowWidget* QtBackend::widgetFor(const Window& window) const
{
    auto found = widgets_.find(&window);
    return found == widgets_.end() ? nullptr : found->second;
}

std::uint64_t QtBackend::milliseconds() { return clock_.milliseconds(); }

void QtBackend::armDeadline(std::uint64_t atMilliseconds) { clock_.armDeadline(atMilliseconds); }

void QtBackend::cancelDeadline() { clock_.cancelDeadline(); }

QtBackend::ClockWake::ClockWake(QtBackend& backend) : timer_([&backend] { backend.clock_.woke(); }, nullptr) {}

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
        // Shown again as a new window, it ends the answer's wait, which then starts anew.
        comeBackWhenMinimizedOnWayland(*this, [this] { return cameBack_ = true; });
    }

    // Waits for the answer.
    void answer()
    {
        do {
            cameBack_ = false;
            exec();
        } while (cameBack_);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && isMinimized()) {
            QMetaObject::invokeMethod(this, [this] { showNormal(); raise(); activateWindow(); }, Qt::QueuedConnection);
        }
    }

private:
    bool cameBack_ = false;
};

}  // namespace

void QtBackend::messageBox(std::string_view text, std::string_view title, const Window* owner)
{
    ModelMessageBox box(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())),
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                        owner == nullptr ? nullptr : widgetFor(*owner));
    QMessageBox* outer = std::exchange(openBox_, &box);
    box.answer();
    openBox_ = outer;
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
// it and ends, saying why. A message box destroyed so counts as answered by its OK.
void QtBackend::windowDestroyed(unsigned long nativeWindow)
{
    if (openBox_ != nullptr && openBox_->internalWinId() == nativeWindow) {
        openBox_->done(QMessageBox::Ok);
        return;
    }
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

TextSize QtBackend::measureLine(const Font& font, std::string_view line)
{
    const QFont& qfont = painter_.fonts.font(font);
    const QFontMetrics metrics(qfont);
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    const QTextLayout& laidOut = painter_.captions.shapedLine(font, text);
    const qreal advance = laidOut.lineCount() > 0 ? laidOut.lineAt(0).horizontalAdvance() : 0;
    // An italic line leans past its advance; the box must hold all of its ink.
    const int width = painter_.captions.lineWidth(font, text);
    return {static_cast<float>(width) * kTwipsPerPixel, static_cast<float>(metrics.height()) * kTwipsPerPixel,
            static_cast<float>(advance * kTwipsPerPixel), static_cast<float>(QFontMetricsF(qfont).height() * kTwipsPerPixel)};
}

bool QtBackend::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    auto* top = dynamic_cast<WindowWidget*>(widget->window());
    if (top == nullptr || top->detached()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const VirtualKey code = virtualKey(key->key());
    if (code != VirtualKey::None) deliver(top->modelWindow(), Input::key(codeOf(code), shiftState(key->modifiers())));
    return true;
}

}  // namespace panyon::qt
