// The title window on the headless backend: its design, the start and quit buttons.
#include <gtest/gtest.h>

#include "headless_game.h"

namespace panyon {
namespace {

using testing::HeadlessGame;

// Starts the whole program on the headless backend and checks the title window from outside. The
// first test compares its properties and controls with literal design values. The others send a
// key, a click or a close request and then look at the open windows, the game's variables and
// whether the toolkit has ended. Each test builds its own HeadlessGame, so each one begins at the
// freshly opened title.
TEST(TitleWindow, OpensAtStartUpAsDesigned)
{
    HeadlessGame game;
    Form3& title = game.program.form3;
    ASSERT_EQ(game.toolkit.openWindows(), std::vector<Window*>{&title});
    EXPECT_EQ(title.caption(), "タイトル");
    EXPECT_EQ(title.clientWidth(), 5220);
    EXPECT_EQ(title.clientHeight(), 3135);
    EXPECT_EQ(title.design().backColor, (Rgb{0, 0, 64}));
    EXPECT_FALSE(title.design().systemMenu || title.design().closeBox || title.design().minimizeBox);
    EXPECT_STREQ(title.design().icon, "iconHeroine");
    EXPECT_EQ(title.focused(), title.Command1(0)) << "the start button has the focus";

    struct Row {
        Control* control;
        float left, top, width, height;
    };
    const Row rows[] = {
        {title.StatusBar1, 0, 2865, 5220, 270},  {title.Command2, 2400, 1200, 2415, 495},
        {title.Command1(0), 2400, 600, 2415, 495}, {title.Label1(2), 2055, 1800, 2925, 315},
        {title.Label1(1), 120, 2520, 4695, 315},  {title.Label1(0), 1995, 120, 2985, 405},
        {title.Image1, 0, 0, 1845, 2445},
    };
    // The rows name controls of several kinds, so the loop asks for the kind at run time: a
    // label's box depends on the measured caption, while the others must match the table exactly.
    for (const Row& r : rows) {
        EXPECT_EQ(r.control->top(), r.top) << r.control->name();
        if (const auto* label = dynamic_cast<const Label*>(r.control)) {
            // The labels keep their designed boxes, grown about their centres where the
            // caption in the fonts at hand needs more room.
            const TextSize text = game.toolkit.measureText(label->font(), label->caption());
            EXPECT_EQ(label->width(), std::max(r.width, text.width)) << label->caption();
            EXPECT_EQ(label->height(), std::max(r.height, text.height)) << label->caption();
            // The middle is compared, not the left edge, because a widened label moves left by
            // half its growth. Label1(0) is designed at 1995 with width 2985; were its text 3225
            // wide, the left would be 1875 and the middle still 3487.5.
            EXPECT_EQ(label->left() + label->width() / 2, r.left + r.width / 2) << label->caption();
            // The height grows downwards from the designed top; the middle is kept in the
            // horizontal direction alone.
            EXPECT_EQ(label->top(), r.top);
        } else {
            EXPECT_EQ(r.control->left(), r.left) << r.control->name();
            EXPECT_EQ(r.control->width(), r.width) << r.control->name();
            EXPECT_EQ(r.control->height(), r.height) << r.control->name();
        }
    }
    EXPECT_EQ(title.StatusBar1->panelText(), "マウスの左＆真中＆キーボードのＡ：玉を出す　右：ポーズ");
    EXPECT_EQ(title.StatusBar1->panelWidth(), 5190);
    EXPECT_EQ(title.Command1(0)->caption(), "れっつ　ごう");
    EXPECT_EQ(title.Command1(0)->font(), (Font{"ＭＳ Ｐゴシック", 15.75f, true}));
    EXPECT_EQ(title.Command2->caption(), "やめとくよ");
    EXPECT_EQ(title.Command2->font(), (Font{"ＭＳ Ｐゴシック", 18, true}));
    EXPECT_EQ(title.Label1(0)->caption(), "ぱにょんげえむ");
    EXPECT_EQ(title.Label1(0)->foreColor(), (Rgb{255, 128, 0}));
    EXPECT_EQ(title.Label1(0)->font(), (Font{"ＭＳ Ｐゴシック", 20.25f, true, true, true}));
    EXPECT_EQ(title.Label1(1)->foreColor(), (Rgb{255, 0, 255}));
    EXPECT_EQ(title.Label1(1)->font(), (Font{"ＭＳ Ｐゴシック", 14.25f, true, false, true}));
    EXPECT_EQ(title.Label1(2)->caption(), "完全マウス対応！？");
    EXPECT_EQ(title.Label1(2)->foreColor(), (Rgb{0, 128, 0}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(title.Label1(i)->transparent());
        EXPECT_EQ(title.Label1(i)->alignment(), Alignment::Centre);
    }
    // An assertion that stops the test, because the next line reads through the picture.
    ASSERT_TRUE(title.Image1->picture());
    EXPECT_EQ(title.Image1->picture()->resource, "picHeroineFront");
    EXPECT_TRUE(title.Image1->border());
    EXPECT_TRUE(title.Image1->stretch());
}

TEST(TitleWindow, StartRunsTheNewGameClosesTheTitleAndShowsTheBattle)
{
    HeadlessGame game;
    // A value other than zero, so that a reset by the new game would show.
    game.m.totalPoint = 55;  // left alone by the new game
    game.key(game.program.form3, 13);  // Enter on the focused start button
    EXPECT_EQ(game.m.maxHp, 30);
    EXPECT_EQ(game.m.rank, 1);
    EXPECT_EQ(game.m.level, 1);
    EXPECT_EQ(game.m.expNext, 10);
    EXPECT_EQ(game.m.totalPoint, 55);
    EXPECT_FALSE(game.program.form3.isOpen());
    EXPECT_EQ(game.toolkit.openWindows(), std::vector<Window*>{&game.program.form1});
    EXPECT_FALSE(game.toolkit.ended());
}

TEST(TitleWindow, QuitShowsTheMessageBoxThenEndsWithStatusZero)
{
    HeadlessGame game;
    bool openWhileAsking = false;
    // The hook must be in place before the click. It records the state while the box is up, and
    // the flag starts false so that a hook that did not run fails the test as well.
    game.backend.onMessageBox = [&](const HeadlessBackend::MessageBox&) {
        openWhileAsking = game.program.form3.isOpen() && !game.toolkit.ended();
    };
    game.click(game.program.form3.Command2);
    // Stops the test when no box was shown, since the lines below index the first one.
    ASSERT_EQ(game.backend.messageBoxes().size(), 1u);
    EXPECT_EQ(game.backend.messageBoxes()[0].text, "なにーーー！？");
    EXPECT_EQ(game.backend.messageBoxes()[0].title, "やめとくよ");
    EXPECT_EQ(game.backend.messageBoxes()[0].owner, &game.program.form3) << "over the title window";
    EXPECT_TRUE(openWhileAsking) << "the program ends only after the box is dismissed";
    EXPECT_TRUE(game.toolkit.ended());
    EXPECT_EQ(game.backend.quitStatus(), 0);
    EXPECT_TRUE(game.toolkit.openWindows().empty());
}

TEST(TitleWindow, IgnoresTheWindowManagersCloseRequest)
{
    HeadlessGame game;
    // The design has no close box, so the request must leave both the window and the program as
    // they were.
    game.toolkit.input(game.program.form3, Input::closeRequest());
    EXPECT_TRUE(game.program.form3.isOpen());
    EXPECT_FALSE(game.toolkit.ended());
}

}  // namespace
}  // namespace panyon
