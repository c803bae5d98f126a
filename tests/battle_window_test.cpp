// The battle window as designed and the battle set-up of its load handler.
#include <gtest/gtest.h>

#include <string>

#include "battle_fixture.h"

namespace panyon {
namespace {

using testing::BattleFixture;

using BattleWindow = BattleFixture;

// Compares the battle window that the shared fixture supplies with literal sizes, colours,
// captions and counters. The layout tests read the window as the fixture leaves it, with no step
// or restart of their own. The later ones change the rank, play a few steps or press a mouse
// button, then look at what moved. Label sizes are checked against the toolkit's own text
// measurement, so they do not depend on fixed font metrics.
TEST_F(BattleWindow, WindowAsDesigned)
{
    EXPECT_EQ(b.caption(), "Ｇａｍｅ　　Ｐｌａｙ･･･････");
    EXPECT_EQ(b.clientWidth(), 5715);
    EXPECT_EQ(b.clientHeight(), 6120);
    // The frame takes 5805 - 5715 = 90 units of width, and with the title bar 6525 - 6120 = 405 of
    // height.
    EXPECT_EQ(b.Width(), 5805) << "outer width: client + frame";
    EXPECT_EQ(b.Height(), 6525) << "outer height: client + frame and title bar";
    // The outer width is less than the client height (5805 < 6120), so something falling reaches a
    // limit set by the outer width before it reaches the client's bottom edge.
    EXPECT_LT(b.Width(), b.clientHeight());
    EXPECT_GT(b.Height(), b.clientWidth());
    EXPECT_EQ(b.design().backColor, (Rgb{0, 0, 128}));
    EXPECT_TRUE(b.design().systemMenu && b.design().closeBox && b.design().minimizeBox);
    EXPECT_TRUE(b.design().keyPreview);
    EXPECT_STREQ(b.design().icon, "iconHeroine");
}

TEST_F(BattleWindow, FieldControlsStandAtTheirDesignPlaces)
{
    // Index -1 marks a control that is not an array element. A null picture means either a picture
    // box expected to be empty or a control that is no picture box, such as the shots and dam.
    struct Row {
        const char* name;
        std::int16_t index;
        float left, top, width, height;
        bool visible;
        const char* picture;
    };
    // Sizes after load: the enemies are 600 x 550 and the shots 70 x 125.
    const Row rows[] = {
        {"Image1", -1, 0, 0, 5655, 6135, true, nullptr},
        {"ANT", -1, 2520, 4200, 495, 615, true, "picHeroineFront"},
        {"TEKI", 0, 3240, 6960, 600, 550, true, "picEnemy0"},
        {"TEKI", 1, 2400, 6960, 600, 550, true, "picEnemy1"},
        {"TEKI", 2, 3360, 6840, 600, 550, true, "picEnemy2"},
        {"TEKI", 3, 240, 6960, 600, 550, true, "picEnemy3"},
        {"TEKI", 4, 1920, -10000, 600, 550, true, "picEnemy0"},
        {"TEKI", 5, 0, 7080, 600, 550, true, "picEnemy3"},
        {"TEKI", 6, 2520, 6960, 600, 550, true, "picEnemy2"},
        {"TEKI", 7, 1080, 7080, 600, 550, true, "picEnemy1"},
        {"TEKI", 8, 1320, 2520, 1335, 1335, true, nullptr},
        {"tama", 0, 0, 0, 70, 125, true, nullptr},
        {"tama", 13, 0, 0, 70, 125, true, nullptr},
        {"dam", -1, 780, 5520, 135, 240, true, nullptr},
        {"HYO", 0, 4560, 6840, 375, 375, false, "picHeroineFront"},
        {"HYO", 1, 4920, 6720, 375, 375, false, "picHeroineLeft"},
        {"HYO", 2, 5280, 6960, 375, 375, false, "picHeroineRight"},
        {"HYO", 3, 5520, 6960, 375, 375, false, "picHeroineHit"},
        {"HYO", 4, 5760, 5520, 375, 375, false, nullptr},
        {"TEH", 0, 4320, 7080, 375, 375, false, "picEnemy0"},
        {"TEH", 1, 4680, 7080, 375, 375, false, "picEnemy1"},
        {"TEH", 2, 5040, 6960, 375, 375, false, "picEnemy2"},
        {"TEH", 3, 5400, 6960, 375, 375, false, "picEnemy3"},
    };
    for (const Row& r : rows) {
        const Control* c = b.find(r.name, r.index);
        // This must be fatal: the lines below dereference c, and a missing control ends the test
        // at this row.
        ASSERT_NE(c, nullptr) << r.name << r.index;
        const std::string what = std::string(r.name) + "(" + std::to_string(r.index) + ")";
        EXPECT_EQ(c->left(), r.left) << what;
        EXPECT_EQ(c->top(), r.top) << what;
        if (const auto* label = dynamic_cast<const Label*>(c)) {
            // Its designed box holds its empty caption; it grows only where text needs room.
            const TextSize text = game.toolkit.measureText(label->font(), label->caption());
            EXPECT_EQ(c->width(), std::max(r.width, text.width)) << what;
            EXPECT_EQ(c->height(), std::max(r.height, text.height)) << what;
        } else {
            EXPECT_EQ(c->width(), r.width) << what;
            EXPECT_EQ(c->height(), r.height) << what;
        }
        EXPECT_EQ(c->visible(), r.visible) << what;
        if (const auto* picture = dynamic_cast<const PictureBox*>(c)) {
            // Both sides turn a null into an empty string, so an unexpected picture fails just as
            // a missing one does, and no string is built from a null pointer.
            const std::string shown = picture->picture() ? picture->picture()->resource : "";
            EXPECT_EQ(shown, r.picture ? r.picture : "") << what;
            // Wrapping the name in std::string compares its characters; two bare literals would
            // compare addresses.
            EXPECT_EQ(picture->stretch(), std::string(r.name) != "Image1") << what;
        }
    }
    EXPECT_EQ(b.tama(5)->fillColor(), (Rgb{255, 255, 0}));
    EXPECT_EQ(b.tama(5)->borderColor(), (Rgb{0, 0, 0}));
    EXPECT_EQ(b.dam->caption(), "");
    EXPECT_EQ(b.dam->foreColor(), (Rgb{255, 0, 0}));
    EXPECT_EQ(b.dam->font(), (Font{"ＭＳ Ｐゴシック", 12, true, true}));
    EXPECT_EQ(b.Timer1->interval(), 1);
    EXPECT_TRUE(b.Timer1->enabled());
    // Timer2 is enabled from the start with interval 0. The switch to the boss phase shows as
    // interval 1, so the enabled flag cannot tell the phases apart.
    EXPECT_EQ(b.Timer2->interval(), 0);
    EXPECT_TRUE(b.Timer2->enabled());
    // Controls sharing a design picture share one picture.
    EXPECT_EQ(b.TEKI(0)->picture(), b.TEH(0)->picture());
    // This compares the picture objects themselves, which is stricter than the resource names
    // compared in the loop.
    EXPECT_EQ(b.ANT->picture(), b.HYO(0)->picture());
}

TEST_F(BattleWindow, StackingPutsImage1AboveEverySprite)
{
    std::vector<std::string> names;
    // The list runs from the topmost control down. Array elements get their index appended, so the
    // split in the shots can be seen: 13 to 7 lie above ANT, 6 to 0 beneath the enemies.
    for (const Control* c : b.drawnStack()) {
        names.push_back(c->index() < 0 ? c->name() : c->name() + std::to_string(c->index()));
    }
    const std::vector<std::string> expected{
        "Image1", "tama13", "tama12", "tama11", "tama10", "tama9", "tama8", "tama7", "ANT", "TEKI8", "TEKI4",
        "TEKI7",  "TEKI6",  "TEKI5",  "dam",    "HYO4",   "TEKI3", "TEKI2", "TEKI1", "TEKI0", "TEH3",  "TEH2",
        "TEH1",   "TEH0",   "tama6",  "tama5",  "tama4",  "tama3", "tama2", "tama1", "tama0", "HYO3",  "HYO2",
        "HYO1",   "HYO0"};
    EXPECT_EQ(names, expected);
    // The panel is absent from the drawn stack because child windows form a separate layer. The
    // size check must be fatal, as element 0 is read next.
    ASSERT_EQ(b.childWindows().size(), 1u);
    EXPECT_EQ(b.childWindows()[0], b.Waku) << "the panel lies above the whole field";
}

TEST_F(BattleWindow, StatusPanelAsDesigned)
{
    EXPECT_EQ(b.Waku->caption(), "あなた---Lv.1");
    EXPECT_EQ(b.Waku->backColor(), (Rgb{0, 192, 192}));
    EXPECT_EQ(b.Waku->font(), (Font{"ＭＳ Ｐゴシック", 11.25f, true}));
    EXPECT_EQ(b.Waku->width(), 3255);
    EXPECT_EQ(b.Waku->height(), 1095);
    struct Row {
        Control* control;
        float left, top, width, height;
        std::int16_t tabIndex;
    };
    const Row rows[] = {
        {b.Owa, 2280, 0, 975, 255, 4},     {b.Command1, 2280, 240, 975, 255, 5}, {b.Command2, 2280, 480, 975, 255, 9},
        {b.Label1, 2280, 720, 510, 180, 8}, {b.LIFE, 0, 240, 2295, 135, 1},      {b.HPH, 0, 360, 255, 195, 2},
        {b.EXB, 0, 960, 2295, 135, 3},     {b.HIT, 0, 1080, 2295, 135, 7},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.control->container(), b.Waku) << r.control->name();
        EXPECT_EQ(r.control->left(), r.left) << r.control->name();
        EXPECT_EQ(r.control->top(), r.top) << r.control->name();
        if (const auto* label = dynamic_cast<const Label*>(r.control)) {
            // "HP" keeps its designed box, grown where the text needs room; the rank label
            // fitted itself exactly when the load handler set its caption.
            const TextSize text = game.toolkit.measureText(label->font(), label->caption());
            // Label1 takes the other branch, so the 510 by 180 in its row is not compared; its
            // position and tab index still are.
            const bool designed = label == b.HPH;
            EXPECT_EQ(label->width(), designed ? std::max(r.width, text.width) : text.width) << label->caption();
            EXPECT_EQ(label->height(), designed ? std::max(r.height, text.height) : text.height) << label->caption();
        } else {
            EXPECT_EQ(r.control->width(), r.width) << r.control->name();
            EXPECT_EQ(r.control->height(), r.height) << r.control->name();
        }
        EXPECT_EQ(r.control->tabIndex(), r.tabIndex) << r.control->name();
    }
    EXPECT_EQ(b.Owa->caption(), "終了");
    EXPECT_EQ(b.Command1->caption(), "戻らせる");
    EXPECT_EQ(b.Command2->caption(), "ヘルプ");
    EXPECT_EQ(b.HPH->caption(), "HP");
    EXPECT_EQ(b.HPH->font(), (Font{"ＭＳ ゴシック", 9.75f, true}));
    EXPECT_EQ(b.Label1->font(), (Font{"ＭＳ Ｐゴシック", 9, true}));
    // The bottom of HIT is 1080 + 135 = 1215, against a panel height of 1095.
    EXPECT_GT(b.HIT->top() + b.HIT->height(), b.Waku->height()) << "HIT lies below the panel's edge until the boss";
    // Owa has tab index 4. Indices 1 to 3 belong to LIFE, HPH and EXB, so this also shows that
    // those are passed over for the focus.
    EXPECT_EQ(b.focused(), b.Owa) << "by tab order the quit button holds the focus";
    // Between the load and the first step the bars keep their design state.
    EXPECT_EQ(b.LIFE->max(), 100);
    EXPECT_EQ(b.LIFE->value(), 0);
    EXPECT_EQ(b.EXB->max(), 100);
}

TEST_F(BattleWindow, RankTableOfTheLoadHandler)
{
    struct Row {
        std::int32_t rank, bossStep, enemiesLeft, bossHp;
    };
    // The boss step is 75 times the rank. The enemy count is 22.5 times the rank with halves
    // rounded to even: rank 1 gives 22.5 and so 22, rank 3 gives 67.5 and so 68. Boss HP is 500
    // times the rank up to rank 9, but rank 10 has 6250, not 5000.
    const Row rows[] = {
        {1, 75, 22, 500},    {2, 150, 45, 1000},  {3, 225, 68, 1500},  {4, 300, 90, 2000},  {5, 375, 112, 2500},
        {6, 450, 135, 3000}, {7, 525, 158, 3500}, {8, 600, 180, 4000}, {9, 675, 202, 4500}, {10, 750, 225, 6250},
    };
    for (const Row& r : rows) {
        restartAtRank(r.rank);
        EXPECT_EQ(b.bossDx, r.bossStep) << r.rank;
        EXPECT_EQ(b.bossDy, r.bossStep) << r.rank;
        EXPECT_EQ(b.enemiesLeft, r.enemiesLeft) << r.rank;
        EXPECT_EQ(b.bossHp, r.bossHp) << r.rank;
        EXPECT_EQ(b.HIT->max(), static_cast<float>(r.bossHp)) << r.rank;
        EXPECT_EQ(b.HIT->value(), 0) << r.rank;
        EXPECT_EQ(b.Label1->caption(), "ランク--" + std::to_string(r.rank));
        // 13 is also the highest shot index on the field; neither shot value changes with the
        // rank.
        EXPECT_EQ(b.shotMax, 13);
        EXPECT_EQ(b.shotSpeed, 200);
    }
}

TEST_F(BattleWindow, LoadResetsTheBattleButKeepsTheCarriedVariables)
{
    // Steps are played first so that the tick count saved below is taken in mid-battle. The values
    // that follow are set by hand so that a reset would show.
    step(5);
    m.firing = 1;
    m.trueHp = 3;
    b.hurtTicks = 17;
    b.blink = 1;
    b.damage = 9;
    b.damRise = 40;
    b.idleTicks = -8;
    const std::int32_t ticks = b.tickCount;
    restartAtRank(4);
    // The two values on m are reset, while the counters on the window object b outlive the reload.
    // Code that restarts a battle therefore cannot count on hurtTicks or damage being zero.
    EXPECT_EQ(m.firing, 0);
    EXPECT_EQ(m.trueHp, m.maxHp);
    EXPECT_EQ(b.tickCount, ticks);
    EXPECT_EQ(b.hurtTicks, 17);
    EXPECT_EQ(b.blink, 1);
    EXPECT_EQ(b.damage, 9);
    EXPECT_EQ(b.damRise, 40);
    EXPECT_EQ(b.idleTicks, -8);
    EXPECT_EQ(b.ANT->left(), 2520) << "controls are built afresh";
}

// Image1 spans 0 to 5655 and the client area is 5715 wide, which leaves a strip of 60 units that
// Image1 does not cover. The press at x = 5700 falls inside it. A stopped battle shows which
// handler ran, and Image1 still being visible shows which did not.
TEST_F(BattleWindow, ThePressOnTheRightEdgeStripReachesTheWindowNotImage1)
{
    // The window's own press handler pauses; Image1's would hide itself.
    game.press(b, kRightButton, 5700, 3000);
    EXPECT_FALSE(b.running());
    EXPECT_TRUE(b.Image1->visible());
}

}  // namespace
}  // namespace panyon
