// The game-over window: the score back to 0, the falling picture, the ellipse that swells
// in one event, and the two buttons.
#include <gtest/gtest.h>

#include "battle_fixture.h"

namespace panyon {
namespace {

using testing::BattleFixture;

// The reference stays good while the window closes and opens again, because form2 is a member of
// the program and not made anew for a crash.
struct GameOver : BattleFixture {
    Form2& over = game.program.form2;

    // Lets the shown HP run out: the next step crashes the ship.
    void crash()
    {
        // The ASSERT after this call returns from crash() only; the calling test goes on after a
        // failure.
        crashShip();
        ASSERT_TRUE(over.isOpen());
    }
};

TEST_F(GameOver, OpensAsDesignedWithTheScoreAtZero)
{
    // A score other than 0, so that the reset can be seen.
    m.totalPoint = 480;
    crash();
    EXPECT_EQ(m.totalPoint, 0) << "as soon as the window has loaded";
    EXPECT_EQ(over.caption(), "ＧＡＭＥ　　ＯＶＥＲ");
    EXPECT_EQ(over.clientWidth(), 6120);
    EXPECT_EQ(over.clientHeight(), 4125);
    // The outer height is 405 more than the client height of 4125, and it is this larger value
    // that the falling picture has to pass.
    EXPECT_EQ(over.Height(), 4530);
    EXPECT_EQ(over.design().backColor, (Rgb{0, 0, 128}));
    EXPECT_FALSE(over.design().closeBox || over.design().systemMenu || over.design().minimizeBox);
    EXPECT_EQ(over.design().icon, nullptr);
    EXPECT_EQ(over.Label1(0)->caption(), "GEME  　　 OVER");
    EXPECT_EQ(over.Label1(1)->caption(), "YOUR   DEAD・・");
    EXPECT_EQ(over.Label1(0)->foreColor(), (Rgb{255, 0, 0}));
    EXPECT_EQ(over.Label1(1)->font(), (Font{"ＭＳ Ｐゴシック", 26.25f, true}));
    EXPECT_EQ(over.Command2->caption(), "へばる");
    EXPECT_EQ(over.Command2->font(), (Font{"ＭＳ Ｐゴシック", 21.75f, true}));
    EXPECT_EQ(over.Command1->caption(), "やめる");
    EXPECT_EQ(over.focused(), over.Command1) << "the quit button has the lower tab index";
    EXPECT_EQ(over.Image1->top(), -1000);
    EXPECT_EQ(over.Image1->picture()->resource, "picHeroineHit");
    EXPECT_EQ(over.Shape1->fillColor(), (Rgb{255, 128, 128}));
    // The ellipse lies beneath both labels and the picture.
    const auto& stack = over.drawnStack();
    // The stack runs from the topmost control at the front to the lowest at the back.
    EXPECT_EQ(stack.back(), over.Shape1);
    EXPECT_EQ(stack.front(), over.Label1(1));
}

TEST_F(GameOver, ThePictureFallsThenTheEllipseSwellsOnceToItsFinalGeometry)
{
    crash();
    // Tops -600, -200, ... 4200 (13 steps) stay within the outer height 4530; the 14th
    // step brings 4600 and the ellipse grows in that one event.
    for (int s = 1; s <= 13; ++s) {
        step();
        EXPECT_EQ(over.Image1->top(), -1000 + 400 * s);
        EXPECT_EQ(over.Shape1->left(), 2520) << s;
        EXPECT_EQ(over.Shape1->height(), 615) << s;
    }
    step();
    EXPECT_EQ(over.Image1->top(), 4600);
    // The ellipse grows about its horizontal centre: the left edge moves by 4810 from 2520 to
    // -2290, and the width grows by twice that, from 1095 to 10715. The height gains 4810, from
    // 615 to 5425.
    EXPECT_EQ(over.Shape1->left(), -2290);
    EXPECT_EQ(over.Shape1->top(), -370);
    EXPECT_EQ(over.Shape1->width(), 10715);
    EXPECT_EQ(over.Shape1->height(), 5425);
    EXPECT_EQ(over.Timer1->interval(), 0) << "the timer stops for good";
    // With the interval at 0 further steps must move nothing.
    step(10);
    EXPECT_EQ(over.Image1->top(), 4600);
    EXPECT_EQ(over.Shape1->width(), 10715);
}

TEST_F(GameOver, WithThePictureExactlyAtTheOuterHeightTheEllipseWaits)
{
    crash();
    step();
    // The normal fall goes from 4200 to 4600 and never meets 4530, so the picture is placed one
    // step of 400 short of it.
    over.Image1->setTop(4530 - 400);
    step();
    ASSERT_EQ(over.Image1->top(), 4530);
    EXPECT_EQ(over.Shape1->width(), 1095) << "the test is strict";
    step();
    EXPECT_EQ(over.Shape1->width(), 10715);
}

TEST_F(GameOver, ContinueStartsANewBattleAtTheSameRankThatDoesNotCrashAtOnce)
{
    // The values set here differ from those of a new game, so the checks below can tell a
    // continued game from a fresh one: level 4 and not 1, maximum HP 52 and not 30.
    restartAtRank(3);
    m.level = 4;
    m.maxHp = 52;
    m.exp = 7;
    m.expNext = 17;
    m.expPending = 9;
    crash();
    step(3);
    game.click(over.Command2);
    EXPECT_FALSE(over.isOpen());
    ASSERT_TRUE(b.isOpen());
    EXPECT_EQ(m.rank, 3);
    EXPECT_EQ(m.totalPoint, 0);
    EXPECT_EQ(m.level, 4);
    EXPECT_EQ(m.maxHp, 52);
    // The true HP is refilled to the maximum while the shown HP stays at 0, and the next step
    // raises the shown value by one.
    EXPECT_EQ(m.trueHp, 52);
    EXPECT_EQ(m.expNext, 17);
    EXPECT_EQ(m.shownHp, 0);
    EXPECT_EQ(b.Label1->caption(), "ランク--3");
    clearField();
    step();
    EXPECT_TRUE(b.isOpen()) << "the shown HP climbs from 0 before the crash test";
    EXPECT_EQ(m.shownHp, 1);
}

TEST_F(GameOver, QuitEndsTheProgramEvenDuringTheFall)
{
    crash();
    // After two steps the top is at -200, so the timer is still running when the button is
    // clicked.
    step(2);
    game.click(over.Command1);
    EXPECT_TRUE(game.toolkit.ended());
    EXPECT_EQ(game.toolkit.exitStatus(), 0);
    EXPECT_TRUE(game.toolkit.openWindows().empty());
}

TEST_F(GameOver, EveryCrashReplaysTheWholeAnimation)
{
    crash();
    // More than the 14 steps the animation takes, so the ellipse is at full size and the timer is
    // stopped before the window closes. The second opening has to undo both.
    step(20);
    game.click(over.Command2);
    crash();
    EXPECT_EQ(over.Image1->top(), -1000);
    EXPECT_EQ(over.Shape1->width(), 1095);
    EXPECT_EQ(over.Timer1->interval(), 1);
}

}  // namespace
}  // namespace panyon
