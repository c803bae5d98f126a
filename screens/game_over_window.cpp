/*
 * Plays a short animation from a timer and then waits for one of two buttons. Loading clears the
 * score and lifts the picture above the window; each tick the gate lets through lowers it, and the
 * tick that takes it past the bottom also grows the ellipse and stops the timer. One button swaps
 * this window for the battle, leaving the rank in the shared record as it is, and the other ends
 * the program.
 */
#include "screens/game_over_window.h"

#include "platform/toolkit.h"

namespace panyon {

namespace {

const WindowDesign kGameOverWindow{
    .caption = "ＧＡＭＥ　　ＯＶＥＲ", .clientWidth = 6120, .clientHeight = 4125,
    .backColor = {0, 0, 128},
    .screenLeft = 1890, .screenTop = 2925,
};

// Design order; drawn controls listed earlier lie above those listed later.
const ControlDesign kGameOverControls[] = {
    {.kind = ControlKind::Button, .name = "Command2", .left = 4080, .top = 2760, .width = 1575, .height = 615,
     .tabIndex = 3, .caption = "へばる", .font = {kMsPGothic, 21.75f, true}},
    {.kind = ControlKind::Button, .name = "Command1", .left = 4080, .top = 3480, .width = 1575, .height = 615,
     .tabIndex = 2, .caption = "やめる", .font = {kMsPGothic, 14.25f, true}},
    {.kind = ControlKind::Timer, .name = "Timer1", .enabled = true, .interval = 1, .pacedByTickGate = true},
    {.kind = ControlKind::Label, .name = "Label1", .index = 1, .left = 120, .top = 1800, .width = 6135, .height = 570,
     .tabIndex = 1, .caption = "YOUR   DEAD・・", .font = {kMsPGothic, 26.25f, true}, .foreColor = Rgb{255, 0, 0},
     .transparent = true, .alignment = Alignment::Centre},
    {.kind = ControlKind::Picture, .name = "Image1", .left = 2520, .top = -840, .width = 1125, .height = 1125,
     .stretch = true, .picture = "picHeroineHit"},
    {.kind = ControlKind::Label, .name = "Label1", .index = 0, .left = 0, .top = 600, .width = 6135, .height = 570,
     .tabIndex = 0, .caption = "GEME  　　 OVER", .font = {kMsPGothic, 26.25f, true}, .foreColor = Rgb{255, 0, 0},
     .transparent = true, .autoSize = true, .alignment = Alignment::Centre},
    {.kind = ControlKind::Shape, .name = "Shape1", .left = 2520, .top = 4440, .width = 1095, .height = 615,
     .fillColor = Rgb{255, 128, 128}},
};

}  // namespace

Form2::Form2(Toolkit& toolkit, Module1& module1, Window& battle)
    : Window(toolkit, kGameOverWindow, kGameOverControls), module1_(module1), battle_(battle)
{
}

void Form2::bindControls(ControlBinder& b)
{
    b.bind(Command2, "Command2", &Form2::Command2_Click);
    b.bind(Command1, "Command1", &Form2::Command1_Click);
    b.bind(Timer1, "Timer1", &Form2::Timer1_Timer);
    b.bind(Label1, "Label1");
    b.bind(Image1, "Image1");
    b.bind(Shape1, "Shape1");
}

void Form2::Form_Load()
{
    module1_.totalPoint = 0;
    // Replaces the design's top of -840. From -1000 at 400 a step, the picture needs at least 13
    // steps to pass the client height of 4125: -1000 + 13 * 400 = 4200.
    Image1->setTop(-1000);
}

// The picture falls 400 twips a step; once it is past the bottom the ellipse swells to its
// full size in this one event and the timer stops for good.
void Form2::Timer1_Timer()
{
    // A closed gate drops the whole event, so the pace of the fall is set by the gate and not by
    // the timer's interval of 1.
    if (!module1_.tickGate(toolkit())) return;
    Image1->setTop(Image1->top() + 400.0f);
    if (!(Image1->top() > Height())) return;
    // The 481 rounds raise the top from 4440 to -370 and stretch the height from 615 to 5425, so
    // the bottom edge stays at 5055.
    for (int round = 0; round <= 480; ++round) {
        Shape1->setTop(Shape1->top() - 10.0f);
        Shape1->setHeight(Shape1->height() + 10.0f);
        // Left moves by half of what the width gains, which keeps the ellipse centred on 3067.5
        // while it widens from 1095 to 10715.
        Shape1->setLeft(Shape1->left() - 10.0f);
        Shape1->setWidth(Shape1->width() + 20.0f);
    }
    // The picture stays below the window, so another tick would pass the test above and swell the
    // ellipse again.
    Timer1->setInterval(0);
}

// Continue: a new battle at the same rank.
void Form2::Command2_Click()
{
    // The handler still reads battle_ after the unload, so this object has to outlive the closing
    // of its window.
    toolkit().unload(*this);
    toolkit().show(battle_);
}

void Form2::Command1_Click() { toolkit().end(); }

}  // namespace panyon
