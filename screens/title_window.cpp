/*
 * Offers two ways on from the first window: one button resets the game record and replaces this
 * window with the battle, the other shows a message and ends the toolkit's run. Window and
 * controls come from fixed tables, and bindControls joins the table's names to the members and the
 * two click handlers. The class has no loading step of its own, so what it shows is what the
 * tables say.
 */
#include "screens/title_window.h"

#include "platform/toolkit.h"

namespace panyon {

namespace {

// With neither a system menu nor a close box, leaving this window is left to its two buttons.
const WindowDesign kTitleWindow{
    .caption = "タイトル", .clientWidth = 5220, .clientHeight = 3135,
    .systemMenu = false, .closeBox = false, .minimizeBox = false,
    .backColor = {0, 0, 64}, .icon = "iconHeroine",
    .screenLeft = 3075, .screenTop = 3105,
};

// Design order; drawn controls listed earlier lie above those listed later.
const ControlDesign kTitleControls[] = {
    {.kind = ControlKind::StatusBar, .name = "StatusBar1", .left = 0, .top = 2865, .width = 5220, .height = 270,
     .tabIndex = 5, .caption = "マウスの左＆真中＆キーボードのＡ：玉を出す　右：ポーズ", .panelWidth = 5190},
    {.kind = ControlKind::Button, .name = "Command2", .left = 2400, .top = 1200, .width = 2415, .height = 495,
     .tabIndex = 4, .caption = "やめとくよ", .font = {kMsPGothic, 18, true}},
    {.kind = ControlKind::Button, .name = "Command1", .index = 0, .left = 2400, .top = 600, .width = 2415,
     .height = 495, .tabIndex = 3, .caption = "れっつ　ごう", .font = {kMsPGothic, 15.75f, true}},
    {.kind = ControlKind::Label, .name = "Label1", .index = 2, .left = 2055, .top = 1800, .width = 2925,
     .height = 315, .tabIndex = 2, .caption = "完全マウス対応！？", .font = {kMsPGothic, 15.75f, true, true, true},
     .foreColor = Rgb{0, 128, 0}, .transparent = true, .autoSize = true, .alignment = Alignment::Centre},
    {.kind = ControlKind::Label, .name = "Label1", .index = 1, .left = 120, .top = 2520, .width = 4695,
     .height = 315, .tabIndex = 1, .caption = Form3::kCreditLine, .font = {kMsPGothic, 14.25f, true, false, true},
     .foreColor = Rgb{255, 0, 255}, .transparent = true, .autoSize = true, .alignment = Alignment::Centre},
    {.kind = ControlKind::Label, .name = "Label1", .index = 0, .left = 1995, .top = 120, .width = 2985,
     .height = 405, .tabIndex = 0, .caption = "ぱにょんげえむ", .font = {kMsPGothic, 20.25f, true, true, true},
     .foreColor = Rgb{255, 128, 0}, .transparent = true, .autoSize = true, .alignment = Alignment::Centre},
    {.kind = ControlKind::Picture, .name = "Image1", .left = 0, .top = 0, .width = 1845, .height = 2445,
     .stretch = true, .border = true, .picture = "picHeroineFront"},
};

}  // namespace

// The battle is known here just as a Window to show. Both references are stored for the start
// button's handler, so the record and the battle must outlive this window.
Form3::Form3(Toolkit& toolkit, Module1& module1, Window& battle)
    : Window(toolkit, kTitleWindow, kTitleControls), module1_(module1), battle_(battle)
{
}

void Form3::bindControls(ControlBinder& b)
{
    b.bind(StatusBar1, "StatusBar1");
    b.bind(Command2, "Command2", &Form3::Command2_Click);
    // Command1 is an array of one button, which is why its handler takes an index while that of
    // Command2 takes none.
    b.bind(Command1, "Command1", &Form3::Command1_Click);
    // The three labels share this name and are told apart by their indexes, which the table lists
    // from 2 down to 0.
    b.bind(Label1, "Label1");
    b.bind(Image1, "Image1");
}

// Start: a new game, then the battle in place of the title.
void Form3::Command1_Click(std::int16_t /*index*/)
{
    // The record is filled before the battle is shown, so the battle never opens on the values of
    // an earlier game.
    module1_.newGame();
    toolkit().unload(*this);
    toolkit().show(battle_);
}

// Quit: there is no way back once the message box is up.
void Form3::Command2_Click()
{
    // The message has to come before end(), which finishes the toolkit's run; no answer from the
    // box is looked at.
    toolkit().msgBox("なにーーー！？", "やめとくよ");
    toolkit().end();
}

}  // namespace panyon
