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

// Passes of one step per axis toward the target until the panel's centre lies in the
// target's cell on both axes. Only the right button moves the panel.
void Form1::movePanel(float px, float py, std::int16_t button)
{
    const bool right = button == kRightButton;
    auto centreX = [this] { return toSingle(Waku->left() + Waku->width() / 2.0); };
    auto centreY = [this] { return toSingle(Waku->top() + Waku->height() / 2.0); };
    float cx = centreX();
    float cy = centreY();
    for (;;) {
        bool moved = false;
        if (py < cy && cellOf(cy) != cellOf(py) && right) {
            Waku->setTop(Waku->top() - kPanelStep);
            moved = true;
        }
        if (py > cy && cellOf(cy) != cellOf(py) && right) {
            Waku->setTop(Waku->top() + kPanelStep);
            moved = true;
        }
        if (px < cx && cellOf(cx) != cellOf(px) && right) {
            Waku->setLeft(Waku->left() - kPanelStep);
            moved = true;
        }
        if (px > cx && cellOf(cx) != cellOf(px) && right) {
            Waku->setLeft(Waku->left() + kPanelStep);
            moved = true;
        }
        cx = centreX();
        cy = centreY();
        if (!moved) break;
    }
}

// Resume: the panel slides back toward home, lands there, and the battle runs again.
void Form1::Command1_Click()
{
    Image1->setVisible(true);
    float t = Waku->top();
    float l = Waku->left();
    for (;;) {
        bool moved = false;
        if (t > 0 && cellOf(t) != 0) {
            Waku->setTop(Waku->top() - kPanelStep);
            moved = true;
        }
        if (t < 0 && cellOf(t) != 0) {
            Waku->setTop(Waku->top() + kPanelStep);
            moved = true;
        }
        if (l > 0 && cellOf(l) != 0) {
            Waku->setLeft(Waku->left() - kPanelStep);
            moved = true;
        }
        if (l < 0 && cellOf(l) != 0) {
            Waku->setLeft(Waku->left() + kPanelStep);
            moved = true;
        }
        t = Waku->top();
        l = Waku->left();
        if (!moved) break;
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
