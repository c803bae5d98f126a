// The flow between the six windows, the ending and help windows, and the end of the program.
#include <gtest/gtest.h>

#include "battle_fixture.h"

namespace panyon {
namespace {

using testing::BattleFixture;
using testing::HeadlessGame;

// Adds names for the ending and help windows to the battle fixture. The references bind to the
// program inside game, which the base class has already built by the time these members are
// initialised.
struct WindowFlow : BattleFixture {
    Form5& ending = game.program.form5;
    Form6& help = game.program.form6;
    // Goes straight to the ending without playing to it. The total is stored first so that it is
    // in place when the window is shown. Unload and show share one dispatch because closing the
    // battle with nothing else open ends the program.
    void showEnding(std::int32_t points)
    {
        m.totalPoint = points;
        game.toolkit.dispatch([&] {
            game.toolkit.unload(b);
            game.toolkit.show(ending);
        });
    }
};

TEST_F(WindowFlow, TheEndingShowsTheCreditsAndTheScore)
{
    struct Case {
        std::int32_t points;
        const char* line;
    };
    // Each total gets its own game, so nothing written for one case can carry over to the next.
    // Zero must still be printed, and -7 must keep its sign.
    for (const Case& c : {Case{0, "TOTAL POINT:0"}, Case{12345, "TOTAL POINT:12345"}, Case{-7, "TOTAL POINT:-7"}}) {
        HeadlessGame fresh;
        fresh.startBattle();
        fresh.m.totalPoint = c.points;
        fresh.toolkit.dispatch([&] {
            fresh.toolkit.unload(fresh.program.form1);
            fresh.toolkit.show(fresh.program.form5);
        });
        EXPECT_EQ(fresh.program.form5.Label2->caption(), c.line);
    }
    showEnding(3000);
    EXPECT_EQ(ending.caption(), "えんでぃんぐ");
    // Sizes are in twips: at 15 to the pixel, 5715 by 4365 is 381 by 291 pixels.
    EXPECT_EQ(ending.clientWidth(), 5715);
    EXPECT_EQ(ending.clientHeight(), 4365);
    EXPECT_EQ(ending.design().backColor, (Rgb{255, 255, 255}));
    EXPECT_FALSE(ending.design().closeBox);
    // What one element of the Label1 array must look like. Only the start of the caption is given,
    // so text after the prefix is left unchecked here.
    struct Row {
        int index;
        const char* prefix;
        Rgb colour;
        Alignment alignment;
    };
    const Row rows[] = {
        {0, "ほんとに参りました", {255, 0, 0}, Alignment::Centre},
        {1, "スタッフ紹介", {0, 0, 255}, Alignment::Centre},
        {2, "プログラマー：", {0, 0, 255}, Alignment::Left},
        {3, "イラスト：", {0, 128, 0}, Alignment::Left},
        {4, "協力：プログラミングの本（見た）", {0, 0, 255}, Alignment::Left},
        {5, "また、次回作でお目にかかりましょう", {192, 64, 0}, Alignment::Centre},
    };
    for (const Row& r : rows) {
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the caption begins with the prefix.
        EXPECT_EQ(ending.Label1(r.index)->caption().rfind(r.prefix, 0), 0u) << r.index;
        EXPECT_EQ(ending.Label1(r.index)->foreColor(), r.colour) << r.index;
        EXPECT_EQ(ending.Label1(r.index)->alignment(), r.alignment) << r.index;
    }
    // Sizes are counted in bytes, which is enough to show that something comes after the prefix
    // without spelling it out.
    EXPECT_GT(ending.Label1(2)->caption().size(), std::string("プログラマー：").size()) << "a name follows the role";
    EXPECT_EQ(ending.Label1(0)->width(), ending.clientWidth() + 60) << "60 twips wider than the window";
    EXPECT_EQ(ending.Label1(0)->font(), (Font{"ＭＳ Ｐゴシック", 36, false}));
    EXPECT_FALSE(ending.Label2->transparent()) << "the score line is an opaque strip";
    EXPECT_EQ(ending.focused(), ending.Command1);
    game.click(ending.Command1);
    EXPECT_TRUE(game.toolkit.ended());
    EXPECT_EQ(game.toolkit.exitStatus(), 0);
}

TEST_F(WindowFlow, TheHelpWindowAsDesigned)
{
    game.click(b.Command2);
    EXPECT_EQ(help.caption(), "特製ヘルプだーよ");
    EXPECT_EQ(help.clientWidth(), 6780);
    EXPECT_EQ(help.clientHeight(), 5925);
    EXPECT_EQ(help.design().backColor, (Rgb{128, 128, 255}));
    EXPECT_TRUE(help.design().closeBox && help.design().systemMenu);
    EXPECT_FALSE(help.design().minimizeBox);
    EXPECT_EQ(help.Command1->caption(), "消す");
    EXPECT_FALSE(help.RichTextBox1->tabStop());
    EXPECT_EQ(help.RichTextBox1->document(), "help.rtf");
    EXPECT_EQ(help.focused(), help.Command1) << "the rich-text box is no tab stop";
}

// Opening help a second time also shows that a closed help window can be shown again. The battle
// stays open throughout, so neither way of closing help may end the program.
TEST_F(WindowFlow, TheHelpWindowClosesByItsButtonOrItsCloseBox)
{
    game.click(b.Command2);
    game.click(help.Command1);
    EXPECT_FALSE(help.isOpen());
    EXPECT_TRUE(b.isOpen());
    game.click(b.Command2);
    game.toolkit.input(help, Input::closeRequest());
    EXPECT_FALSE(help.isOpen());
    EXPECT_TRUE(b.running());
    EXPECT_FALSE(game.toolkit.ended());
}

TEST_F(WindowFlow, HelpLivesOnItsOwnBesideTheBattle)
{
    game.click(b.Command2);
    // A crash leaves it open beside the game-over window.
    crashShip();
    EXPECT_TRUE(game.program.form2.isOpen());
    EXPECT_TRUE(help.isOpen());
    // The game-over window has to be gone before the battle closes, since the check below expects
    // help to be the one window left.
    game.click(game.program.form2.Command2);
    // Closing the battle by its close box leaves help open; closing help then ends the program.
    game.toolkit.input(b, Input::closeRequest());
    EXPECT_FALSE(b.isOpen());
    EXPECT_FALSE(game.toolkit.ended());
    // The exact list matters: it proves that the game-over window closed too, and that one open
    // window is enough to keep the program from ending.
    EXPECT_EQ(game.toolkit.openWindows(), std::vector<Window*>{&help});
    game.toolkit.input(help, Input::closeRequest());
    EXPECT_TRUE(game.toolkit.ended());
    EXPECT_EQ(game.toolkit.exitStatus(), 0);
}

TEST_F(WindowFlow, ClosingTheBattleWithNoOtherWindowEndsTheProgram)
{
    game.toolkit.input(b, Input::closeRequest());
    EXPECT_TRUE(game.toolkit.ended());
}

// The ending is put up while the game-over window is still open, so each refusal is tested on a
// window reached by its own route.
TEST_F(WindowFlow, WindowsWithoutACloseBoxIgnoreCloseRequests)
{
    crashShip();
    game.toolkit.input(game.program.form2, Input::closeRequest());
    EXPECT_TRUE(game.program.form2.isOpen());
    showEnding(0);
    game.toolkit.input(ending, Input::closeRequest());
    EXPECT_TRUE(ending.isOpen());
}

TEST_F(WindowFlow, AHandlerThatClosesItsWindowTouchesNothingOfItAfterwards)
{
    // Crash, continue, stage clear and ending, with the help window open throughout.
    game.click(b.Command2);
    crashShip();
    step(20);
    game.click(game.program.form2.Command2);
    clearField();
    step();
    // A step with no enemies left comes before TEKI(8) is used as the target. bossHp is then cut
    // to 1 so that a single hit is enough.
    b.enemiesLeft = 0;
    step();
    clearField();
    b.bossHp = 1;
    // The shot is placed from where TEKI(8) stands now, 707.5 twips right of and 680 below its
    // corner, so the aim holds wherever it has moved to.
    b.tama(0)->move(b.TEKI(8)->left() + 75 + 632.5, b.TEKI(8)->top() + 75 + 605);
    step();
    // Stops the test if the stage-clear window did not open, since the count below would then say
    // nothing about that part of the route.
    ASSERT_TRUE(game.program.form4.isOpen());
    step(51);
    EXPECT_TRUE(b.isOpen());
    // Read once at the end, so the count covers every click and step above.
    EXPECT_EQ(game.toolkit.detachedTouches(), 0u);
}

}  // namespace
}  // namespace panyon
