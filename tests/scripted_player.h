// A scripted player: plays a whole game on the headless program from the title window's
// start button to the ending window, steering and firing with routed mouse events only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "headless_game.h"

namespace panyon::testing {

struct PlayReport {
    bool reachedEnding = false;
    std::string stalled;  // where play could go no further, when it stopped short
    std::int64_t steps = 0;  // battle steps
    std::int64_t kills = 0;  // small enemies shot down
    std::int32_t level = 0;
    std::int32_t crashes = 0;
    std::int32_t finalScore = 0;
    std::string summary() const;
};

// Plays until the ending window opens, the step budget is spent, or play stalls: a battle
// that takes no step in 200 ms of the clock, or more gated steps outside a battle in a row
// than the game-over and stage-clear windows ever need. afterEachMove, when given, runs
// after each click and each step the player makes.
PlayReport playWholeGame(HeadlessGame& game, std::int64_t stepBudget, const std::function<void()>& afterEachMove = {});

}  // namespace panyon::testing
