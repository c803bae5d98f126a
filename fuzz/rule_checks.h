// Checks of the game's rules, made from the outside: each one compares what the program
// showed before an event or a step with what it shows after it, and names what moved
// otherwise than the rules allow. They read what the replay tool prints (the game record,
// the battle window's variables, the places of its controls) and, for a step, the random
// generator as the step found it, and work the expected values out afresh from the rules,
// so a fault in the step's code cannot hide in them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/input.h"
#include "platform/random_generator.h"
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

// The battle window as a step finds it: the record, the battle variables, every place and
// picture the step reads, and the random generator as it stands, whose copy draws the very
// values the step will draw.
struct BattleSnapshot {
    RecordNumbers record;
    std::int32_t idleTicks;
    std::int32_t shotSpeed;
    std::int32_t tickCount;
    std::int32_t hurtTicks;
    std::int32_t blink;
    std::int32_t damage;
    std::int32_t damRise;
    std::int32_t enemiesLeft;
    std::int32_t bossHp;
    std::int32_t bossDx;
    std::int32_t bossDy;
    std::int32_t shotMax;
    std::int32_t bossPic;
    bool bossPhase;     // Timer2 drives the steps
    float outerWidth;   // the window's outer size, which the steps measure against
    float outerHeight;
    Place ship;
    Picture shipPicture;
    std::array<Place, 9> enemies;  // TEKI(0) .. TEKI(8), the boss last
    Picture bossPicture;
    std::array<Place, 14> shots;   // tama(0) .. tama(13)
    Place dam;
    std::string damCaption;
    Place panel;
    std::array<Picture, 5> shipLooks;  // HYO(0) .. HYO(4)
    std::array<Picture, 4> bossLooks;  // TEH(0) .. TEH(3)
    RandomGenerator random;
    std::uint64_t draws;  // the generator's draws so far
};

// The battle window must be open.
BattleSnapshot snapshotBattle(Program& program);

// A battle step that began from `before`, checked against the program as the step left it
// (the battle window open, or closed by the crash or the stage clear). The step is worked
// out afresh from the rules, with the random values it drew, and every number and place it
// leaves must be the rules' exactly. Empty when it is, else the first check that failed,
// by its name ("shown HP: ...", "shot places: ..."); the checks, in the order they are made:
//   crash, stage clear, phase switch: whether the step ended the battle or the normal phase,
//     and what the switch sets;
//   random draws: as many as the rules make (re-entries, contacts, the level-up, the switch);
//   experience: the unit moved from the pending experience, the rank for each small enemy
//     shot down, the boss bonus; the level-up's level, experience needed and maximum HP;
//   shown HP, real HP: one unit toward the real HP, the clamp, the heal of a level-up, each
//     contact's damage from its two draws;
//   score: 2 x rank a kill, 100 x the new level, 300 x rank at the stage clear, 0 after a crash;
//   kills: the count of enemies left, one less for each small enemy shot down;
//   boss HP: the level off for each shot that hits the boss, never below 0;
//   contact: the hurt count, the damage and its label where the ship was;
//   counters: the idle and the step count;
//   boss movement: the boss's steps turned at the edges;
//   enemy places, shot places: every fall, re-entry, launch, rise and parking;
//   damage label, ship picture, HUD and bars: what the step shows.
std::string checkBattleStep(const BattleSnapshot& before, const Program& after);

// The status panel and what pauses and resumes the battle, as an input finds them.
struct PanelSnapshot {
    Place panel;
    Place ship;
    bool fieldShown;  // Image1 visible
    bool timer1Enabled;
    bool timer2Enabled;
    std::string caption;
};

// The battle window must be open.
PanelSnapshot snapshotPanel(const Form1& battle);

// An input that the battle window got, checked against the window as it left it (which
// must still be open). Empty when the input kept the pause's rules, else the check that
// failed, by its name:
//   pause by the field: a right press that hid Image1 stopped both timers, showed the pause
//     caption and brought the panel toward the ship's centre by the cell rule;
//   pause by the window: a right press that paused or moved the panel otherwise did so
//     toward the pointer by the cell rule;
//   still panel: any other input left the panel, the timers, Image1 and the caption alone;
//   resume: an input that set the battle running again (or showed the resume caption) left
//     the panel at home, Image1 shown, the resume caption and both timers on;
//   running panel: while the battle runs the panel is at home and Image1 shown.
std::string checkPanelAfterInput(const PanelSnapshot& before, const Input& input, const Form1& after);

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
