// The six windows of the program and the game record, wired together: each window knows
// the windows it hands over to only as windows to show.
#pragma once

#include "game/battle_window.h"
#include "game/game_record.h"
#include "screens/ending_window.h"
#include "screens/game_over_window.h"
#include "screens/help_window.h"
#include "screens/stage_clear_window.h"
#include "screens/title_window.h"

namespace panyon {

class WindowSet {
public:
    explicit WindowSet(Toolkit& toolkit);

    // The program starts by showing the title window; nothing else runs until the user acts.
    void start();

    Toolkit& toolkit;
    Module1 module1;
    Form1 form1;
    Form2 form2;
    Form3 form3;
    Form4 form4;
    Form5 form5;
    Form6 form6;
};

}  // namespace panyon
