/*
 * Holds the battle window's layout and the start values of a battle. The design tables and
 * stacking list go to Window through the constructor, and bindControls ties each named control to
 * a member and, where it has one, to its handler. Form_Load dereferences those members, so binding
 * has to come first; it then derives the boss's speed and HP and the enemy count from the rank in
 * Module1. From there battleStep and the mouse and key handlers work on the same controls and
 * counters.
 */
#include "game/battle_window.h"

#include <cmath>

#include "platform/numbers.h"
#include "platform/toolkit.h"

namespace panyon {

namespace {

// With keyPreview the form sees a key before the focused button does, which is what lets
// Form_KeyDown swallow it by zeroing keyCode.
const WindowDesign kBattleWindow{
    .caption = Form1::kPlayCaption, .clientWidth = 5715, .clientHeight = 6120,
    .systemMenu = true, .closeBox = true, .minimizeBox = true,
    .backColor = {0, 0, 128}, .foreColor = {0, 0, 0}, .icon = "iconHeroine", .keyPreview = true,
    .screenLeft = 2160, .screenTop = 2130,
};

constexpr Rgb kShotYellow{255, 255, 0};

// Index -1 marks a control that stands alone rather than in an array, as ANT does. The boss passes
// a null picture because switchToBossPhase gives it one from TEH; HYO(4) stays empty as the blank
// half of the hurt blink.
ControlDesign picture(const char* name, std::int16_t index, float left, float top, float width, float height,
                      const char* picture, bool visible = true)
{
    // Stretching fits the image to the control, so Form_Load can resize the enemies without
    // cropping them.
    return {.kind = ControlKind::Picture, .name = name, .index = index, .left = left, .top = top, .width = width,
            .height = height, .visible = visible, .stretch = true, .picture = picture};
}

// A slot starts at top 0, which launchShot does not count as free. At level 1 a shot rises 200 + 4
// = 204 a step, so the slot goes to -204, then -408, and is parked at -2000 on the second step.
ControlDesign shot(std::int16_t index)
{
    return {.kind = ControlKind::Shape, .name = "tama", .index = index, .left = 0, .top = 0, .width = 135,
            .height = 255, .transparent = true, .fillColor = kShotYellow};
}

// The field controls, then the status panel and what lies in it.
const ControlDesign kBattleControls[] = {
    {.kind = ControlKind::Picture, .name = "Image1", .left = 0, .top = 0, .width = 5655, .height = 6135},
    picture("ANT", -1, 2520, 4200, 495, 615, "picHeroineFront"),
    picture("TEKI", 0, 3240, 6960, 735, 615, "picEnemy0"),
    picture("TEKI", 1, 2400, 6960, 735, 615, "picEnemy1"),
    picture("TEKI", 2, 3360, 6840, 735, 615, "picEnemy2"),
    picture("TEKI", 3, 240, 6960, 855, 735, "picEnemy3"),
    picture("TEKI", 4, 1920, 6960, 735, 615, "picEnemy0"),
    picture("TEKI", 5, 0, 7080, 735, 615, "picEnemy3"),
    picture("TEKI", 6, 2520, 6960, 735, 615, "picEnemy2"),
    picture("TEKI", 7, 1080, 7080, 735, 615, "picEnemy1"),
    picture("TEKI", 8, 1320, 2520, 1335, 1335, nullptr),
    shot(0), shot(1), shot(2), shot(3), shot(4), shot(5), shot(6),
    shot(7), shot(8), shot(9), shot(10), shot(11), shot(12), shot(13),
    {.kind = ControlKind::Label, .name = "dam", .left = 780, .top = 5520, .width = 135, .height = 240, .caption = "",
     .font = {kMsPGothic, 12, true, true}, .foreColor = Rgb{255, 0, 0}, .transparent = true, .autoSize = true},
    picture("HYO", 0, 4560, 6840, 375, 375, "picHeroineFront", false),
    picture("HYO", 1, 4920, 6720, 375, 375, "picHeroineLeft", false),
    picture("HYO", 2, 5280, 6960, 375, 375, "picHeroineRight", false),
    picture("HYO", 3, 5520, 6960, 375, 375, "picHeroineHit", false),
    picture("HYO", 4, 5760, 5520, 375, 375, nullptr, false),
    picture("TEH", 0, 4320, 7080, 375, 375, "picEnemy0", false),
    picture("TEH", 1, 4680, 7080, 375, 375, "picEnemy1", false),
    picture("TEH", 2, 5040, 6960, 375, 375, "picEnemy2", false),
    picture("TEH", 3, 5400, 6960, 375, 375, "picEnemy3", false),
    {.kind = ControlKind::Timer, .name = "Timer1", .enabled = true, .interval = 1, .pacedByTickGate = true},
    {.kind = ControlKind::Timer, .name = "Timer2", .enabled = true, .interval = 0, .pacedByTickGate = true},

    {.kind = ControlKind::Frame, .name = "Waku", .left = 0, .top = 0, .width = 3255, .height = 1095, .tabIndex = 0,
     .caption = "あなた---Lv.1", .font = {kMsPGothic, 11.25f, true}, .backColor = Rgb{0, 192, 192}},
    {.kind = ControlKind::Button, .name = "Owa", .left = 2280, .top = 0, .width = 975, .height = 255,
     .container = "Waku", .tabIndex = 4, .caption = "終了"},
    {.kind = ControlKind::Button, .name = "Command1", .left = 2280, .top = 240, .width = 975, .height = 255,
     .container = "Waku", .tabIndex = 5, .caption = "戻らせる"},
    {.kind = ControlKind::Button, .name = "Command2", .left = 2280, .top = 480, .width = 975, .height = 255,
     .container = "Waku", .tabIndex = 9, .caption = "ヘルプ"},
    {.kind = ControlKind::Label, .name = "Label1", .left = 2280, .top = 720, .width = 510, .height = 180,
     .container = "Waku", .tabIndex = 8, .caption = "ランク", .font = {kMsPGothic, 9, true}, .transparent = true,
     .autoSize = true},
    {.kind = ControlKind::ProgressBar, .name = "LIFE", .left = 0, .top = 240, .width = 2295, .height = 135,
     .container = "Waku", .tabIndex = 1},
    {.kind = ControlKind::Label, .name = "HPH", .left = 0, .top = 360, .width = 255, .height = 195,
     .container = "Waku", .tabIndex = 2, .caption = "HP", .font = {kMsGothic, 9.75f, true}, .transparent = true,
     .autoSize = true},
    {.kind = ControlKind::ProgressBar, .name = "EXB", .left = 0, .top = 960, .width = 2295, .height = 135,
     .container = "Waku", .tabIndex = 3},
    {.kind = ControlKind::ProgressBar, .name = "HIT", .left = 0, .top = 1080, .width = 2295, .height = 135,
     .container = "Waku", .tabIndex = 7},
};

// The field controls from top to bottom; the panel's child windows lie above them all.
const Window::StackEntry kBattleStacking[] = {
    {"Image1"},
    {"tama", 13}, {"tama", 12}, {"tama", 11}, {"tama", 10}, {"tama", 9}, {"tama", 8}, {"tama", 7},
    {"ANT"},
    {"TEKI", 8}, {"TEKI", 4}, {"TEKI", 7}, {"TEKI", 6}, {"TEKI", 5},
    {"dam"},
    {"HYO", 4},
    {"TEKI", 3}, {"TEKI", 2}, {"TEKI", 1}, {"TEKI", 0},
    {"TEH", 3}, {"TEH", 2}, {"TEH", 1}, {"TEH", 0},
    {"tama", 6}, {"tama", 5}, {"tama", 4}, {"tama", 3}, {"tama", 2}, {"tama", 1}, {"tama", 0},
    {"HYO", 3}, {"HYO", 2}, {"HYO", 1}, {"HYO", 0},
};

}  // namespace

// The record and the exit windows are held by reference and must outlive this form.
Form1::Form1(Toolkit& toolkit, Module1& module1, Exits exits)
    : Window(toolkit, kBattleWindow, kBattleControls, kBattleStacking), module1_(module1), exits_(exits)
{
}

// Each name must match one in kBattleControls; an array is bound once under its shared name.
void Form1::bindControls(ControlBinder& b)
{
    b.bind(Image1, "Image1", &Form1::Image1_MouseDown, &Form1::Image1_MouseMove, &Form1::Image1_MouseUp);
    b.bind(ANT, "ANT");
    b.bind(TEKI, "TEKI");
    b.bind(tama, "tama");
    b.bind(dam, "dam");
    b.bind(HYO, "HYO");
    b.bind(TEH, "TEH");
    // Both timers start enabled, and their intervals choose the phase: 1 and 0 here, swapped by
    // switchToBossPhase.
    b.bind(Timer1, "Timer1", &Form1::Timer1_Timer);
    b.bind(Timer2, "Timer2", &Form1::Timer2_Timer);
    b.bind(Waku, "Waku");
    b.bind(Owa, "Owa", &Form1::Owa_Click);
    b.bind(Command1, "Command1", &Form1::Command1_Click);
    b.bind(Command2, "Command2", &Form1::Command2_Click);
    b.bind(Label1, "Label1");
    b.bind(LIFE, "LIFE");
    b.bind(HPH, "HPH");
    b.bind(EXB, "EXB");
    // HIT spans 1080 to 1215 inside a panel 1095 high, so it stays almost wholly cut off until
    // switchToBossPhase makes the panel 1215 high.
    b.bind(HIT, "HIT");
}

// Sets up a battle for the current rank.
void Form1::Form_Load()
{
    Module1& m = module1_;
    // The record outlives the window and newGame leaves this flag alone; a 1 left from an earlier
    // battle would make the first step shoot.
    m.firing = 0;
    // Set before the shot loop below, which runs up to it; it must stay under the 14 slots of
    // tama.
    shotMax = 13;
    // Delays this enemy: at rank 1 it falls about 83 twips a step, so it needs some 120 steps to
    // reach the top edge.
    TEKI(4)->setTop(-10000);
    toolkit().randomize();
    // Rank * 75 twips a step on each axis, so 225 at rank 3. Setting both again also drops any
    // direction left by a bounce in an earlier battle.
    bossDx = roundToInt32(m.rank / 2.0 * 150);
    bossDy = roundToInt32(m.rank / 2.0 * 150);
    // Only the real HP is filled; shownHp climbs after it one unit a step. The step raises shownHp
    // before testing it for the crash, so a start from 0 does not end the game.
    m.trueHp = m.maxHp;
    shotSpeed = 200;
    // Rank * 22.5: 45 enemies at rank 2, while an odd rank leaves a half to round.
    enemiesLeft = roundToInt32(m.rank / 2.0 * 45);
    // The floor term is 0 below rank 10: rank 9 gives 4500, rank 10 gives 1250 + 5000 = 6250. Each
    // hit takes the player's level from it.
    bossHp = roundToInt32(std::floor(m.rank / 10.0) * 1250 + mul32(m.rank, 500));
    HIT->setMax(bossHp);
    Label1->setCaption("ランク--" + std::to_string(m.rank));
    // The boss, index 8, keeps its design size. These sizes are also the hit areas, since
    // centreInside tests against the control's rectangle.
    for (std::int16_t i = 0; i <= 7; ++i) {
        TEKI(i)->setWidth(600);
        TEKI(i)->setHeight(550);
    }
    // Hits are tested at a shot's centre, now 35 right of and 62.5 below its corner.
    for (std::int16_t i = 0; i <= shotMax; ++i) {
        tama(i)->setWidth(70);
        tama(i)->setHeight(125);
    }
}

}  // namespace panyon
