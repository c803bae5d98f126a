// Pause, the status panel's moves and its three buttons.
//
// The right button stops both timers and brings the panel Waku toward a target: the ship
// when pressed on the field, the pointer when pressed on the window. The panel moves in
// 150-twip steps and stops by a grid of 300-twip cells; the resume button slides it home.
#include "game/battle_window.h"
#include "platform/numbers.h"
#include "platform/toolkit.h"

namespace panyon {

namespace {

constexpr float kPanelStep = 150;

// The cell of a coordinate: v / 300 truncated toward zero, so cell 0 spans -300 < v < 300.
std::int32_t cellOf(float v) { return truncToInt32(v / 300.0); }

// The step on one axis from a coordinate toward the target: none once they share a cell.
float stepToward(float from, float target)
{
    if (cellOf(from) == cellOf(target)) return 0;
    return target < from ? -kPanelStep : target > from ? kPanelStep : 0;
}

}  // namespace

void Form1::pause()
{
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    setCaption(kPauseCaption);
}

void Form1::Form_MouseDown(const MouseEventArgs& args)
{
    if (args.button == kRightButton) pause();
    movePanel(args.x, args.y, args.button);
}

// One pass of the panel's walk: a step toward the target on each axis where the point
// (x, y), read before the pass, lies in another cell than the target; the vertical step
// first. True when the panel moved.
bool Form1::stepPanelToward(float x, float y, float targetX, float targetY)
{
    const float down = stepToward(y, targetY);
    if (down != 0) Waku->setTop(Waku->top() + down);
    const float across = stepToward(x, targetX);
    if (across != 0) Waku->setLeft(Waku->left() + across);
    return down != 0 || across != 0;
}


// Passes toward the target until the panel's centre lies in the target's cell on both
// axes. Only the right button moves the panel.
void Form1::movePanel(float px, float py, std::int16_t button)
{
    if (button != kRightButton) return;
    bool moved = true;
    while (moved) {
        const float cx = toSingle(Waku->left() + Waku->width() / 2.0);
        const float cy = toSingle(Waku->top() + Waku->height() / 2.0);
        moved = stepPanelToward(cx, cy, px, py);
    }
}

// Resume: the panel slides back until its corner lies in the home cell, lands at home,
// and the battle runs again.
void Form1::Command1_Click()
{
    Image1->setVisible(true);
    while (stepPanelToward(Waku->left(), Waku->top(), 0, 0)) {
    }
    setCaption(kResumeCaption);
    Waku->setTop(0);
    Waku->setLeft(0);
    Timer1->setEnabled(true);
    Timer2->setEnabled(true);
}

// Help opens beside the battle; it neither pauses nor resumes anything.
void Form1::Command2_Click() { toolkit().show(exits_.help); }

void Form1::Owa_Click() { toolkit().end(); }

}  // namespace panyon
