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

struct FaultCase {
    const char* fault;
    std::function<void(Form1&, Module1&)> setUp;       // before the step
    std::function<void(Form1&, Module1&)> breakRule;  // after it: what the fault leaves
    const char* named;                                 // what the check says
};

TEST(RuleChecks, AStepLeftAsAFaultInTheRulesWouldLeaveItIsNamed)
{
    const auto nothing = [](Form1&, Module1&) {};
    const FaultCase cases[] = {
        {"the last shot never moves", [](Form1& b, Module1&) { b.tama(13)->setTop(3000); },
         [](Form1& b, Module1&) { b.tama(13)->setTop(3000); }, "tama(13) went from top 3000 to 3000, not to 2796"},
        {"a shot rises by shotSpeed alone", [](Form1& b, Module1&) { b.tama(5)->setTop(3000); },
         [](Form1& b, Module1&) { b.tama(5)->setTop(2800); }, "tama(5) went from top 3000 to 2800, not to 2796"},
        {"a shot in flight is parked by nothing", [](Form1& b, Module1&) { b.tama(5)->setTop(3000); },
         [](Form1& b, Module1&) { b.tama(5)->setTop(-2000); }, "1 shots were parked short of -400 but 0 hits"},
        {"the launched shot leaves off the ship's centre line",
         [](Form1& b, Module1& m) {
             m.firing = 1;
             b.ANT->move(2000, 4000);
         },
         [](Form1& b, Module1&) { b.tama(0)->setLeft(b.tama(0)->left() + 1); }, "tama(0) is at left 2248.5, not 2247.5"},
        {"an enemy falls a twip too far", [](Form1& b, Module1&) { b.TEKI(2)->move(1000, 1000); },
         [](Form1& b, Module1&) { b.TEKI(2)->setTop(b.TEKI(2)->top() + 1); },
         "TEKI(2) went from (1000, 1000) to (1000, 1084.33337), not to (1000, 1083.33337)"},
        {"an enemy goes back up unshot", [](Form1& b, Module1&) { b.TEKI(3)->move(1000, 1000); },
         [](Form1& b, Module1&) { b.TEKI(3)->move(100, -300); },
         "1 enemies re-entered above the window without reaching the bottom but only 0 were counted"},
        {"an enemy stays at the bottom", [](Form1& b, Module1&) { b.TEKI(1)->move(1000, 5780); },
         [](Form1& b, Module1&) { b.TEKI(1)->move(1000, 5863.33333f); }, "nor back above the window from the bottom"},
        {"a point of score too many", nothing, [](Form1&, Module1& m) { ++m.totalPoint; }, "the score is 1, the rules give 0"},
        {"a kill without its reward", nothing, [](Form1& b, Module1&) { --b.enemiesLeft; },
         "the pending experience is 0, the rules give 1"},
        {"experience moves two units",
         [](Form1&, Module1& m) { m.expPending = 5; },
         [](Form1&, Module1& m) {
             ++m.exp;
             --m.expPending;
         },
         "the experience is 2, the rules give 1"},
        {"a level-up that does not come",
         [](Form1&, Module1& m) {
             m.exp = 9;
             m.expPending = 1;
         },
         [](Form1&, Module1& m) { --m.level; }, "the level is 1, the rules give 2"},
        {"the shown HP moves two",
         [](Form1&, Module1& m) {
             m.shownHp = 10;
             m.trueHp = 30;
         },
         [](Form1&, Module1& m) { ++m.shownHp; }, "the shown HP is 12, the rules give 11"},
        {"HP lost without a contact", nothing, [](Form1&, Module1& m) { --m.trueHp; }, "the real HP is 29, the rules give 30"},
        {"a step counted twice", nothing, [](Form1& b, Module1&) { ++b.tickCount; }, "the step count is"},
    };
    for (const FaultCase& c : cases) {
        testing::HeadlessGame game;
        game.startBattle();
        Form1& b = game.program.form1;
        Module1& m = game.m;
        game.steps(3);
        // A quiet field: nothing falls onto the ship, no shot is in flight.
        for (int i = 0; i <= 7; ++i) b.TEKI(i)->move(30000, -30000);
        for (int j = 0; j <= 13; ++j) b.tama(j)->setTop(-2000);
        b.hurtTicks = -5;
        b.enemiesLeft = 20;
        m.expPending = 0;
        m.totalPoint = 0;
        c.setUp(b, m);
        const BattleSnapshot before = fuzz::snapshotBattle(b, m);
        game.steps(1);
        ASSERT_TRUE(b.isOpen()) << c.fault;
        ASSERT_EQ(checkBattleStep(before, game.program), "") << c.fault << ": the step itself";
        c.breakRule(b, m);
        const std::string problem = checkBattleStep(before, game.program);
        EXPECT_NE(problem.find(c.named), std::string::npos) << c.fault << ": " << problem;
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
    const RecordNumbers playing{.shownHp = 20, .trueHp = 25, .maxHp = 41, .exp = 3, .expNext = 12, .level = 3,
                                .expPending = 4, .rank = 2, .totalPoint = 910, .firing = 1};
    RecordNumbers fresh = playing;
    fresh.shownHp = 0;
    fresh.trueHp = 30;
    fresh.maxHp = 30;
    fresh.exp = 0;
    fresh.expNext = 10;
    fresh.level = 1;
    fresh.expPending = 0;
    fresh.rank = 1;
    EXPECT_EQ(checkRecordOutsideBattle(playing, fresh, true, false), "");
    RecordNumbers healed = playing;  // a new battle window heals, a release stops firing
    healed.trueHp = healed.maxHp;
    healed.firing = 0;
    EXPECT_EQ(checkRecordOutsideBattle(playing, healed, false, false), "");
    RecordNumbers nextRank = playing;
    ++nextRank.rank;
    EXPECT_EQ(checkRecordOutsideBattle(playing, nextRank, false, true), "");

    EXPECT_NE(checkRecordOutsideBattle(playing, nextRank, false, false).find("the rank went from 2 to 3 outside"),
              std::string::npos);
    RecordNumbers scored = playing;
    scored.totalPoint += 2;
    EXPECT_NE(checkRecordOutsideBattle(playing, scored, false, true).find("the score went from 910 to 912"),
              std::string::npos);
    RecordNumbers keptLevel = fresh;
    keptLevel.level = 3;
    EXPECT_NE(checkRecordOutsideBattle(playing, keptLevel, true, false).find("the level of a new game is 3"),
              std::string::npos);
}

}  // namespace
}  // namespace panyon
