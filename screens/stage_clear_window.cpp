/*
 * Shrinks the beaten boss's picture a little on each tick the gate lets through, counting the
 * steps in clearTicks. Once the count passes 50, the rank in the shared record decides which
 * window follows: the ending from rank 10 on, otherwise the battle with the rank raised by one.
 * Loading prepares both the counter and the picture for the next run.
 */
#include "screens/stage_clear_window.h"

#include "platform/numbers.h"
#include "platform/toolkit.h"

namespace panyon {

namespace {

const WindowDesign kStageClearWindow{
    .caption = "参りました", .clientWidth = 6720, .clientHeight = 2895,
    .backColor = {0, 0, 128},
    .screenLeft = 2235, .screenTop = 3105,
};

// Design order; drawn controls listed earlier lie above those listed later.
const ControlDesign kStageClearControls[] = {
    {.kind = ControlKind::Timer, .name = "Timer1", .enabled = true, .interval = 10, .pacedByTickGate = true},
    {.kind = ControlKind::Picture, .name = "ei", .index = 3, .left = 0, .top = 0, .width = 255, .height = 255,
     .visible = false, .stretch = true, .picture = "picEnemy3"},
    {.kind = ControlKind::Picture, .name = "ei", .index = 2, .left = 0, .top = 0, .width = 255, .height = 255,
     .visible = false, .stretch = true, .picture = "picEnemy2"},
    {.kind = ControlKind::Picture, .name = "ei", .index = 1, .left = 0, .top = 0, .width = 255, .height = 255,
     .visible = false, .stretch = true, .picture = "picEnemy1"},
    {.kind = ControlKind::Picture, .name = "ei", .index = 0, .left = 4680, .top = 1680, .width = 255, .height = 255,
     .visible = false, .stretch = true, .picture = "picEnemy0"},
    {.kind = ControlKind::Label, .name = "Label1", .left = 360, .top = 0, .width = 5175, .height = 975, .tabIndex = 0,
     .caption = "参りました", .font = {kMsPGothic, 27.75f, true}, .foreColor = Rgb{255, 0, 0},
     .transparent = true, .alignment = Alignment::Centre},
    {.kind = ControlKind::Picture, .name = "nm", .left = 1440, .top = 240, .width = 2805, .height = 2565,
     .stretch = true, .picture = "picEnemy0"},
};

}  // namespace

Form4::Form4(Toolkit& toolkit, Module1& module1, Window& battle, Window& ending)
    : Window(toolkit, kStageClearWindow, kStageClearControls), module1_(module1), battle_(battle), ending_(ending)
{
}

void Form4::bindControls(ControlBinder& b)
{
    b.bind(Timer1, "Timer1", &Form4::Timer1_Timer);
    b.bind(ei, "ei");
    b.bind(Label1, "Label1");
    b.bind(nm, "nm");
}

void Form4::Form_Load()
{
    // The same object is shown after each cleared stage. A count left at 51 would make the first
    // tick of the next run hand over at once.
    clearTicks = 0;
    // The hidden array serves as a store of pictures, so bossPic must be an index from 0 to 3.
    nm->setPicture(ei(module1_.bossPic)->picture());
}

// The picture shrinks toward its centre; the 51st step hands over.
void Form4::Timer1_Timer()
{
    Module1& m = module1_;
    if (!m.tickGate(toolkit())) return;
    // Each side moves in by 25, so the centre stays put. After 51 steps the size has gone from
    // 2805 by 2565 to 255 by 15; a 52nd step would make the height negative.
    nm->setTop(nm->top() + 25.0f);
    nm->setLeft(nm->left() + 25.0f);
    nm->setWidth(nm->width() - 50.0f);
    nm->setHeight(nm->height() - 50.0f);
    clearTicks = add32(clearTicks, 1);
    // This case comes first and returns, because the test below also holds at rank 10. The rank is
    // left alone here.
    if (clearTicks > 50 && m.rank >= 10) {
        toolkit().unload(*this);
        toolkit().show(ending_);
        return;
    }
    if (clearTicks > 50) {
        Timer1->setInterval(0);
        // Raised before the battle is shown, so that the battle opens with the new rank in the
        // record: clearing rank 9 leads to rank 10.
        m.rank = add32(m.rank, 1);
        toolkit().unload(*this);
        toolkit().show(battle_);
    }
}

}  // namespace panyon
