/*
 * Shows the document help.rtf in a rich-text box, with one button whose click unloads this window
 * and leaves the toolkit running.
 */
#include "screens/help_window.h"

#include "platform/toolkit.h"

namespace panyon {

namespace {

// The window has a close box, so it can go away without Command1_Click; work needed at closing
// must not depend on that handler.
const WindowDesign kHelpWindow{
    .caption = "特製ヘルプだーよ", .clientWidth = 6780, .clientHeight = 5925,
    .systemMenu = true, .closeBox = true, .minimizeBox = false,
    .backColor = {128, 128, 255}, .font = {kMsPGothic, 36, true},
    .screenLeft = 1755, .screenTop = 2055,
};

const ControlDesign kHelpControls[] = {
    {.kind = ControlKind::Button, .name = "Command1", .left = 2520, .top = 4800, .width = 3615, .height = 780,
     .tabIndex = 1, .caption = "消す", .font = {kMsPGothic, 36, false}},
    {.kind = ControlKind::RichTextBox, .name = "RichTextBox1", .left = 240, .top = 120, .width = 6255,
     .height = 4095, .tabIndex = 0, .font = {kMsPGothic, 11.25f, true, true}, .backColor = kWindowBackground,
     .tabStop = false, .document = "help.rtf"},
};

}  // namespace

Form6::Form6(Toolkit& toolkit) : Window(toolkit, kHelpWindow, kHelpControls) {}

void Form6::bindControls(ControlBinder& b)
{
    // The button is the one control with a handler here; the text box is bound by name alone.
    b.bind(Command1, "Command1", &Form6::Command1_Click);
    b.bind(RichTextBox1, "RichTextBox1");
}

void Form6::Command1_Click() { toolkit().unload(*this); }

}  // namespace panyon
