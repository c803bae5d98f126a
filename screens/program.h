// The whole program, put together in one place: the toolkit on a backend, the game record
// and the six windows, each knowing the windows it hands over to only as windows to show.
// The desktop program, the replay tool, the fuzzer, the benchmarks and the tests all start
// from it.
#pragma once

#include <string_view>

#include "game/battle_window.h"
#include "game/game_record.h"
#include "platform/toolkit.h"
#include "screens/ending_window.h"
#include "screens/game_over_window.h"
#include "screens/help_window.h"
#include "screens/stage_clear_window.h"
#include "screens/title_window.h"

namespace panyon {

class Program {
public:
    // The program's title: the message boxes' title and the name the desktop knows it by.
    static constexpr const char* kTitle = "ぱにょんげえむ";
    static constexpr int kWindowCount = 6;

    explicit Program(Backend& backend);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The program starts by showing the title window; nothing else runs until the user acts.
    void start();

    // The windows by their names, Form1 to Form6, and by their numbers, 1 to 6.
    Window* window(std::string_view name);
    Window& window(int number);
    // The name of one of the six windows ("Form1"), or "?" for another.
    const char* nameOf(const Window& window) const;

    // The player has looked away (the page hidden behind another tab): a running battle is
    // paused as the player's right button pauses it, by a right press and release on the
    // middle of the field, handed in through the toolkit like any press, so the status
    // panel comes to the heroine. Nothing happens when no battle runs.
    void pauseWhileAway();

    Toolkit toolkit;
    Module1 module1;
    Form1 form1;
    Form2 form2;
    Form3 form3;
    Form4 form4;
    Form5 form5;
    Form6 form6;
};

}  // namespace panyon
