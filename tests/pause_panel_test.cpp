// Pause, the status panel's moves by the 300-twip cell rule, resume, help and quit.
#include <gtest/gtest.h>

#include "battle_fixture.h"

namespace panyon {
namespace {

using testing::BattleFixture;

// Drives the battle window with presses, releases, moves and clicks, and checks where the status
// panel stands, whether the battle runs and what the caption says. Each test starts on a cleared
// field, one step into the battle, with the panel at (0, 0). A right press on the field pauses and
// brings the panel to the ship, further right presses on the window move it again, and Command1
// sends it home and restarts the timers. Tests that run through a table of cases repeat the
// fixture's setup after restartAtRank, because pause state and panel place would otherwise carry
// over from one row to the next.
struct PausePanel : BattleFixture {
    PausePanel()
    {
        clearField();
        step();
    }
    // Only empties the enemy count; the switch itself happens in the following step, and the
    // panel's new height shows that it took place. The ASSERT leaves this helper alone, so a
    // calling test carries on after a failure here.
    void bossPhase()
    {
        b.enemiesLeft = 0;
        step();
        ASSERT_EQ(b.Waku->height(), 1215);
    }
    struct Place {
        float left, top;
        friend bool operator==(const Place&, const Place&) = default;
    };
    Place panel() const { return {b.Waku->left(), b.Waku->top()}; }
};

// GoogleTest prints both places through this when a comparison fails. It has to stay in the
// namespace of PausePanel, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const PausePanel::Place& p) { return out << "(" << p.left << ", " << p.top << ")"; }

TEST_F(PausePanel, ARightPressOnTheFieldPausesAndBringsThePanelToTheShip)
{
    game.press(b, kRightButton, 4500, 2000);
    EXPECT_FALSE(b.Timer1->enabled());
    EXPECT_FALSE(b.Timer2->enabled());
    EXPECT_EQ(b.caption(), "ＧＡＭＥ　　ＳＴＯＰ！！");
    EXPECT_FALSE(b.Image1->visible());
    EXPECT_EQ(panel(), (Place{1200, 4050})) << "the ship's centre (2767.5, 4507.5), not the pointer";
}

// The left button held on the field, the right press pauses and hides Image1: the window
// holds the mouse from then on, so moves do not reach the ship and the next right press on
// the field goes to the window, which brings the panel to the pointer.
TEST_F(PausePanel, WithTheLeftButtonHeldThroughThePauseTheFieldIsTheWindows)
{
    step(3);
    game.press(b, kLeftButton, 3000, 3000);
    game.press(b, kRightButton, 3000, 3000);
    ASSERT_EQ(panel(), (Place{1200, 4050}));
    // A move that reaches Image1 sets idleTicks to 0 and changes the ship's picture, as the strip
    // test further down shows, so both are noted here to prove that the next move does neither.
    const std::int32_t idle = b.idleTicks;
    const Picture picture = b.ANT->picture();
    game.move(b, 1000, 3000, kLeftButton | kRightButton);
    EXPECT_EQ(b.idleTicks, idle);
    EXPECT_EQ(b.ANT->picture(), picture) << "no lean picture";
    EXPECT_EQ(b.ANT->left(), 2520);
    game.release(b, kRightButton, 1000, 3000);
    game.press(b, kRightButton, 100, 100);
    EXPECT_EQ(panel(), (Place{-1350, -300})) << "the panel went to the pointer, not to the ship";
    game.release(b, kRightButton, 100, 100);
    game.release(b, kLeftButton, 100, 100);
    EXPECT_EQ(m.firing, 1) << "the release reached the window, not the field";
}

TEST_F(PausePanel, InTheBossPhaseTheTallerPanelStopsHigher)
{
    bossPhase();
    b.TEKI(8)->move(30000, -30000);
    game.press(b, kRightButton, 4500, 2000);
    // The ship has the same place as in the normal phase, where the top is 4050; here the panel
    // stops 150 twips higher.
    EXPECT_EQ(panel(), (Place{1200, 3900}));
}

TEST_F(PausePanel, PressesOnTheWindowMoveThePanelFromWhereItStands)
{
    struct Case {
        const char* what;
        // When true, a right press on the field has already paused the battle, hidden Image1 and
        // put the panel at (1200, 4050), so the tested press lands on the window. When false the
        // panel is still at home, and x = 5700 reaches the window because it lies beside Image1.
        bool pauseByFieldFirst;
        std::int16_t button;
        float x, y;
        Place expected;
    };
    // Cells show in the across values: 2700 gives the same left edge, 1200, as the ship's centre
    // at 2767.5, while 3000 begins the next cell and gives 1500. Rows with the left or middle
    // button expect the starting place, since only the right button moves the panel.
    const Case cases[] = {
        {"toward the top-left corner", true, kRightButton, 100, 100, {-1350, -300}},
        {"onto a cell boundary across", true, kRightButton, 2700, 600, {1200, 300}},
        {"a cell boundary to the right", true, kRightButton, 3000, 5400, {1500, 4950}},
        {"the right-edge strip from home", false, kRightButton, 5700, 3000, {4200, 2550}},
        {"a left press", true, kLeftButton, 100, 100, {1200, 4050}},
        {"a middle press", true, kMiddleButton, 100, 100, {1200, 4050}},
        {"a left press on the strip from home", false, kLeftButton, 5700, 3000, {0, 0}},
    };
    for (const Case& c : cases) {
        restartAtRank(1);
        clearField();
        step();
        if (c.pauseByFieldFirst) {
            game.press(b, kRightButton, 4500, 2000);
            game.release(b, kRightButton, 4500, 2000);
            ASSERT_EQ(panel(), (Place{1200, 4050}));
        }
        game.press(b, c.button, c.x, c.y);
        game.release(b, c.button, c.x, c.y);
        EXPECT_EQ(panel(), c.expected) << c.what;
    }
}

TEST_F(PausePanel, APauseOnTheStripLeavesImage1SoMovesStillLeanTheShipButDoNotMoveIt)
{
    step(2);
    // This press misses Image1 and goes straight to the window, which pauses without hiding
    // Image1; that is why later moves still reach it.
    game.press(b, kRightButton, 5700, 3000);
    game.release(b, kRightButton, 5700, 3000);
    ASSERT_FALSE(b.running());
    EXPECT_TRUE(b.Image1->visible());
    const float left = b.ANT->left();
    // A marker that differs from 0, so the 0 expected below can only come from the move; the
    // paused battle takes no step in between.
    b.idleTicks = -9;
    game.move(b, 5000, 5000);
    EXPECT_EQ(b.ANT->left(), left);
    EXPECT_EQ(b.ANT->picture(), b.HYO(2)->picture());
    EXPECT_EQ(b.idleTicks, 0);
}

TEST_F(PausePanel, ResumeBringsThePanelHomeAndRestartsBothTimers)
{
    struct Case {
        const char* from;
        float x, y;  // a second right press on the window, or none when x < 0
    };
    // Before the resume the panel stands in a different place for each row, and all of them must
    // end at (0, 0).
    const Case cases[] = {{"the ship", -1, -1}, {"the top-left corner", 100, 100}, {"far right", 5700, 6000}};
    for (const Case& c : cases) {
        restartAtRank(1);
        clearField();
        step();
        game.press(b, kRightButton, 4500, 2000);
        game.release(b, kRightButton, 4500, 2000);
        if (c.x >= 0) {
            game.press(b, kRightButton, c.x, c.y);
            game.release(b, kRightButton, c.x, c.y);
        }
        game.click(b.Command1);
        EXPECT_EQ(panel(), (Place{0, 0})) << c.from;
        EXPECT_TRUE(b.Image1->visible());
        EXPECT_TRUE(b.Timer1->enabled() && b.Timer2->enabled());
        EXPECT_EQ(b.caption(), "Ｇａｍｅ　Ｐｌａｙ･･･････") << "one ideographic space after resume";
        const std::int32_t ticks = b.tickCount;
        step();
        EXPECT_EQ(b.tickCount, ticks + 1);
    }
}

TEST_F(PausePanel, ResumeWhileRunningOnlyChangesTheCaption)
{
    const std::int32_t ticks = b.tickCount;
    game.click(b.Command1);
    EXPECT_EQ(panel(), (Place{0, 0}));
    EXPECT_TRUE(b.running());
    EXPECT_EQ(b.caption(), "Ｇａｍｅ　Ｐｌａｙ･･･････");
    step();
    EXPECT_EQ(b.tickCount, ticks + 1);
}

TEST_F(PausePanel, ResumeAfterTheBossSwitchDoesNotBringTheNormalPhaseBack)
{
    bossPhase();
    game.press(b, kRightButton, 4500, 2000);
    game.click(b.Command1);
    // Resume enables both timers in either phase, so the intervals keep the phases apart: 0 keeps
    // Timer1 silent. A resume that wrote an interval back to Timer1 would make the normal phase
    // step again.
    EXPECT_EQ(b.Timer1->interval(), 0);
    EXPECT_EQ(b.Timer2->interval(), 1);
    const std::int32_t ticks = b.tickCount;
    step();
    EXPECT_EQ(b.tickCount, ticks + 1) << "only the boss-phase timer steps";
}

TEST_F(PausePanel, HelpOpensOneHelpWindowAndNeitherPausesNorResumes)
{
    Form6& help = game.program.form6;
    game.click(b.Command2);
    ASSERT_TRUE(help.isOpen());
    EXPECT_TRUE(b.running());
    game.press(b, kRightButton, 4500, 2000);
    // The second click comes while paused and with the help window open, so it must raise that
    // window instead of opening another, and must leave the battle stopped. The two open windows
    // counted below are the battle and the help.
    game.click(b.Command2);
    EXPECT_FALSE(b.running()) << "still paused";
    EXPECT_EQ(game.backend.raises(), 1) << "the one help window comes to the front";
    EXPECT_EQ(game.toolkit.openWindows().size(), 2u);
}

TEST_F(PausePanel, QuitEndsTheProgramAtOnce)
{
    game.click(b.Owa);
    EXPECT_TRUE(game.toolkit.ended());
    EXPECT_EQ(game.toolkit.exitStatus(), 0);
}

// Looking away pauses as the right button on the field does; a battle already paused, or
// none at all, is left as it is.
TEST_F(PausePanel, LookingAwayPausesARunningBattleAsTheRightButtonDoes)
{
    game.program.pauseWhileAway();
    EXPECT_FALSE(b.running());
    EXPECT_EQ(b.caption(), "ＧＡＭＥ　　ＳＴＯＰ！！");
    EXPECT_FALSE(b.Image1->visible());
    EXPECT_EQ(panel(), (Place{1200, 4050})) << "the panel came to the heroine";
    // Takes the panel away from the ship first. If the next pauseWhileAway pressed the field
    // again, the panel would return to (1200, 4050) and give it away.
    game.press(b, kRightButton, 100, 100);
    game.release(b, kRightButton, 100, 100);
    ASSERT_EQ(panel(), (Place{-1350, -300}));
    game.program.pauseWhileAway();
    EXPECT_EQ(panel(), (Place{-1350, -300})) << "a paused battle is not pressed again";
    game.click(b.Command1);
    ASSERT_TRUE(b.running());
    game.press(b, kLeftButton, 3000, 3000);
    game.program.pauseWhileAway();
    EXPECT_EQ(panel(), (Place{1200, 4050})) << "a held left button does not keep it from pausing";
    EXPECT_EQ(m.firing, 1) << "the right press leaves the firing as it was";
    game.click(b.Owa);
    // With the program already ended there is no battle to pause, and the call must leave that
    // state alone.
    game.program.pauseWhileAway();
    EXPECT_TRUE(game.toolkit.ended());
}

TEST_F(PausePanel, ThePanelButtonsWorkByMouseWhileTheBattleRuns)
{
    // Button places inside the panel at home: resume at (2280, 240), help at (2280, 480).
    game.press(b, kLeftButton, 2400, 300);
    game.release(b, kLeftButton, 2400, 300);
    EXPECT_EQ(b.caption(), "Ｇａｍｅ　Ｐｌａｙ･･･････");
    // (2400, 560) is 120 across and 80 down from the help button's corner; the earlier press at
    // (2400, 300) was 120 and 60 inside resume.
    game.press(b, kLeftButton, 2400, 560);
    game.release(b, kLeftButton, 2400, 560);
    EXPECT_TRUE(game.program.form6.isOpen());
    // A left press on the field sets firing to 1, so 0 after two left presses shows that neither
    // got through the panel to the field.
    EXPECT_EQ(m.firing, 0) << "presses on the panel never fire";
}

}  // namespace
}  // namespace panyon
