/*
 * Describes the window and its eight controls in fixed tables and passes both to the Window base.
 * bindControls ties the names in the table to the member pointers, which start out null, so it has
 * to have run before Form_Load writes through Label2. The score comes from the game record that
 * other windows share, and the button's click ends the toolkit's run.
 */
#include "screens/ending_window.h"

#include <string>

#include "platform/toolkit.h"

namespace panyon {

namespace {

const WindowDesign kEndingWindow{
    .caption = "えんでぃんぐ", .clientWidth = 5715, .clientHeight = 4365,
    .backColor = {255, 255, 255}, .foreColor = {0, 0, 0},
    .screenLeft = 2625, .screenTop = 3105,
};

constexpr Font kCreditFont{kMsPGothic, 18, true};
constexpr Font kHeadingFont{kMsPGothic, 36, false};

// Design order; drawn controls listed earlier lie above those listed later.
const ControlDesign kEndingControls[] = {
    {.kind = ControlKind::Button, .name = "Command1", .left = 2160, .top = 3480, .width = 1575, .height = 375,
     .tabIndex = 6, .caption = "終わり"},
    {.kind = ControlKind::Label, .name = "Label2", .left = 240, .top = 3960, .width = 5295, .height = 255,
     .tabIndex = 7, .caption = ""},
    {.kind = ControlKind::Label, .name = "Label1", .index = 5, .left = 270, .top = 3000, .width = 5085, .height = 390,
     .tabIndex = 5, .caption = "また、次回作でお目にかかりましょう", .font = kCreditFont, .foreColor = Rgb{192, 64, 0},
     .transparent = true, .autoSize = true, .alignment = Alignment::Centre},
    {.kind = ControlKind::Label, .name = "Label1", .index = 4, .left = 120, .top = 2520, .width = 5205, .height = 390,
     .tabIndex = 4, .caption = "協力：プログラミングの本（見た）", .font = kCreditFont, .foreColor = Rgb{0, 0, 255},
     .transparent = true, .autoSize = true},
    {.kind = ControlKind::Label, .name = "Label1", .index = 3, .left = 120, .top = 2040, .width = 5220, .height = 390,
     .tabIndex = 3, .caption = Form5::kIllustratorCredit, .font = kCreditFont, .foreColor = Rgb{0, 128, 0},
     .transparent = true, .autoSize = true},
    {.kind = ControlKind::Label, .name = "Label1", .index = 2, .left = 120, .top = 1560, .width = 4425, .height = 390,
     .tabIndex = 2, .caption = Form5::kProgrammerCredit, .font = kCreditFont, .foreColor = Rgb{0, 0, 255},
     .transparent = true, .autoSize = true},
    {.kind = ControlKind::Label, .name = "Label1", .index = 1, .left = 120, .top = 840, .width = 5295, .height = 735,
     .tabIndex = 1, .caption = "スタッフ紹介", .font = kHeadingFont, .foreColor = Rgb{0, 0, 255},
     .transparent = true, .alignment = Alignment::Centre},
    {.kind = ControlKind::Label, .name = "Label1", .index = 0, .left = 0, .top = 120, .width = 5775, .height = 735,
     .tabIndex = 0, .caption = "ほんとに参りました", .font = kHeadingFont, .foreColor = Rgb{255, 0, 0},
     .transparent = true, .alignment = Alignment::Centre},
};

}  // namespace

// The record is kept by reference and read in Form_Load, so it must outlive the window, and the
// score shown is the one at loading, not at construction.
Form5::Form5(Toolkit& toolkit, Module1& module1) : Window(toolkit, kEndingWindow, kEndingControls), module1_(module1) {}

void Form5::bindControls(ControlBinder& b)
{
    b.bind(Command1, "Command1", &Form5::Command1_Click);
    b.bind(Label2, "Label2");
    // One name covers six labels. The table gives them the indexes 5 down to 0, so a label's
    // position in the table is not its index in the array.
    b.bind(Label1, "Label1");
}

// The total is written as plain decimal digits: 1200 gives "TOTAL POINT:1200", with no padding or
// grouping, and a negative total keeps its minus sign.
void Form5::Form_Load() { Label2->setCaption("TOTAL POINT:" + std::to_string(module1_.totalPoint)); }

void Form5::Command1_Click() { toolkit().end(); }

}  // namespace panyon
