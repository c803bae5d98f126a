// The fuzzer's checks of the rules: a real step passes them, and a step that a fault in the
// rules would leave behind (made here by changing the state after a real step) is named.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "battle_fixture.h"
#include "fuzz/rule_checks.h"

namespace panyon {
namespace {

using fuzz::BattleSnapshot;
using fuzz::checkBattleStep;
using fuzz::checkRecordOutsideBattle;
using fuzz::checkTickGate;
using fuzz::RecordNumbers;

// One way to break a step. setUp runs before the snapshot and breakRule after the real step, so
// the checker sees a true "before" and a falsified "after".
struct FaultCase {
    const char* fault;
    std::function<void(Form1&, Module1&)> setUp;       // before the step
    std::function<void(Form1&, Module1&)> breakRule;  // after it: what the fault leaves
    // May be just a part of the message, for rows whose remaining numbers are not fixed in the
    // table.
    const char* named;                                 // what the check says
};

TEST(RuleChecks, AStepLeftAsAFaultInTheRulesWouldLeaveItIsNamed)
{
    const auto nothing = [](Form1&, Module1&) {};
    // The expected numbers follow from one step. A shot at 3000 rises 204 to 2796, so a fault that
    // leaves it at 2800 is 4 short. An enemy at 1000 falls by 83.33 to 1083.33, and one twip more
    // gives 1084.33. Where a count is involved, the quiet field set up in the loop supplies the
    // base: 20 enemies left, score 0 and no pending experience.
    const FaultCase cases[] = {
        {"the last shot never moves", [](Form1& b, Module1&) { b.tama(13)->setTop(3000); },
         [](Form1& b, Module1&) { b.tama(13)->setTop(3000); }, "shot places: tama(13) went from (0, 3000) to (0, 3000), the rules give (0, 2796)"},
        {"a shot rises by shotSpeed alone", [](Form1& b, Module1&) { b.tama(5)->setTop(3000); },
         [](Form1& b, Module1&) { b.tama(5)->setTop(2800); }, "shot places: tama(5) went from (0, 3000) to (0, 2800), the rules give (0, 2796)"},
        {"a shot in flight is parked by nothing", [](Form1& b, Module1&) { b.tama(5)->setTop(3000); },
         [](Form1& b, Module1&) { b.tama(5)->setTop(-2000); }, "shot places: tama(5) went from (0, 3000) to (0, -2000), the rules give (0, 2796)"},
        {"the launched shot leaves off the ship's centre line",
         [](Form1& b, Module1& m) {
             // Makes the step launch tama(0) from the ship placed on the next line. The shot
             // appears at 3796, which is the ship's top of 4000 less one step's rise of 204.
             m.firing = 1;
             b.ANT->move(2000, 4000);
         },
         [](Form1& b, Module1&) { b.tama(0)->setLeft(b.tama(0)->left() + 1); }, "shot places: tama(0) went from (0, -2000) to (2248.5, 3796), the rules give (2247.5, 3796)"},
        {"an enemy falls a twip too far", [](Form1& b, Module1&) { b.TEKI(2)->move(1000, 1000); },
         [](Form1& b, Module1&) { b.TEKI(2)->setTop(b.TEKI(2)->top() + 1); },
         "enemy places: TEKI(2) went from (1000, 1000) to (1000, 1084.33337), the rules give (1000, 1083.33337)"},
        {"an enemy goes back up unshot", [](Form1& b, Module1&) { b.TEKI(3)->move(1000, 1000); },
         [](Form1& b, Module1&) { b.TEKI(3)->move(100, -300); },
         "enemy places: TEKI(3) went from (1000, 1000) to (100, -300), the rules give (1000, 1083.33337)"},
        {"an enemy stays at the bottom", [](Form1& b, Module1&) { b.TEKI(1)->move(1000, 5780); },
         [](Form1& b, Module1&) { b.TEKI(1)->move(1000, 5863.33333f); }, "enemy places: TEKI(1) went from (1000, 5780) to (1000, 5863.3335), the rules give ("},
        {"a point of score too many", nothing, [](Form1&, Module1& m) { ++m.totalPoint; }, "the score is 1, the rules give 0"},
        {"a kill without its reward", nothing, [](Form1& b, Module1&) { --b.enemiesLeft; },
         "kills: the count of enemies left is 19, the rules give 20"},
        {"experience moves two units",
         [](Form1&, Module1& m) { m.expPending = 5; },
         [](Form1&, Module1& m) {
             // Moves a second unit from pending to gained. The sum of both stays right, so only a
             // check of the pace, one unit a step, can notice it.
             ++m.exp;
             --m.expPending;
         },
         "the experience is 2, the rules give 1"},
        {"a level-up that does not come",
         [](Form1&, Module1& m) {
             // One point short of the 10 that the first level needs, with that point pending, so
             // the step itself raises the level to 2 and the fault takes it back to 1.
             m.exp = 9;
             m.expPending = 1;
         },
         [](Form1&, Module1& m) { --m.level; }, "the level is 1, the rules give 2"},
        {"the shown HP moves two",
         [](Form1&, Module1& m) {
             // Far enough apart that the shown value is still climbing: the step takes it from 10
             // to 11 and the fault to 12.
             m.shownHp = 10;
             m.trueHp = 30;
         },
         [](Form1&, Module1& m) { ++m.shownHp; }, "the shown HP is 12, the rules give 11"},
        {"HP lost without a contact", nothing, [](Form1&, Module1& m) { --m.trueHp; }, "the real HP is 29, the rules give 30"},
        {"a step counted twice", nothing, [](Form1& b, Module1&) { ++b.tickCount; }, "the step count is"},
        // Within the bounds a contact may take, but not what its draws give.
        {"a contact takes one HP too many",
         [](Form1& b, Module1&) {
             // The ship's centre, from which the enemy is placed. The last term of its top, 100 /
             // 3 + 50, is the 83.33 it falls in a step, so it ends up 275 above the centre and
             // touches the ship during the step.
             const float x = b.ANT->left() + b.ANT->width() / 2;
             const float y = b.ANT->top() + b.ANT->height() / 2;
             b.TEKI(5)->move(x - 300, static_cast<double>(y) - 275 - (100 / 3.0 + 50));
         },
         [](Form1&, Module1& m) { --m.trueHp; }, "real HP: the real HP is"},
        // Within the 5 to 11 a level-up may add, but not what its draw gives.
        {"a level-up's maximum HP off its draw",
         [](Form1&, Module1& m) {
             m.exp = 9;
             m.expPending = 1;
         },
         [](Form1&, Module1& m) { ++m.maxHp; }, "experience: the maximum HP is"},
        {"the HUD a step behind", nothing, [](Form1& b, Module1&) { b.HPH->setCaption("HP"); }, "HUD and bars: the HUD says"},
    };
    for (const FaultCase& c : cases) {
        // A new game for each row, so that what one fault leaves behind cannot reach the next.
        testing::HeadlessGame game;
        game.startBattle();
        Form1& b = game.program.form1;
        Module1& m = game.m;
        game.steps(3);
        // A quiet field: nothing falls onto the ship, no shot is in flight.
        for (int i = 0; i <= 7; ++i) b.TEKI(i)->move(30000, -30000);
        // Matches the place where the table expects an unlaunched shot to wait: tama(0) is
        // reported as starting from (0, -2000).
        for (int j = 0; j <= 13; ++j) b.tama(j)->setTop(-2000);
        b.hurtTicks = -5;
        // The kills row relies on this number: its fault lowers the count to 19 and the message
        // must say that the rules give 20.
        b.enemiesLeft = 20;
        m.expPending = 0;
        m.totalPoint = 0;
        // Comes after the quiet field, since some rows overwrite what was just set, such as
        // expPending or the place of one shot or enemy.
        c.setUp(b, m);
        // Taken after setUp, so that the row's own changes belong to the starting state and are
        // not taken for part of the step.
        const BattleSnapshot before = fuzz::snapshotBattle(game.program);
        game.steps(1);
        // A step that closed the battle would leave nothing meaningful to compare.
        ASSERT_TRUE(b.isOpen()) << c.fault;
        // The untouched step has to pass first; otherwise a complaint below could come from the
        // set-up instead of the planted fault.
        ASSERT_EQ(checkBattleStep(before, game.program), "") << c.fault << ": the step itself";
        c.breakRule(b, m);
        // Uses the same snapshot as the passing check, so breakRule is the sole difference between
        // the two results.
        const std::string problem = checkBattleStep(before, game.program);
        EXPECT_NE(problem.find(c.named), std::string::npos) << c.fault << ": " << problem;
    }
}

// Two shots hit the boss in one step: a third level taken off still leaves a fall by a
// multiple of the level, but not the two hits the step's shots make.
TEST(RuleChecks, EachHitOnTheBossCountsOnce)
{
    testing::HeadlessGame game;
    game.startBattle();
    Form1& b = game.program.form1;
    game.steps(1);
    for (int i = 0; i <= 7; ++i) b.TEKI(i)->move(30000, -30000);
    for (int j = 0; j <= 13; ++j) b.tama(j)->setTop(-2000);
    // With no enemies left, the next step is the one that must bring on the boss.
    b.enemiesLeft = 0;
    game.steps(1);
    // Stops the test if that step did not change the timer, because the shots below are aimed at
    // TEKI(8) on the footing that the boss fight has begun.
    ASSERT_EQ(b.Timer2->interval(), 1);
    for (int i = 0; i <= 7; ++i) b.TEKI(i)->move(30000, -30000);
    // A hit takes off as much as the level, so at level 3 one hit costs 3 and two cost 6. Level 1
    // would make any loss a multiple of the level and prove less.
    game.m.level = 3;
    // Adds the boss's movement for the coming step, so that the aim is at where it will be and not
    // at where it stands now.
    const float x = b.TEKI(8)->left() + static_cast<float>(b.bossDx) + 667.5f;
    const float y = b.TEKI(8)->top() + static_cast<float>(b.bossDy) + 667.5f;
    b.tama(2)->move(x - 35, y - 62.5);
    // Put on the same spot as tama(2), so that both hits fall into a single step.
    b.tama(7)->move(x - 35, y - 62.5);
    const std::int32_t bossHp = b.bossHp;
    const BattleSnapshot before = fuzz::snapshotBattle(game.program);
    game.steps(1);
    ASSERT_EQ(b.bossHp, bossHp - 6);
    ASSERT_EQ(checkBattleStep(before, game.program), "");
    b.bossHp -= 3;
    // The full message is compared here, built from the HP before the step: three hits' worth (9)
    // was lost where the rules allow two (6).
    EXPECT_EQ(checkBattleStep(before, game.program),
              "boss HP: the boss HP is " + std::to_string(bossHp - 9) + ", the rules give " + std::to_string(bossHp - 6));
}

// The panel after a press or a resume: a real one passes, one moved a step off is named by
// the rule it broke.
TEST(RuleChecks, ThePanelsPlaceAfterEachPressAndResumeIsTheCellRules)
{
    struct Case {
        const char* what;
        // A function and not a ready Input, because a click needs the button of the form that the
        // loop has just created.
        std::function<Input(Form1&)> input;  // delivered to the paused battle (or running, the first)
        bool pausedFirst;
        const char* named;
    };
    // In each row the planted fault is a shift of 150 to the right after a correct input: 1200
    // becomes 1350, -1350 becomes -1200, and the resumed panel stands at 150 instead of 0. A left
    // press must not move the panel at all, so there the message reports the move itself.
    const Case cases[] = {
        {"a right press on the field", [](Form1&) { return Input::press(kRightButton, 4500, 2000); }, false,
         "pause by the field: the panel went from (0, 0) to (1350, 4050) toward the ship at (2767.5, 4507.5), the "
         "rules give (1200, 4050)"},
        {"a right press on the window", [](Form1&) { return Input::press(kRightButton, 100, 100); }, true,
         "pause by the window: the panel went from (1200, 4050) to (-1200, -300) toward the pointer at (100, 100), "
         "the rules give (-1350, -300)"},
        {"a left press on the window", [](Form1&) { return Input::press(kLeftButton, 100, 100); }, true,
         "still panel: an input of kind 0 (button 1) moved the panel from (1200, 4050) to (1350, 4050)"},
        {"the resume button", [](Form1& b) { return Input::click(*b.Command1); }, true,
         "resume: a resume left the panel at (150, 0)"},
    };
    for (const Case& c : cases) {
        testing::HeadlessGame game;
        game.startBattle();
        Form1& b = game.program.form1;
        game.steps(1);
        // This press pauses the battle and brings the panel to (1200, 4050), the starting place
        // that the later messages quote.
        if (c.pausedFirst) game.press(b, kRightButton, 4500, 2000);
        // Taken after the optional pause, so that only the input under test lies between the
        // snapshot and the check.
        const fuzz::PanelSnapshot before = fuzz::snapshotPanel(b);
        game.toolkit.input(b, c.input(b));
        ASSERT_EQ(fuzz::checkPanelAfterInput(before, c.input(b), b), "") << c.what;
        b.Waku->setLeft(b.Waku->left() + 150);
        const std::string problem = fuzz::checkPanelAfterInput(before, c.input(b), b);
        // With position 0, rfind looks for a match at the very start, so the message must begin
        // with the expected text but may go on after it.
        EXPECT_EQ(problem.rfind(c.named, 0), 0u) << c.what << ": " << problem;
    }
}

TEST(RuleChecks, TheTickGateOpensAt51MillisecondsOnTheWrappingClock)
{
    struct Case {
        std::int32_t lastTick;
        std::uint32_t clock;
        bool stepped;
        const char* named;  // "" when the event kept to the gate
    };
    constexpr std::int32_t kBeforeWrap = -20;  // 20 ms before the 32-bit clock wraps
    // Elapsed time is the difference modulo 2^32. From -20 to 30 is 50 ms, which keeps the gate
    // shut, and to 31 is 51 ms, which opens it. In the last row the clock passes the largest
    // signed value, from 10 below it to 41 above it, which is again 51 ms.
    const Case cases[] = {
        {1000, 1050, false, ""},
        {1000, 1051, true, ""},
        {1000, 1050, true, "a step ran 50 ms after the last one, before the gate opens at 51 ms"},
        {1000, 1051, false, "no step ran although 51 ms had passed"},
        {1000, 1001, true, "a step ran 1 ms after"},
        {kBeforeWrap, 30, false, ""},  // 50 ms across the wrap
        {kBeforeWrap, 31, true, ""},
        {kBeforeWrap, 30, true, "a step ran 50 ms after"},
        {std::numeric_limits<std::int32_t>::max() - 10, 0x80000000u + 40, true, ""},  // over the signed limit
    };
    for (const Case& c : cases) {
        // Stands for the tick stored after the event: a step stores the clock, negative once it is
        // above the signed limit, and no step leaves the old value. The checker can tell from this
        // alone whether a step ran.
        const std::int32_t after = c.stepped ? static_cast<std::int32_t>(c.clock) : c.lastTick;
        const std::string problem = checkTickGate(c.lastTick, c.clock, after);
        if (*c.named == '\0') {
            EXPECT_EQ(problem, "") << c.lastTick << " " << c.clock;
        } else {
            EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
        }
    }
}

TEST(RuleChecks, TheRecordChangesOutsideTheStepsOnlyAtANewGameAndAtTheStageClearsHandOver)
{
    // Differs from a new game in every field that one resets, so a reset that was left out would
    // show up as a wrong number.
    const RecordNumbers playing{.shownHp = 20, .trueHp = 25, .maxHp = 41, .exp = 3, .expNext = 12, .level = 3,
                                .expPending = 4, .rank = 2, .totalPoint = 910, .firing = 1};
    // The score of 910 and the firing flag are kept from the old record, and the check must accept
    // that as a new game.
    RecordNumbers fresh = playing;
    fresh.shownHp = 0;
    fresh.trueHp = 30;
    fresh.maxHp = 30;
    fresh.exp = 0;
    fresh.expNext = 10;
    fresh.level = 1;
    fresh.expPending = 0;
    fresh.rank = 1;
    // The third argument says that a new game was started and the fourth that the stage clear
    // handed over.
    EXPECT_EQ(checkRecordOutsideBattle(playing, fresh, true, false), "");
    RecordNumbers healed = playing;  // a new battle window heals, a release stops firing
    healed.trueHp = healed.maxHp;
    healed.firing = 0;
    EXPECT_EQ(checkRecordOutsideBattle(playing, healed, false, false), "");
    RecordNumbers nextRank = playing;
    ++nextRank.rank;
    EXPECT_EQ(checkRecordOutsideBattle(playing, nextRank, false, true), "");

    // The same pair of records as in the check before, now without the hand-over flag: the flag
    // alone makes the higher rank allowed.
    EXPECT_NE(checkRecordOutsideBattle(playing, nextRank, false, false).find("the rank went from 2 to 3 outside"),
              std::string::npos);
    // The hand-over permits a new rank and nothing for the score, so the flag is set here to show
    // that it does not excuse the two points.
    RecordNumbers scored = playing;
    scored.totalPoint += 2;
    EXPECT_NE(checkRecordOutsideBattle(playing, scored, false, true).find("the score went from 910 to 912"),
              std::string::npos);
    // Correct except for the level, which shows that a new game is held to its starting values and
    // is not simply let through.
    RecordNumbers keptLevel = fresh;
    keptLevel.level = 3;
    EXPECT_NE(checkRecordOutsideBattle(playing, keptLevel, true, false).find("the level of a new game is 3"),
              std::string::npos);
}

}  // namespace
}  // namespace panyon
