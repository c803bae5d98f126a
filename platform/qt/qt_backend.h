// The Qt backend: one top-level widget per open window, on which the toolkit's draw lists
// are painted, QMessageBox for message boxes, and the game's clock: the system's monotonic
// clock, paced (platform/paced_clock.h), which wakes the toolkit's timetable through one
// deadline timer. Mouse, keys and the desktop's activation of a window reach the model
// raw, through deliver().
#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/backend.h"
#include "platform/input.h"
#include "platform/paced_clock.h"
#include "platform/qt/deadline_timer.h"
#include "platform/qt/draw_list_painter.h"
#include "platform/qt/system_bell.h"
#include "platform/qt/shared_memory_canvas.h"
#include "platform/qt/window_manager.h"
#include "platform/qt/x_pointer_reader.h"

namespace panyon {
class Toolkit;
}

class QMessageBox;

namespace panyon::qt {

class WindowWidget;

class QtBackend : public QObject, public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    // Hands a translated input to the model (while a replay plays, to the player).
    void deliver(Window& window, const Input& input);
    DrawListPainter& painter() { return painter_; }
    // The game's clock.
    PacedClock& clock() { return clock_; }
    // While held, the program's end waits: a played replay still reads the lines after the
    // end and may say why it stopped before the program goes.
    void holdQuit() { quitHeld_ = true; }
    void releaseQuit();
    // Takes the mouse of a window onto the program's own X connection; false where the
    // window takes it through Qt (no X server, or the server refused).
    bool takePointer(QWidget& top) { return pointerReader_ != nullptr && pointerReader_->take(top); }
    // The canvas on which a window's pictures go to the server through shared memory, or
    // nullptr where they go through Qt, by the socket.
    std::unique_ptr<SharedMemoryCanvas> canvasFor(QWidget& top) const;
    // Whether the windows' pictures reach the display through shared memory (else by the
    // socket), as chosen at the start.
    bool picturesThroughSharedMemory() const { return pictures_ != nullptr; }
    // Returns once the display has shown every picture the windows sent through shared
    // memory (those through Qt's connection follow its own requests).
    void waitUntilPicturesShown()
    {
        if (pictures_ != nullptr) pictures_->waitUntilShown();
    }
    // The widget showing a model window, or nullptr when it is not open.
    WindowWidget* widgetFor(const Window& window) const;

    // Backend
    std::uint64_t milliseconds() override;
    void armDeadline(std::uint64_t atMilliseconds) override;
    void cancelDeadline() override;
    void inputArriving() override { clock_.inputArriving(); }
    void beep() override;
    void messageBox(std::string_view text, std::string_view title, const Window* owner) override;
    void quit(int status) override;
    void windowOpened(Window& window) override;
    void windowClosed(Window& window) override;
    void windowRaised(Window& window) override;
    void windowChanged(Window& window) override;
    TextSize measureLine(const Font& font, std::string_view line) override;

protected:
    // Keys of every window go to the model (see Toolkit::keyDown).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowDestroyed(unsigned long nativeWindow);
    WindowWidget* widgetForNative(unsigned long nativeWindow) const;

    DrawListPainter painter_;
    // The clock's wake-ups: one timer armed for a moment of the monotonic clock.
    class ClockWake : public PacedClock::Host {
    public:
        explicit ClockWake(QtBackend& backend);
        std::int64_t monotonicNanoseconds() override;
        void wakeAt(std::int64_t monotonicNanoseconds) override;
        void cancelWake() override;

    private:
        DeadlineTimer timer_;
    };

    ClockWake wake_;
    PacedClock clock_;
    std::unique_ptr<DestroyedWindowWatch> destroyedWatch_;
    std::unique_ptr<XPointerReader> pointerReader_;
    std::shared_ptr<SharedMemoryPictures> pictures_;
    SystemBell bell_;
    std::map<const Window*, WindowWidget*> widgets_;
    QMessageBox* openBox_ = nullptr;  // the message box waiting for its answer
    bool quitHeld_ = false;
    std::optional<int> heldQuit_;
};

}  // namespace panyon::qt
