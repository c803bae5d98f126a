// Form3, the title window: where every run begins. Its start button fills the game record
// for a new game and opens the battle; its quit button says goodbye and ends the program.
#pragma once

#include "game/game_record.h"
#include "platform/window.h"

namespace panyon {

class Form3 : public Window {
public:
    // battle: the window the start button shows (the battle window).
    Form3(Toolkit& toolkit, Module1& module1, Window& battle);

    // The credit line of Label1(1).
    static constexpr const char* kCreditLine = "制作：ぱにょんげえむ開発チーム";

    StatusBar* StatusBar1 = nullptr;         // how to play, along the bottom edge
    CommandButton* Command2 = nullptr;       // やめとくよ: quit
    ControlArray<CommandButton, 1> Command1;  // れっつ　ごう: start a new game
    ControlArray<Label, 3> Label1;           // the title, the credit line and the mouse slogan
    PictureBox* Image1 = nullptr;            // the heroine from the front

    void Command1_Click(std::int16_t index);
    void Command2_Click();

protected:
    void bindControls(ControlBinder& binder) override;

private:
    Module1& module1_;
    Window& battle_;
};

}  // namespace panyon
