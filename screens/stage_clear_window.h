// Form4, the stage-clear window: the defeated boss's picture shrinks toward its centre
// over 51 steps, then the next rank's battle begins, or the ending after rank 10.
#pragma once

#include <cstdint>

#include "game/game_record.h"
#include "platform/window.h"

namespace panyon {

class Form4 : public Window {
public:
    Form4(Toolkit& toolkit, Module1& module1, Window& battle, Window& ending);

    Timer* Timer1 = nullptr;          // the animation step
    ControlArray<PictureBox, 4> ei;   // hidden: the bosses' looks
    Label* Label1 = nullptr;          // 参りました, over the picture
    PictureBox* nm = nullptr;         // the defeated boss, shrinking

    // Animation steps run since the window loaded.
    std::int32_t clearTicks = 0;

    void Form_Load() override;
    void Timer1_Timer();

protected:
    void bindControls(ControlBinder& binder) override;

private:
    Module1& module1_;
    Window& battle_;
    Window& ending_;
};

}  // namespace panyon
