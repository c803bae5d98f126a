// Form2, the game-over window: the score goes back to 0, the struck heroine falls through
// the window, a pale red ellipse swells from below, and the player continues at the same
// rank or quits.
#pragma once

#include "game/game_record.h"
#include "platform/window.h"

namespace panyon {

class Form2 : public Window {
public:
    // battle: the window the continue button shows.
    Form2(Toolkit& toolkit, Module1& module1, Window& battle);

    CommandButton* Command2 = nullptr;  // へばる: continue at the same rank
    CommandButton* Command1 = nullptr;  // やめる: quit
    Timer* Timer1 = nullptr;            // the animation step
    ControlArray<Label, 2> Label1;      // the two red lines of text
    PictureBox* Image1 = nullptr;       // the struck heroine, falling
    Shape* Shape1 = nullptr;            // the pale red ellipse that swells from below

    void Form_Load() override;
    void Timer1_Timer();
    void Command2_Click();
    void Command1_Click();

protected:
    void bindControls(ControlBinder& binder) override;

private:
    Module1& module1_;
    Window& battle_;
};

}  // namespace panyon
