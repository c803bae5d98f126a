// Form6, the help window: the help document in a rich-text box and a button that closes
// it. It opens beside the battle and lives on its own.
#pragma once

#include "platform/window.h"

namespace panyon {

class Form6 : public Window {
public:
    explicit Form6(Toolkit& toolkit);

    CommandButton* Command1 = nullptr;      // 消す: close the help
    RichTextBox* RichTextBox1 = nullptr;    // the help document

    void Command1_Click();

protected:
    void bindControls(ControlBinder& binder) override;
};

}  // namespace panyon
