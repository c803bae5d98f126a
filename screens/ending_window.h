// Form5, the ending window: the staff credits and the final score. Its one button ends
// the program.
#pragma once

#include "game/game_record.h"
#include "platform/window.h"

namespace panyon {

class Form5 : public Window {
public:
    Form5(Toolkit& toolkit, Module1& module1);

    static constexpr const char* kProgrammerCredit = "プログラマー：ぱにょんチーム";
    static constexpr const char* kIllustratorCredit = "イラスト：ぱにょんチーム";

    CommandButton* Command1 = nullptr;  // 終わり: end the program
    Label* Label2 = nullptr;            // the score line
    ControlArray<Label, 6> Label1;      // the headings and the staff credits

    void Form_Load() override;
    void Command1_Click();

protected:
    void bindControls(ControlBinder& binder) override;

private:
    Module1& module1_;
};

}  // namespace panyon
