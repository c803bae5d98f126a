// Steering the ship with the mouse, the firing flag, shots launched by keys, and tamaderu.
// Every mouse event over the field reaches Image1, the empty picture above every sprite.
#include "game/battle_window.h"
#include "platform/numbers.h"
#include "platform/toolkit.h"
#include "platform/virtual_keys.h"

namespace panyon {

namespace {

// Starts or stops firing: the same condition decides on press and on release.
bool firingConditionHolds(std::int16_t button, std::int32_t tickCount, bool timer1Enabled, bool timer2Enabled)
{
    return ((button == 3 || button == kLeftButton) && tickCount > 0 && timer1Enabled) || timer2Enabled;
}

}  // namespace

void Form1::Image1_MouseMove(const MouseEventArgs& args)
{
    // The lean pictures follow the pointer only once the ship is well past its last hit.
    if (hurtTicks < 0) {
        float c = toSingle(ANT->left() + ANT->width() / 2.0);
        if (c < args.x) ANT->setPicture(HYO(2)->picture());
        c = toSingle(ANT->left() + ANT->width() / 2.0);
        if (c > args.x) ANT->setPicture(HYO(1)->picture());
    }
    if (Timer2->enabled() || Timer1->enabled()) {
        ANT->move(args.x - ANT->width() / 2.0, args.y - ANT->height() / 2.0);
    }
    idleTicks = 0;
}

void Form1::Image1_MouseDown(const MouseEventArgs& args)
{
    // The pause part comes first (pause_panel.cpp); it may just have stopped both timers.
    float x = args.x;
    float y = args.y;
    if (args.button == kRightButton) {
        pause();
        x = toSingle(ANT->left() + ANT->width() / 2.0);
        y = toSingle(ANT->top() + ANT->height() / 2.0);
        Image1->setVisible(false);
    }
    movePanel(x, y, args.button);

    if (firingConditionHolds(args.button, tickCount, Timer1->enabled(), Timer2->enabled())) module1_.firing = 1;
}

void Form1::Image1_MouseUp(const MouseEventArgs& args)
{
    if (firingConditionHolds(args.button, tickCount, Timer1->enabled(), Timer2->enabled())) module1_.firing = 0;
}

// Any key launches one shot into the first free slot and beeps. While the battle runs the
// key does nothing else: it never reaches the focused panel button, so a shot cannot end
// or pause the game by accident.
void Form1::Form_KeyDown(std::int16_t& keyCode, std::int16_t /*shift*/)
{
    if ((tickCount > 0 && keyCode == codeOf(VirtualKey::A) && Timer1->enabled()) || Timer2->enabled()) {
        if (launchShot(13)) toolkit().beep();
    }
    if (running()) keyCode = 0;
}

void Form1::tamaderu() { launchShot(shotMax); }

bool Form1::launchShot(std::int32_t lastSlot)
{
    for (std::int16_t i = 0; i <= lastSlot; ++i) {
        if (tama(i)->top() < kShotGoneAbove) {
            tama(i)->setTop(ANT->top());
            tama(i)->setLeft(ANT->left() + ANT->width() / 2.0);
            return true;
        }
    }
    return false;
}

}  // namespace panyon
