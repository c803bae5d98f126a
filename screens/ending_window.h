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

    CommandButton* Command1 = nullptr;
    Label* Label2 = nullptr;
    ControlArray<Label, 6> Label1;

    void Form_Load() override;
    void Command1_Click();

protected:
    void bindControls(ControlBinder& binder) override;
    void wireHandlers() override;

private:
    Module1& module1_;
};

}  // namespace panyon
