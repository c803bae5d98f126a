// The battle step of the normal phase, on the headless backend with scripted random values.
#include <gtest/gtest.h>

#include <string>

#include "battle_fixture.h"

namespace panyon {
namespace {

using testing::BattleFixture;

using BattleStep = BattleFixture;

// The fixture has already opened the battle, so this step meets a shown HP of 0. Both counters at
// -1 afterwards show that they run down by one even when nothing has happened.
TEST_F(BattleStep, TheFirstStepOfAFreshBattleSetsTheBarsAndDoesNotCrash)
{
    ASSERT_EQ(m.shownHp, 0);
    clearField();
    step();
    EXPECT_TRUE(b.isOpen());
    EXPECT_EQ(m.shownHp, 1) << "the shown HP rises before the crash test";
    EXPECT_EQ(b.LIFE->max(), 30);
    EXPECT_EQ(b.LIFE->value(), 1);
    EXPECT_EQ(b.EXB->max(), 10);
    EXPECT_EQ(b.Waku->caption(), "あなた---Lv1") << "the design caption loses its point";
    EXPECT_EQ(b.HPH->caption(), "HP   1/30\r\nPoint0pts\r\nEX   0/10");
    EXPECT_EQ(b.tickCount, 1);
    EXPECT_EQ(b.idleTicks, -1);
    EXPECT_EQ(b.hurtTicks, -1);
    // 29 of these 40 steps take the shown HP from 1 to 30; the other 11 check that it stops at the
    // real HP.
    step(40);
    EXPECT_EQ(m.shownHp, 30) << "a unit a step up to the real HP";
}

// No step is run: the text is made from the record's fields as they stand. Negative numbers are
// not clamped, nothing is padded, and the lines are parted by a carriage return and a line feed.
TEST_F(BattleStep, HudTextByteForByte)
{
    m.shownHp = -3;
    m.maxHp = 41;
    m.totalPoint = -5;
    m.exp = 12;
    m.expNext = 15;
    EXPECT_EQ(b.hudText(), "HP   -3/41\r\nPoint-5pts\r\nEX   12/15");
    m.totalPoint = 1234567;
    EXPECT_EQ(b.hudText(), "HP   -3/41\r\nPoint1234567pts\r\nEX   12/15");
}

TEST_F(BattleStep, LevelUpWhenThePendingUnitFillsTheBar)
{
    clearField();
    step();
    m.exp = 9;
    m.expNext = 10;
    // The step moves this unit into exp, 9 + 1 = 10, which reaches expNext and sets off the
    // level-up in the same step.
    m.expPending = 1;
    const int beeps = game.backend.beeps();
    game.queue({0.5f});
    step();
    EXPECT_EQ(b.HPH->caption(), "HP   2/30\r\nPoint0pts\r\nEX   10/10") << "the HUD of the level-up step shows the full bar";
    EXPECT_EQ(b.EXB->value(), 10);
    EXPECT_EQ(m.expNext, 12);
    EXPECT_EQ(m.exp, 0);
    EXPECT_EQ(m.level, 2);
    EXPECT_EQ(m.totalPoint, 200);
    EXPECT_EQ(m.maxHp, 38) << "30 + 5 + 6 * 0.5";
    // The real HP jumps to the new maximum, but the shown HP keeps climbing by one: 2 in this
    // step, 3 in the next.
    EXPECT_EQ(m.trueHp, 38);
    EXPECT_EQ(game.backend.beeps(), beeps + 1);
    EXPECT_EQ(b.Waku->caption(), "あなた---Lv2");
    step();
    EXPECT_EQ(b.EXB->max(), 12);
    EXPECT_EQ(b.HPH->caption(), "HP   3/38\r\nPoint200pts\r\nEX   0/12");
}

TEST_F(BattleStep, MaximumHpGrowsByFiveToEleven)
{
    struct Case {
        float r;
        std::int32_t maxHp;
    };
    // 35 + 6r, rounded half to even: 36.5 gives 36, 39.5 gives 40. The sum is rounded once:
    // 6 * 0.416666657 is 2.49999994, which as a float would already be 2.5 (and give 38).
    const Case cases[] = {{0.0f, 35},  {0.25f, 36},       {0.0833333358f, 36},
                          {0.75f, 40}, {0.99999994f, 41}, {0.416666657f, 37}};
    // The level-up changes these fields, so they are set again for each case. With exp already
    // equal to expNext, no pending unit is needed.
    for (const Case& c : cases) {
        m.maxHp = 30;
        m.exp = 10;
        m.expNext = 10;
        m.expPending = 0;
        clearField();
        game.queue({c.r});
        step();
        EXPECT_EQ(m.maxHp, c.maxHp) << c.r;
    }
}

// The expected values follow 5 * rank + 20 * r2, with r1 added for the enemies from 4 up, rounded
// at the end. Rank 10 and enemy 5 with both draws at their largest give 50 + 20 + 1 = 71.
TEST_F(BattleStep, ContactDamageBounds)
{
    struct Case {
        std::int32_t rank;
        int enemy;
        float r1, r2;
        std::int32_t damage;
    };
    constexpr float kTop = 0.99999994f;  // the largest float below 1
    const Case cases[] = {
        {1, 0, 0, 0, 5},        {1, 0, kTop, kTop, 25},   {1, 3, kTop, kTop, 25},   {1, 4, kTop, kTop, 26},
        {1, 7, 0, 0, 5},        {4, 2, kTop, kTop, 40},   {4, 6, kTop, kTop, 41},   {10, 1, 0, 0, 50},
        {10, 5, kTop, kTop, 71},
        // 20 * 0.025 rounds to the float 0.5: half-even decides the sum's rounding.
        {1, 0, 0, 0.025f, 6},   {2, 0, 0, 0.025f, 10},    {2, 4, 0.5f, 0, 10},      {1, 4, 0.5f, 0, 6},
    };
    for (const Case& c : cases) {
        restartAtRank(c.rank);
        m.trueHp = m.maxHp = 200;
        m.shownHp = 200;
        clearField();
        // A ship still protected by an earlier hit would take no damage, so the counter is cleared
        // before the contact.
        b.hurtTicks = 0;
        putEnemyOnShip(c.enemy);
        game.queue({c.r1, c.r2});
        step();
        EXPECT_EQ(b.damage, c.damage) << "rank " << c.rank << " enemy " << c.enemy;
        EXPECT_EQ(m.trueHp, 200 - c.damage);
        EXPECT_EQ(b.dam->caption(), std::to_string(c.damage));
        EXPECT_EQ(b.hurtTicks, 50);
        // Both draws are used up even for enemies 0 to 3, where r1 makes no difference to the
        // result.
        EXPECT_EQ(game.toolkit.random().queued(), 0u);
    }
}

TEST_F(BattleStep, AHitShowsTheDamageAndBlinksFiftyTimes)
{
    clearField();
    // 31 steps are enough for the shown HP to reach 30, so the bar is at rest before the hit.
    step(31);
    ASSERT_EQ(m.shownHp, 30);
    const Picture hurt = b.HYO(3)->picture();
    const Picture blank = b.HYO(4)->picture();
    const std::int32_t blinkBefore = b.blink;
    putEnemyOnShip(0);
    game.queue({0, 0});
    step();
    ASSERT_EQ(b.hurtTicks, 50);
    EXPECT_EQ(b.dam->top(), b.ANT->top() - 90) << "the label starts on the ship and rises 90 at once";
    EXPECT_EQ(b.dam->left(), b.ANT->left());
    int blinks = 1;  // the step of the hit alternates too
    Picture last = b.ANT->picture();
    EXPECT_TRUE(last == hurt || last == blank);
    // Moved away so that the steps that follow show the blinking of a single hit.
    b.TEKI(0)->move(30000, -30000);
    for (int s = 0; s < 49; ++s) {
        step();
        if (b.ANT->picture() != last) ++blinks;
        last = b.ANT->picture();
        EXPECT_TRUE(last == hurt || last == blank);
    }
    EXPECT_EQ(blinks, 50);
    EXPECT_EQ(b.blink, blinkBefore) << "an even number of alternations";
    // hurtTicks has gone from 50 to 1 in the loop; this step brings it to 0 and ends the blinking.
    step();
    EXPECT_EQ(b.ANT->picture(), b.HYO(0)->picture()) << "then the idle picture, the pointer having rested";
}

TEST_F(BattleStep, AfterAHitTheShipIsSafeForFortyNineSteps)
{
    clearField();
    step(31);
    putEnemyOnShip(0);
    game.queue({0, 0});
    step();
    ASSERT_EQ(b.hurtTicks, 50);
    b.TEKI(0)->move(30000, -30000);
    const std::int32_t hpAfterHit = m.trueHp;
    for (int s = 1; s <= 49; ++s) {
        // Placed anew in each round, because the enemy falls on with every step and would leave
        // the ship.
        putEnemyOnShip(1);
        step();
        ASSERT_EQ(m.trueHp, hpAfterHit) << "no contact " << s << " steps after the hit";
    }
    putEnemyOnShip(1);
    game.queue({0, 0});
    step();
    // Two draws of 0 give the smallest damage at rank 1, which is 5.
    EXPECT_EQ(m.trueHp, hpAfterHit - 5) << "the 50th step after the hit can hit again";
}

// With the HP at hp, a contact that takes at least that much (rank 1: 5), then the enemy
// out of the way.
void takeAFatalHit(BattleFixture& f, std::int32_t hp)
{
    f.clearField();
    f.step(31);
    // Both HP values are set alike, so the drain that follows starts exactly at hp.
    f.m.trueHp = hp;
    f.m.shownHp = hp;
    f.putEnemyOnShip(0);
    f.game.queue({0, 0});
    f.step();
    f.b.TEKI(0)->move(30000, -30000);
}

TEST_F(BattleStep, TheCrashWaitsForTheShownHp)
{
    takeAFatalHit(*this, 5);
    ASSERT_EQ(m.trueHp, 0);
    // The hit leaves the shown HP at 5 and the real HP at 0. Four steps bring the shown value to 1
    // with the battle still open; the fifth brings it to 0 and crashes the ship.
    for (int s = 4; s >= 1; --s) {
        step();
        ASSERT_TRUE(b.isOpen());
        EXPECT_EQ(m.shownHp, s);
        EXPECT_EQ(m.trueHp, 0);
    }
    step();
    EXPECT_EQ(m.shownHp, 0);
    EXPECT_FALSE(game.program.form1.isOpen());
    EXPECT_EQ(game.toolkit.openWindows(), std::vector<Window*>{&game.program.form2});
}

// The shown HP goes 3, 2, 1 toward a real HP that has run out. The level-up lands in the step that
// reaches 1, the last one before a crash, and lifts the real HP to 35, so three more steps climb
// to 4.
TEST_F(BattleStep, ALevelUpDuringTheDrainTurnsItIntoAClimb)
{
    takeAFatalHit(*this, 3);
    step();
    ASSERT_EQ(m.shownHp, 2);
    m.exp = m.expNext - 1;
    m.expPending = 1;
    game.queue({0});
    step();
    EXPECT_EQ(m.shownHp, 1);
    EXPECT_EQ(m.trueHp, 35);
    step(3);
    EXPECT_TRUE(b.isOpen());
    EXPECT_EQ(m.shownHp, 4);
}

TEST_F(BattleStep, ContactAndShotTestsAreStrictOnEveryEdge)
{
    clearField();
    step(31);
    const float shipX = b.ANT->left() + b.ANT->width() / 2;  // 2767.5
    const float shipY = b.ANT->top() + b.ANT->height() / 2;  // 4507.5
    struct Case {
        const char* edge;
        float left;
        float topAfterFall;
        bool hits;
    };
    // The enemy is 600 wide and 550 high, and the ship counts as hit when its centre lies strictly
    // inside. A left of 2167.5 puts the right edge at 2767.5, exactly on the centre, and must
    // miss.
    const Case cases[] = {
        {"centre on the left edge", shipX, shipY - 200, false},
        {"just inside the left edge", std::nextafter(shipX, 0.0f), shipY - 200, true},
        {"centre on the right edge", shipX - 600, shipY - 200, false},
        {"centre on the top edge", shipX - 300, shipY, false},
        {"just inside the top edge", shipX - 300, std::nextafter(shipY, 0.0f), true},
        {"centre on the bottom edge", shipX - 300, shipY - 550, false},
    };
    for (const Case& c : cases) {
        // A hit in an earlier case would otherwise protect the ship and make this one look like a
        // miss.
        b.hurtTicks = 0;
        const std::int32_t hp = m.trueHp = 30;
        // The enemy falls before it is tested, so the wanted top is worked back by one fall, at
        // rank 1 about 83.33. The helper corrects for rounding, without which an edge case could
        // slip to the wrong side.
        b.TEKI(0)->move(c.left, topBeforeFall(c.topAfterFall));
        game.queue({0, 0});
        step();
        EXPECT_EQ(m.trueHp < hp, c.hits) << c.edge;
        while (game.toolkit.random().queued() > 0) game.toolkit.rnd();  // values a miss left undrawn
        b.TEKI(0)->move(30000, -30000);
    }
}

TEST_F(BattleStep, TheBottomTestIsNotStrictAndMeasuresAgainstTheOuterWidth)
{
    clearField();
    step(31);
    struct Case {
        float topAfterFall;
        bool reenters;
    };
    // A top of 5805 already re-enters, while the nearest float below it stays where it fell.
    const Case cases[] = {{5805, true}, {std::nextafter(5805.0f, 0.0f), false}, {6000, true}};
    for (const Case& c : cases) {
        b.TEKI(2)->move(100, topBeforeFall(c.topAfterFall));
        // A re-entry draws twice, first for the left and then for the top: 0.5 and 0.5 give 2987.5
        // and -450.
        if (c.reenters) game.queue({0.5f, 0.5f});
        step();
        if (c.reenters) {
            EXPECT_EQ(b.TEKI(2)->left(), 0.5f * (6525.0f - 550.0f)) << "re-enters across the outer height";
            EXPECT_EQ(b.TEKI(2)->top(), -(0.5f * 500.0f + 200.0f));
        } else {
            EXPECT_EQ(b.TEKI(2)->top(), c.topAfterFall);
        }
        EXPECT_EQ(game.toolkit.random().queued(), 0u) << c.topAfterFall;
        b.TEKI(2)->move(30000, -30000);
    }
}

// A place worked out from a draw is formed exactly and rounded to a float once, when it is
// stored; each r here is one where rounding the product to a float first would store the
// neighbouring float instead.
TEST_F(BattleStep, PlacesFromADrawAreRoundedOnceWhenStored)
{
    clearField();
    step(31);
    // The bottom re-entry, -(r * 500 + 200).
    b.TEKI(2)->move(100, topBeforeFall(6000));
    game.queue({0.5f, 0.268728435f});
    step();
    EXPECT_EQ(b.TEKI(2)->top(), -334.364227f);
    b.TEKI(2)->move(30000, -30000);

    // A small enemy shot down in the normal phase, -(r * 800 + 500).
    b.TEKI(0)->move(500, 1000 - fall());
    // Puts the middle of the shot on 800, 1275, which is the centre of a 600 by 550 enemy standing
    // at 500, 1000 after its fall.
    b.tama(3)->move(800 - 35, 1275 - 62.5);
    game.queue({0.5f, 0.618896902f});
    step();
    EXPECT_EQ(b.TEKI(0)->top(), -995.117493f);
    b.TEKI(0)->move(30000, -30000);

    // The switch to the boss phase, -(r * 400 + 500) for TEKI(0) .. TEKI(3).
    b.enemiesLeft = 0;
    // The switch takes five draws: the first four place TEKI(0) to TEKI(3), and the fifth chooses
    // the boss's picture.
    game.queue({0.852828145f, 0.5f, 0.5f, 0.5f, 0.5f});
    step();
    EXPECT_EQ(b.TEKI(0)->top(), -841.131287f);
    EXPECT_EQ(game.toolkit.random().queued(), 0u);
}

TEST_F(BattleStep, TwoKillsInOneStepAndASecondHitOnTheReenteredEnemy)
{
    clearField();
    step(31);
    b.enemiesLeft = 10;
    const std::int32_t points = m.totalPoint;
    // TEKI(0) and TEKI(1) side by side, a shot in the middle of each after their fall.
    b.TEKI(0)->move(500, 1000 - fall());
    b.TEKI(1)->move(1500, 1000 - fall());
    b.tama(3)->move(800 - 35, 1275 - 62.5);
    b.tama(7)->move(1800 - 35, 1275 - 62.5);
    // TEKI(0) re-enters at left 0.5 * 5975 = 2987.5, top -(0.5 * 800 + 500) = -900, where
    // tama(9) waits for it (a shot above the field still takes part in the test).
    b.tama(9)->move(3200 - 35, -600 - 62.5);
    // The draws go in pairs, left then top: TEKI(0) after its first hit, TEKI(0) again after
    // tama(9) hits it, then TEKI(1). The enemies are therefore dealt with one after another, each
    // against all its shots.
    game.queue({0.5f, 0.5f, 0.1f, 0.2f, 0.25f, 0.25f});
    step();
    // The second hit on TEKI(0) counts in full, so there are three kills: 10 - 3 enemies left, 3
    // units of experience and 3 * 2 points.
    EXPECT_EQ(b.enemiesLeft, 7);
    EXPECT_EQ(m.expPending, 3);
    EXPECT_EQ(m.totalPoint, points + 6);
    EXPECT_EQ(b.TEKI(0)->left(), 0.1f * 5975.0f) << "shot down twice: the second re-entry holds";
    EXPECT_EQ(b.TEKI(0)->top(), -(0.2f * 800.0f + 500.0f));
    EXPECT_EQ(b.TEKI(1)->left(), 0.25f * 5975.0f);
    EXPECT_EQ(b.TEKI(1)->top(), -(0.25f * 800.0f + 500.0f));
    for (int j : {3, 7, 9}) EXPECT_EQ(b.tama(j)->top(), -2000) << j;
    EXPECT_EQ(game.toolkit.random().queued(), 0u);
}

TEST_F(BattleStep, ShotsRiseAndParkAboveTheField)
{
    clearField();
    step(31);
    m.level = 3;
    b.tama(0)->setTop(1000);
    // At level 3 the rise is 200 + 4 * 3 = 212, so this shot would reach -402, just past the limit
    // of -400.
    b.tama(1)->setTop(-190);
    step();
    EXPECT_EQ(b.tama(0)->top(), 1000 - 212) << "rise: shotSpeed + 4 * level";
    EXPECT_EQ(b.tama(1)->top(), -2000) << "above -400: parked";
    EXPECT_EQ(b.tama(2)->top(), -2000) << "a parked shot stays parked";
}

TEST_F(BattleStep, EnemiesLeftBelowZeroStillSwitchesToTheBossPhase)
{
    clearField();
    step(31);
    // Two kills with one enemy left take the count from 1 to -1 without a step ending at 0, so a
    // switch that waited for exactly 0 would never come.
    b.enemiesLeft = 1;
    b.TEKI(0)->move(500, 1000 - fall());
    b.TEKI(1)->move(1500, 1000 - fall());
    b.tama(3)->move(800 - 35, 1275 - 62.5);
    b.tama(7)->move(1800 - 35, 1275 - 62.5);
    // Four draws place the two shot enemies, the next four place TEKI(0) to TEKI(3) again for the
    // boss phase, and 0.8 picks boss picture 2.
    game.queue({0.5f, 0.5f, 0.5f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.8f});
    step();
    EXPECT_EQ(b.enemiesLeft, -1);
    EXPECT_EQ(b.Timer1->interval(), 0);
    EXPECT_EQ(b.Timer2->interval(), 1);
    EXPECT_TRUE(b.Timer1->enabled() && b.Timer2->enabled()) << "the phases change only the intervals";
    EXPECT_EQ(b.TEKI(8)->top(), 800);
    EXPECT_EQ(b.TEKI(8)->left(), 1320);
    EXPECT_EQ(b.Waku->height(), 1215);
    const float rs[] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(b.TEKI(k)->top(), -(rs[k] * 400.0f + 500.0f)) << k;
    EXPECT_EQ(m.bossPic, 2);
    EXPECT_EQ(b.TEKI(8)->picture(), b.TEH(2)->picture());
}

TEST_F(BattleStep, BossPictureDraw)
{
    struct Case {
        float r;
        std::int32_t bossPic;
    };
    // Each quarter of the draw's range has one result, in the order 1, 0, 1, 2, so picture 1 comes
    // up half the time. The cases sit on both sides of every boundary.
    const Case cases[] = {{0.0f, 1},  {0.2499999f, 1}, {0.25f, 0},        {0.4999999f, 0},
                          {0.5f, 1},  {0.7499999f, 1}, {0.75f, 2},        {0.99999994f, 2}};
    for (const Case& c : cases) {
        // The previous round ended in the boss phase; reopening the battle brings back the normal
        // phase, where the switch can happen again.
        restartAtRank(1);
        clearField();
        b.enemiesLeft = 0;
        game.queue({0, 0, 0, 0, c.r});
        step();
        EXPECT_EQ(m.bossPic, c.bossPic) << c.r;
        EXPECT_EQ(b.TEKI(8)->picture(), b.TEH(c.bossPic)->picture()) << c.r;
    }
}

TEST_F(BattleStep, TheBossShowsNothingDuringTheNormalPhase)
{
    step(20);
    // The boss's control is visible all along and is unseen because it has no picture, so its
    // visible flag does not tell the phase.
    EXPECT_FALSE(b.TEKI(8)->picture());
    EXPECT_TRUE(b.TEKI(8)->visible());
    EXPECT_EQ(b.TEKI(8)->top(), 2520);
}

TEST_F(BattleStep, TheIdlePictureComesBackAfterThreeStillSteps)
{
    clearField();
    step(60);
    // The first move gives the pointer a known place, so that the second, 500 to the right, has a
    // direction.
    game.move(b, 1000, 3000);
    game.move(b, 1500, 3000);  // moving right: the right-leaning picture
    ASSERT_EQ(b.ANT->picture(), b.HYO(2)->picture());
    step(2);
    EXPECT_EQ(b.ANT->picture(), b.HYO(2)->picture());
    step();
    EXPECT_EQ(b.ANT->picture(), b.HYO(0)->picture());
}

TEST_F(BattleStep, TheDamageLabelRisesSlowsAndSinks)
{
    clearField();
    step(31);
    putEnemyOnShip(0);
    game.queue({0, 0});
    step();
    b.TEKI(0)->move(30000, -30000);
    const float start = b.ANT->top();
    float expected = start - 90;
    EXPECT_EQ(b.dam->top(), expected);
    // The rise falls by 10 a step, so the label climbs more slowly, stands still at 0 and then
    // sinks, by 40 in the last round.
    for (int rise = 80; rise >= -40; rise -= 10) {
        step();
        expected -= static_cast<float>(rise);
        EXPECT_EQ(b.dam->top(), expected) << rise;
    }
    // The next step still applies a rise of -50, reaching 6575, and resets it afterwards. The step
    // after that counts down from 0 to -10 and reaches 6585.
    b.dam->setTop(6525);
    step();
    EXPECT_EQ(b.damRise, 0) << "below the window the rise is reset";
    step();
    EXPECT_EQ(b.dam->top(), 6525 + 50 + 10) << "then it sinks 10 a step";
}

TEST_F(BattleStep, CountersThatRunDownForeverStopAtTheirLimit)
{
    clearField();
    // Each counter starts one short of its limit. The first of the three steps reaches the limit,
    // and the other two must leave the value there instead of overflowing.
    b.idleTicks = std::numeric_limits<std::int32_t>::min() + 1;
    b.hurtTicks = std::numeric_limits<std::int32_t>::min() + 1;
    b.tickCount = std::numeric_limits<std::int32_t>::max() - 1;
    step(3);
    EXPECT_TRUE(b.isOpen()) << "no overflow error";
    EXPECT_EQ(b.idleTicks, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(b.hurtTicks, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(b.tickCount, std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(game.backend.messageBoxes().empty());
}

}  // namespace
}  // namespace panyon
