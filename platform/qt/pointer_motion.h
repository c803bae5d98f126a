// Motion reports from the X server, at most one a display frame per window.
//
// A gaming mouse reports up to a thousand times a second, and every report the program takes
// in wakes it and costs far more than the move it carries. The X server can send one report
// and then hold the rest back until the program asks where the pointer is (a motion hint):
// the program takes in the first move of a burst at once, then asks once a display frame,
// which is as often as a window is repainted, and hears of the latest place.
//
// The answer to that question would reach the model out of turn with what the server sent
// before it (a press, a release, the pointer leaving), so the latest place is sent back to the
// program as a motion report of its own, behind everything the server sent before, and taken
// in as any other. The model therefore sees moves in the order the server reports them, the
// latest place of a run of moves with the same buttons held standing for the run, as desktop
// toolkits coalesce moves while a program is busy.
#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/qt/x_event_watch.h"

namespace panyon::qt {

// Whether this run of the program takes the mouse through the core pointer events, where the
// server can hold motion reports back (see prepareQtEnvironment).
bool motionHintsAvailable();

// Asks the X server to hold back the motion reports of a top-level window after each one it
// sends, until the program asks where the pointer is.
void askForMotionHints(QWidget& top);

// Where the pointer was last reported in a window, in the window's native pixels, with the
// buttons and modifier keys then held (the core protocol's state bits).
struct ReportedPointer {
    int x = 0;
    int y = 0;
    std::uint16_t state = 0;
    std::uint32_t time = 0;
    bool known = false;
};

// Asks where the pointer is now, which lets the server report motion again, and when it has
// moved since `last` (or the buttons changed) while over the window or held by it, sends that
// place to the program as a motion report. Returns whether a report was sent.
bool reportLatestPointer(QWidget& top, const ReportedPointer& last);

// Sees every motion report the program takes in, before the toolkit does, and tells
// `reported(window, place, heldBack)` about it; `heldBack` says that the server may now hold
// reports back until the program asks.
class MotionReportWatch : public XEventWatch {
public:
    explicit MotionReportWatch(std::function<void(unsigned long window, const ReportedPointer& place, bool hint)> reported);

private:
    void seen(const void* event) override;

    std::function<void(unsigned long, const ReportedPointer&, bool)> reported_;
};

}  // namespace panyon::qt
