// Steering, firing and key shots over the battle field, through routed mouse and key events.
#include <gtest/gtest.h>

#include "battle_fixture.h"

namespace panyon {
namespace {

using testing::BattleFixture;

using ShipControl = BattleFixture;

// The rows run in order, and each picture depends on the x before it: 3000 to 1000 leans left,
// 1000 to 1000 keeps that, 1000 to 4000 leans right.
TEST_F(ShipControl, TheShipsCentreFollowsThePointerAndLeansTheWayItMoves)
{
    clearField();
    step(2);  // hurtTicks is below 0 from here on
    struct Move {
        float x, y;
        const char* picture;  // the bank picture the ship shows afterwards
    };
    const Move moves[] = {
        {3000, 4000, "picHeroineRight"}, {1000, 4000, "picHeroineLeft"},
        {1000, 1500, "picHeroineLeft"},  // a purely vertical move keeps the last lean
        {4000, 1500, "picHeroineRight"},
        {5600, 50, "picHeroineRight"},  // half outside the field: the centre still follows
    };
    for (const Move& mv : moves) {
        game.move(b, mv.x, mv.y);
        // The offsets are half the ship's size of 495 by 615, so x 5600 puts the left edge at
        // 5352.5. Halves are exact in a float, so plain equality holds.
        EXPECT_EQ(b.ANT->left(), mv.x - 247.5f);
        EXPECT_EQ(b.ANT->top(), mv.y - 307.5f);
        EXPECT_EQ(b.ANT->picture()->resource, mv.picture) << mv.x << "," << mv.y;
        EXPECT_EQ(b.idleTicks, 0);
    }
    EXPECT_EQ(b.ANT->width(), 495) << "a picture change never changes the ship's size";
    EXPECT_EQ(b.ANT->height(), 615);
}

TEST_F(ShipControl, NoLeanPictureWhileHurtTicksIsZeroOrMoreAndNoneOnTheCentreColumn)
{
    // The first half rests on this: with hurtTicks below 0 the same move to the right would show
    // the lean picture.
    ASSERT_EQ(b.hurtTicks, 0);  // as at the first mouse move after start-up
    game.move(b, 4000, 4000);
    EXPECT_EQ(b.ANT->picture()->resource, "picHeroineFront");
    EXPECT_EQ(b.ANT->left(), 4000 - 247.5f) << "the ship still moves";
    clearField();
    step(2);
    // hurtTicks is below 0 by now, so the front picture can only come from the move having no
    // sideways part.
    game.move(b, 4000, 1000);  // exactly on the ship's centre column
    EXPECT_EQ(b.ANT->picture()->resource, "picHeroineFront");
}

TEST_F(ShipControl, FiringFollowsPressAndReleaseOverTheField)
{
    clearField();
    step();
    struct Case {
        std::int16_t button;
        bool press;
        std::int16_t firingAfter;
    };
    // Each release row needs the firing state left by the press row before it. The right button is
    // only released here, because pressing it over the field pauses the battle.
    const Case cases[] = {
        {kLeftButton, true, 1},    {kLeftButton, false, 0}, {kMiddleButton, true, 1},
        {kMiddleButton, false, 0}, {kLeftButton, true, 1},  {kRightButton, false, 0},  // any release stops it
    };
    for (const Case& c : cases) {
        if (c.press) {
            game.press(b, c.button, 2000, 3000);
        } else {
            game.release(b, c.button, 2000, 3000);
        }
        EXPECT_EQ(m.firing, c.firingAfter) << c.button << (c.press ? " press" : " release");
    }
}

TEST_F(ShipControl, AHeldButtonFiresOneShotPerStepFromTheShip)
{
    clearField();
    step();
    game.move(b, 2000, 3000);
    game.press(b, kLeftButton, 2000, 3000);
    step();
    // Launched into slot 0 at the ship's top and centre line, then moved up within the step.
    EXPECT_EQ(b.tama(0)->left(), 2000);
    // The ship's top is 3000 - 307.5 = 2692.5, and one step of 204 takes the shot to 2488.5.
    EXPECT_EQ(b.tama(0)->top(), 3000 - 307.5f - 204);
    EXPECT_EQ(b.tama(0)->width(), 70);
    EXPECT_EQ(b.tama(0)->height(), 125);
    step(2);
    // Slot 1 was launched a step before slot 2 and has moved twice, to 2284.5.
    EXPECT_EQ(b.tama(1)->top(), 3000 - 307.5f - 408);
    EXPECT_EQ(b.tama(2)->top(), 3000 - 307.5f - 204);
    game.release(b, kLeftButton, 2000, 3000);
    step();
    EXPECT_EQ(b.tama(3)->top(), -2000) << "no shot once the button is up";
}

TEST_F(ShipControl, PressesOverThePanelNeitherFireNorPause)
{
    step();
    game.press(b, kLeftButton, 1000, 100);
    game.release(b, kLeftButton, 1000, 100);
    game.press(b, kRightButton, 1000, 600);
    EXPECT_EQ(m.firing, 0);
    // The same right press over the field would have stopped the battle.
    EXPECT_TRUE(b.running());
    const float shipLeft = b.ANT->left();
    game.move(b, 1000, 500);
    EXPECT_EQ(b.ANT->left(), shipLeft) << "moves over the panel give the field nothing";
}

// The slots go from top 0 to -204 in the first step and are parked at -2000 in the second; only a
// parked slot can take a shot.
TEST_F(ShipControl, TheFirstShotsWaitUntilTheSlotsHaveBeenParked)
{
    // At load every slot stands at its design place, top 0: in flight.
    const int beeps = game.backend.beeps();
    game.key(b, 65);
    EXPECT_EQ(game.backend.beeps(), beeps) << "tickCount is 0 and no slot is free";
    step();
    game.key(b, 32);
    EXPECT_EQ(game.backend.beeps(), beeps) << "still in flight at -204";
    step();
    ASSERT_EQ(b.tama(0)->top(), -2000);
    game.key(b, 32);
    EXPECT_EQ(game.backend.beeps(), beeps + 1);
    // No step has run since the key, so the shot has not yet moved up from where it was launched.
    EXPECT_EQ(b.tama(0)->top(), b.ANT->top());
    EXPECT_EQ(b.tama(0)->left(), b.ANT->left() + 247.5f);
}

TEST_F(ShipControl, EveryKeyLaunchesIntoTheFirstFreeSlotAndBeeps)
{
    clearField();
    step();
    for (std::int16_t code : {65, 32, 13, 37, 112}) {
        const int beeps = game.backend.beeps();
        game.key(b, code);
        EXPECT_EQ(game.backend.beeps(), beeps + 1) << code;
    }
    // No step runs between the keys, so each shot keeps its slot and the five keys fill slots 0 to
    // 4, one each.
    for (int j = 0; j < 5; ++j) EXPECT_EQ(b.tama(j)->top(), b.ANT->top()) << j;
    EXPECT_EQ(b.tama(5)->top(), -2000);
}

TEST_F(ShipControl, WithAllFourteenSlotsInFlightNothingIsLaunchedAndNoBeep)
{
    clearField();
    step();
    for (int j = 0; j <= 13; ++j) b.tama(j)->move(5000, 3000);
    const int beeps = game.backend.beeps();
    game.key(b, 65);
    EXPECT_EQ(game.backend.beeps(), beeps);
    // Now the other way to fire: with firing set directly, the step itself looks for a free slot.
    m.firing = 1;
    for (int j = 0; j <= 13; ++j) b.tama(j)->setTop(3000);
    b.shotSpeed = 0;  // keep the slots in flight through the step
    m.level = 0;
    step();
    // A launch would set the slot's left to the ship's centre line, so 5000 throughout shows that
    // no slot was reused.
    for (int j = 0; j <= 13; ++j) EXPECT_EQ(b.tama(j)->left(), 5000) << j;
}

TEST_F(ShipControl, AKeyInARunningBattleShootsAndDoesNothingElse)
{
    clearField();
    step();
    ASSERT_EQ(b.focused(), b.Owa) << "the quit button holds the focus";
    for (std::int16_t code : {32, 13, 9}) game.key(b, code);  // Space, Enter, Tab
    EXPECT_FALSE(game.toolkit.ended()) << "a shot never presses the quit button";
    EXPECT_TRUE(b.isOpen());
    EXPECT_EQ(b.focused(), b.Owa);
    // Slot 2 is filled only if each of the three keys launched a shot of its own.
    EXPECT_EQ(b.tama(2)->top(), b.ANT->top());
}

TEST_F(ShipControl, WhilePausedKeysAndPressesDoNothingAndFiringIsKept)
{
    clearField();
    step();
    game.press(b, kLeftButton, 2000, 3000);
    ASSERT_EQ(m.firing, 1);
    game.press(b, kRightButton, 2000, 3000);  // pause while the left button is held
    ASSERT_FALSE(b.running());
    game.release(b, kLeftButton, 2000, 3000);
    game.release(b, kRightButton, 2000, 3000);
    EXPECT_EQ(m.firing, 1) << "a release while paused leaves firing alone";
    const int beeps = game.backend.beeps();
    game.key(b, 65);
    EXPECT_EQ(game.backend.beeps(), beeps);
    // The press only set firing, and no step ran before the pause, so nothing has been launched
    // yet.
    EXPECT_EQ(b.tama(0)->top(), -2000);
    const float shipLeft = b.ANT->left();
    game.move(b, 100, 100);
    EXPECT_EQ(b.ANT->left(), shipLeft);
    step(5);
    EXPECT_EQ(b.tickCount, 1) << "no step runs while paused";
    game.click(b.Command1);
    step();
    // firing stayed 1 through the pause, so the first step launches into slot 0 and lifts the shot
    // by 204, without a new press.
    EXPECT_EQ(b.tama(0)->top(), b.ANT->top() - 204) << "after resuming the ship fires at once";
}

}  // namespace
}  // namespace panyon
