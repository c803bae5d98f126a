// Checks of the game's rules, made from the outside: each one compares what the program
// showed before an event or a step with what it shows after it, and names what moved
// otherwise than the rules allow. They read only what the replay tool prints (the game
// record, the battle window's variables, the places of its controls) and work the expected
// values out afresh from the rules, so a fault in the step's code cannot hide in them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screens/program.h"

namespace panyon::fuzz {

struct Place {
    float left;
    float top;
    float width;
    float height;
};

// The numbers of the game record.
struct RecordNumbers {
    std::int32_t shownHp;
    std::int32_t trueHp;
    std::int32_t maxHp;
    std::int32_t exp;
    std::int32_t expNext;
    std::int32_t level;
    std::int32_t expPending;
    std::int32_t rank;
    std::int32_t totalPoint;
    std::int16_t firing;
};

RecordNumbers recordNumbers(const Module1& record);

// The battle window as a step finds it: the record, the battle variables and every place.
struct BattleSnapshot {
    RecordNumbers record;
    std::int32_t idleTicks;
    std::int32_t shotSpeed;
    std::int32_t tickCount;
    std::int32_t hurtTicks;
    std::int32_t enemiesLeft;
    std::int32_t bossHp;
    std::int32_t bossDx;
    std::int32_t bossDy;
    std::int32_t shotMax;
    bool bossPhase;     // Timer2 drives the steps
    float outerWidth;   // the window's outer size, which the steps measure against
    float outerHeight;
    Place ship;
    std::array<Place, 9> enemies;  // TEKI(0) .. TEKI(8), the boss last
    std::array<Place, 14> shots;   // tama(0) .. tama(13)
};

// The battle window must be open.
BattleSnapshot snapshotBattle(const Form1& battle, const Module1& record);

// A battle step that began from `before`, checked against the program as the step left it
// (the battle window open, or closed by the crash or the stage clear). Empty when the step
// kept every rule checked here, else what it broke:
//   - the shown HP moves one unit toward the real HP (clamped at 0), and the crash comes
//     exactly when it falls below 1;
//   - experience moves one unit a step out of the pending experience, each small enemy shot
//     down adds the rank to it, the boss bonus adds 15 × rank + 40; a level-up comes exactly
//     when the experience reaches the experience needed, raises the level by one, the
//     experience needed by a fifth (rounded half to even), the maximum HP by 5 to 11, and
//     heals fully;
//   - the score grows by 2 × rank for each small enemy shot down, 100 × the new level at a
//     level-up and 300 × rank at the stage clear, and is 0 once the game-over window is up;
//   - the real HP changes only at a contact, which sets the hurt count to 50, and only when
//     the count allowed one; the damage lies within 5 × rank and 5 × rank + 21 (22 from the
//     boss);
//   - every shot in flight rises by shotSpeed + 4 × level and is parked at -2000 once above
//     -400 or when it hits; the launched shot starts from the ship's top and centre line;
//   - each small enemy falls by rank × 100 / 3 + 50 (rank × 50 / 3 + 50 in the boss phase)
//     or re-enters above the window, across the outer height: at the bottom (outer width)
//     or shot down, which must then be counted; the boss moves by its step and bounces, and
//     loses a multiple of the level to hits;
//   - the step counters move by one, the phase switch and the stage clear come when their
//     counts say.
std::string checkBattleStep(const BattleSnapshot& before, const Program& after);

// The tick gate, around one event of a gated timer: a step runs when more than 50 ms have
// passed since the last step (on the wrapping 32-bit clock), and then it stores the clock;
// otherwise nothing runs. Empty when the event kept to it.
std::string checkTickGate(std::int32_t lastTickBefore, std::uint32_t clock, std::int32_t lastTickAfter);

// What the record may do outside the battle steps: nothing, except the new game of the
// title's start button (`newGame`) and the rank's rise when the stage-clear window hands
// over to the next battle (`stageClearStep`). Empty when it kept to that.
std::string checkRecordOutsideBattle(const RecordNumbers& before, const RecordNumbers& after, bool newGame,
                                     bool stageClearStep);

}  // namespace panyon::fuzz
