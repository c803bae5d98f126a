// The boss-phase step and the stage clear that ends it.
#include <gtest/gtest.h>

#include "battle_fixture.h"

namespace panyon {
namespace {

using testing::BattleFixture;

// Forces the battle into its boss phase, then checks movement, bounces, damage, rewards and the
// hand-over to the next window one step at a time. Random draws are queued just before the step
// that uses them, so each outcome is fixed. Within a step the boss moves before contacts are
// tested, so shots and ship are placed where the boss will be, not where it is. A rank restart has
// to come before entering the phase, and aiming after the boss's position and speed are final.
// StageClear adds a one-shot victory and follows the clear window to the next battle or the
// ending.
struct BossPhase : BattleFixture {
    // Switches to the boss phase with the boss looking like enemy 0.
    void enterBossPhase()
    {
        clearField();
        step();
        // With no enemies left, the next step makes the switch. The fifth queued number picks the
        // boss picture, and 0.3 selects picture 0.
        b.enemiesLeft = 0;
        game.queue({0, 0, 0, 0, 0.3f});
        step();
        // A fatal failure in a helper returns from the helper only; the calling test carries on.
        ASSERT_EQ(b.Timer2->interval(), 1);
        clearField();
    }
    // A shot whose centre lies in the middle of the boss after its next move.
    void aimShotAtBoss(int j)
    {
        // 667.5 is half of the boss's 1335. At rank 1 from (1320, 800) the target is (2062.5,
        // 1542.5), and taking off half a shot, 35 and 62.5, puts the shot at (2027.5, 1480).
        const float x = b.TEKI(8)->left() + static_cast<float>(b.bossDx) + 667.5f;
        const float y = b.TEKI(8)->top() + static_cast<float>(b.bossDy) + 667.5f;
        b.tama(j)->move(x - 35, y - 62.5);
    }
};

TEST_F(BossPhase, TheBossFirstMovesRightAndDownBySeventyFiveTimesTheRank)
{
    for (std::int32_t rank : {1, 4, 10}) {
        restartAtRank(rank);
        enterBossPhase();
        ASSERT_EQ(b.TEKI(8)->left(), 1320);
        // The design top is 2520, so entering the phase has lifted the boss to 800 while its left
        // edge stays at 1320.
        ASSERT_EQ(b.TEKI(8)->top(), 800);
        step();
        EXPECT_EQ(b.TEKI(8)->left(), 1320 + 75 * rank) << rank;
        EXPECT_EQ(b.TEKI(8)->top(), 800 + 75 * rank) << rank;
        EXPECT_EQ(b.TEKI(8)->picture(), b.TEH(0)->picture());
    }
}

TEST_F(BossPhase, SmallEnemiesFallHalfAsFastAndShowTheBossHp)
{
    enterBossPhase();
    b.TEKI(5)->move(100, 1000);
    b.bossHp = 321;
    step();
    // The expected top is about 1066.67, worked out in double and rounded once to single
    // precision.
    EXPECT_EQ(b.TEKI(5)->top(), toSingle(1000 + 50.0 / 3 + 50));
    EXPECT_EQ(b.HIT->value(), 321) << "HIT shows the HP at the start of the step";
}

TEST_F(BossPhase, TheBossBouncesOnStrictTestsAgainstTheOuterSize)
{
    enterBossPhase();
    struct Case {
        const char* edge;
        float left, top;
        std::int32_t dx, dy;
        std::int32_t dxAfter, dyAfter;
    };
    // Outer width 5805 and height 6525; the boss is 1335 square.
    const Case cases[] = {
        {"left edge passed", 50, 2000, -75, 75, 75, 75},
        {"left edge reached exactly", 75, 2000, -75, 75, -75, 75},
        {"right edge passed", 4400, 2000, 75, 75, -75, 75},
        {"right edge reached exactly", 4395, 2000, 75, 75, 75, 75},
        {"top edge passed", 2000, 50, 75, -75, 75, 75},
        {"bottom edge passed", 2000, 5150, 75, 75, 75, -75},
        {"bottom edge reached exactly", 2000, 5115, 75, 75, 75, 75},
    };
    // The boss moves first and is tested afterwards. From left 50 it reaches -25 and turns; from
    // 75 it reaches exactly 0 and does not. On the right, 4400 + 75 + 1335 = 5810 exceeds 5805,
    // while 4395 lands on 5805 exactly. At the bottom, 5150 gives 6560 against 6525, and 5115
    // gives exactly 6525.
    for (const Case& c : cases) {
        b.TEKI(8)->move(c.left, c.top);
        b.bossDx = c.dx;
        b.bossDy = c.dy;
        b.hurtTicks = 100;  // keep contacts out of it
        step();
        EXPECT_EQ(b.bossDx, c.dxAfter) << c.edge;
        EXPECT_EQ(b.bossDy, c.dyAfter) << c.edge;
        EXPECT_EQ(b.TEKI(8)->left(), c.left + static_cast<float>(c.dx)) << "a bounce never moves the boss back";
    }
}

TEST_F(BossPhase, TheBossTakesTheBottomTestThenSwingsAcrossTheTopEdge)
{
    restartAtRank(10);
    enterBossPhase();
    b.hurtTicks = 1000;
    b.TEKI(8)->move(2000, 5100);
    b.bossDy = 750;
    game.queue({0.5f, 0.5f});
    step();
    // 5850 passes the bottom bounce (dy turns -750) and the bottom test (5850 >= 5805).
    EXPECT_EQ(b.bossDy, -750);
    // The new left edge is scaled by the outer height, not the width: 0.5 * 5190 = 2595. The top
    // comes from the second draw, -(0.5 * 500 + 200) = -450.
    EXPECT_EQ(b.TEKI(8)->left(), 0.5f * (6525.0f - 1335.0f));
    EXPECT_EQ(b.TEKI(8)->top(), -450);
    // Both positions are above the top edge, so dy flips after every move: -450 - 750 = -1200
    // turns it to 750, which leads back to -450 and turns it again. The boss stays in this swing
    // for all four steps.
    for (const float expected : {-1200.0f, -450.0f, -1200.0f, -450.0f}) {
        step();
        EXPECT_EQ(b.TEKI(8)->top(), expected);
    }
}

TEST_F(BossPhase, ShotsTakeLevelFromTheBossFlooredAtZeroAndTheClearFollowsInTheSameStep)
{
    enterBossPhase();
    m.level = 3;
    // With nothing pending, no unit moves into exp during the step, so the sum below is the bonus
    // alone.
    m.expPending = 0;
    b.bossHp = 2;
    aimShotAtBoss(4);
    const std::int32_t pending = m.expPending;
    const std::int32_t points = m.totalPoint;
    step();
    EXPECT_EQ(b.bossHp, 0) << "not -1";
    EXPECT_FALSE(b.isOpen());
    EXPECT_TRUE(game.program.form4.isOpen());
    EXPECT_EQ(m.expPending, pending + 15 + 40);
    EXPECT_EQ(m.totalPoint, points + 300);
}

TEST_F(BossPhase, ThreeShotsInOneStepTakeThreeTimesTheLevelAndAwardNothing)
{
    enterBossPhase();
    m.level = 7;
    b.bossHp = 400;
    for (int j : {2, 6, 11}) aimShotAtBoss(j);
    const std::int32_t points = m.totalPoint;
    step();
    // Three hits at level 7 take 21 from 400. The shots that hit are parked at top -2000.
    EXPECT_EQ(b.bossHp, 379);
    EXPECT_EQ(m.totalPoint, points);
    for (int j : {2, 6, 11}) EXPECT_EQ(b.tama(j)->top(), -2000) << j;
    EXPECT_TRUE(b.isOpen());
}

TEST_F(BossPhase, ACrashInTheStepOfTheClearWinsAndNoBonusIsGiven)
{
    enterBossPhase();
    b.bossHp = 1;
    aimShotAtBoss(0);
    m.shownHp = 1;
    m.trueHp = 0;
    m.expPending = 0;
    const std::int32_t pending = m.expPending;
    step();
    EXPECT_EQ(b.bossHp, 0);
    EXPECT_TRUE(game.program.form2.isOpen());
    EXPECT_FALSE(game.program.form4.isOpen());
    EXPECT_EQ(m.expPending, pending);
    // The score cannot show that the bonus was withheld, since it is zeroed anyway; the unchanged
    // expPending above is what proves it.
    EXPECT_EQ(m.totalPoint, 0) << "the game-over window zeroes the score";
}

TEST_F(BossPhase, BossContactDamageBounds)
{
    struct Case {
        std::int32_t rank;
        float r1, r2;
        std::int32_t damage;
    };
    // The rows fit 2 * r1 + 20 * r2 + 5 * rank, rounded to a whole number. Rank 1 thus ranges from
    // 5 to 27, and rank 6 peaks at 2 + 20 + 30 = 52.
    const Case cases[] = {{1, 0, 0, 5}, {1, 0.99999994f, 0.99999994f, 27}, {6, 0.99999994f, 0.99999994f, 52},
                          {10, 0.75f, 0, 52} /* 1.5 + 50 = 51.5, to even */};
    for (const Case& c : cases) {
        restartAtRank(c.rank);
        enterBossPhase();
        // HP of 300 is far above the largest hit of 52, so no row ends the battle.
        m.trueHp = m.maxHp = m.shownHp = 300;
        // A restart keeps hurtTicks, so without this a contact in one row could shield the ship in
        // the next.
        b.hurtTicks = 0;
        // The ship's centre in the middle of the boss after its move.
        const float x = b.TEKI(8)->left() + static_cast<float>(b.bossDx) + 667.5f;
        const float y = b.TEKI(8)->top() + static_cast<float>(b.bossDy) + 667.5f;
        b.ANT->move(x - 247.5, y - 307.5);
        game.queue({c.r1, c.r2});
        step();
        EXPECT_EQ(b.damage, c.damage) << c.rank;
    }
}

TEST_F(BossPhase, SmallKillsStillRewardAndReenterLower)
{
    enterBossPhase();
    b.enemiesLeft = 0;
    // Starting higher by one step's fall brings the enemy to top 1000. Its centre is then (800,
    // 1275), where the shot is centred.
    b.TEKI(6)->move(500, 1000 - fall(50));
    b.tama(1)->move(800 - 35, 1275 - 62.5);
    game.queue({0.5f, 0.268728435f});
    const std::int32_t points = m.totalPoint;
    step();
    EXPECT_EQ(b.enemiesLeft, -1);
    EXPECT_EQ(m.totalPoint, points + 2);
    // 5975 is the outer height 6525 less the enemy's height of 550.
    EXPECT_EQ(b.TEKI(6)->left(), 0.5f * 5975.0f);
    // -(r * 500 + 200) rounded once when stored (a float product first gives -334.364197).
    EXPECT_EQ(b.TEKI(6)->top(), -334.364227f);
    EXPECT_EQ(b.Timer2->interval(), 1) << "no second switch";
}

TEST_F(BossPhase, TheBossBonusAtTheFirstAndTheLastRank)
{
    struct Case {
        std::int32_t rank, exp, points;
    };
    // The bonus is 15 * rank + 40 experience and 300 * rank points. Rank 10 therefore ends with 4
    // - 1 + 190 = 193 pending.
    for (const Case& c : {Case{1, 55, 300}, Case{10, 190, 3000}}) {
        restartAtRank(c.rank);
        enterBossPhase();
        m.expPending = 4;
        m.totalPoint = 1000;
        b.bossHp = 1;
        aimShotAtBoss(0);
        step();
        ASSERT_TRUE(game.program.form4.isOpen());
        EXPECT_EQ(m.expPending, 4 - 1 + c.exp) << "one unit moved into exp earlier in the step; rank " << c.rank;
        EXPECT_EQ(m.totalPoint, 1000 + c.points) << c.rank;
    }
}

struct StageClear : BossPhase {
    Form4& clear = game.program.form4;
    // Repeats the steps of enterBossPhase because that helper fixes the picture draw at 0.3. One
    // HP is left so that a single centred shot ends the stage.
    void clearTheStage(std::int32_t rank, float bossPicture)
    {
        restartAtRank(rank);
        clearField();
        step();
        b.enemiesLeft = 0;
        game.queue({0, 0, 0, 0, bossPicture});
        step();
        clearField();
        b.bossHp = 1;
        aimShotAtBoss(0);
        step();
        ASSERT_TRUE(clear.isOpen());
    }
};

TEST_F(StageClear, OpensAsDesignedWithTheBossPicture)
{
    struct Case {
        float r;
        std::int32_t bossPic;
    };
    for (const Case& c : {Case{0.3f, 0}, Case{0.6f, 1}, Case{0.9f, 2}}) {
        clearTheStage(1, c.r);
        ASSERT_EQ(m.bossPic, c.bossPic);
        EXPECT_EQ(clear.nm->picture(), clear.ei(c.bossPic)->picture());
        EXPECT_EQ(clear.nm->picture()->resource, "picEnemy" + std::to_string(c.bossPic));
        EXPECT_EQ(clear.clearTicks, 0);
        // Lets the clear window finish and the battle reopen before the next pass restarts it. The
        // design values after the loop are therefore read from a closed window.
        step(51);
        ASSERT_TRUE(b.isOpen());
    }
    EXPECT_EQ(clear.caption(), "参りました");
    EXPECT_EQ(clear.clientWidth(), 6720);
    EXPECT_EQ(clear.clientHeight(), 2895);
    EXPECT_FALSE(clear.design().closeBox || clear.design().systemMenu);
    EXPECT_EQ(clear.design().backColor, (Rgb{0, 0, 128}));
}

TEST_F(StageClear, ThePictureShrinksTowardItsCentreAndHandsOverAfterTheFiftyFirstStep)
{
    clearTheStage(1, 0.3f);
    EXPECT_EQ(clear.Label1->caption(), "参りました");
    EXPECT_EQ(clear.Timer1->interval(), 10);
    // Moving by 25 while shrinking by 50 keeps the centre at (2842.5, 1522.5). At k = 50 the
    // picture is still 305 by 65, so its size never reaches zero.
    for (int k = 1; k <= 50; ++k) {
        step();
        ASSERT_TRUE(clear.isOpen()) << k;
        EXPECT_EQ(clear.nm->left(), 1440 + 25 * k);
        EXPECT_EQ(clear.nm->top(), 240 + 25 * k);
        EXPECT_EQ(clear.nm->width(), 2805 - 50 * k);
        EXPECT_EQ(clear.nm->height(), 2565 - 50 * k);
    }
    step();
    EXPECT_FALSE(clear.isOpen());
    EXPECT_TRUE(b.isOpen());
    EXPECT_EQ(m.rank, 2);
    EXPECT_EQ(b.Label1->caption(), "ランク--2");
    // 1000 is the boss HP of rank 2, which shows that the load handler ran after the rank was
    // raised.
    EXPECT_EQ(b.bossHp, 1000);
}

TEST_F(StageClear, RankNineLeadsToRankTenAndRankTenToTheEnding)
{
    clearTheStage(9, 0.3f);
    step(51);
    ASSERT_TRUE(b.isOpen());
    EXPECT_EQ(m.rank, 10);
    clearTheStage(10, 0.3f);
    step(51);
    EXPECT_FALSE(b.isOpen());
    EXPECT_TRUE(game.program.form5.isOpen());
    EXPECT_EQ(m.rank, 10) << "never an eleventh battle";
}

}  // namespace
}  // namespace panyon
