// The windows' pictures on the headless backend, drawn from the toolkit's draw lists with no
// display: a backend that draws only the area the toolkit says changed, over what it drew
// before, shows every window exactly as the window drawn whole and afresh.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "headless_game.h"
#include "platform/headless/draw_list_image.h"
#include "platform/window.h"
#include "scripted_player.h"

namespace panyon {
namespace {

using testing::HeadlessGame;

// Where the window's last painted picture differs from the window drawn whole: empty when
// they are alike, else the first pixel that differs and how many do.
std::string differenceFromWhole(HeadlessGame& game, const Window& window)
{
    const DrawListImage* painted = game.backend.picture(window);
    if (painted == nullptr) return "not painted";
    const DrawListImage whole = drawnWhole(game.toolkit, window);
    if (*painted == whole) return "";
    int count = 0;
    std::ostringstream first;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            if (painted->at(x, y) == whole.at(x, y)) continue;
            if (count++ == 0) {
                first << std::hex << "at (" << std::dec << x << ", " << y << ") 0x" << std::hex << painted->at(x, y)
                      << " instead of 0x" << whole.at(x, y);
            }
        }
    }
    return first.str() + ", " + std::to_string(count) + " pixels in all";
}

// Paints, then compares every open window with its whole picture; the first difference
// found is kept with what was being done.
struct PictureWatch {
    explicit PictureWatch(HeadlessGame& watched) : game(watched) {}

    HeadlessGame& game;
    std::string fault;
    int compared = 0;

    void check(const std::string& doing)
    {
        game.backend.paint();
        if (!fault.empty()) return;
        for (const Window* window : game.toolkit.openWindows()) {
            const std::string difference = differenceFromWhole(game, *window);
            ++compared;
            if (!difference.empty()) {
                fault = window->caption() + " after " + doing + ": " + difference;
                return;
            }
        }
    }
};

TEST(WindowPictures, WhatChangedPaintedOverTheLastPictureIsTheWholeWindowThroughAWholeGame)
{
    HeadlessGame game(123456);
    PictureWatch watch(game);
    int moves = 0;
    // The whole game paints after every move; every twentieth move the pictures are compared
    // (a fault stays in the picture until something paints over it).
    const testing::PlayReport report = testing::playWholeGame(game, 400000, [&] {
        if (++moves % 20 == 0) watch.check("move " + std::to_string(moves));
        else game.backend.paint();
    });
    ASSERT_TRUE(report.reachedEnding) << report.summary();
    watch.check("the ending");
    EXPECT_EQ(watch.fault, "");
    EXPECT_GT(watch.compared, 300) << "pictures compared";
}

TEST(WindowPictures, WhatChangedPaintedOverTheLastPictureIsTheWholeWindowThroughPauseAndHelp)
{
    HeadlessGame game;
    PictureWatch watch(game);
    watch.check("the start");
    Program& w = game.program;
    game.startBattle();
    Form1& battle = w.form1;
    Form6& help = w.form6;
    const std::vector<std::pair<std::string, std::function<void()>>> moves = {
        {"the first steps", [&] { game.steps(5); }},
        {"the pointer to the left", [&] { game.move(battle, 600, 5200); game.steps(2); }},
        {"a pause under the pointer", [&] { game.press(battle, kRightButton, 600, 5200); }},
        {"the right button let go", [&] { game.release(battle, kRightButton, 600, 5200); }},
        {"resume", [&] { game.click(battle.Command1); game.steps(3); }},
        {"a pause at the far right", [&] {
             game.move(battle, 5000, 3000);
             game.steps(2);
             game.press(battle, kRightButton, 5000, 3000);
             game.release(battle, kRightButton, 5000, 3000);
         }},
        {"help", [&] { game.click(battle.Command2); }},
        {"the wheel over the help", [&] { game.toolkit.input(help, Input::wheel(7, 3000, 2000)); }},
        {"the help's keys", [&] {
             game.press(help, kLeftButton, 3000, 2000);
             game.release(help, kLeftButton, 3000, 2000);
             game.key(help, 34);  // Page Down
             game.key(help, 40);  // Down
         }},
        {"the help's end", [&] { game.key(help, 35); }},
        {"the help closed", [&] { game.click(help.Command1); }},
        {"resume again", [&] { game.click(battle.Command1); game.steps(20); }},
    };
    for (const auto& [doing, move] : moves) {
        move();
        watch.check(doing);
    }
    EXPECT_EQ(watch.fault, "");
    EXPECT_TRUE(game.backend.messageBoxes().empty());
}

TEST(WindowPictures, AWindowIsPaintedOnlyWhileItIsOpen)
{
    HeadlessGame game;
    Window& title = game.program.form3;
    EXPECT_EQ(game.backend.picture(title), nullptr) << "nothing is drawn until a paint";
    game.backend.paint();
    ASSERT_NE(game.backend.picture(title), nullptr);
    EXPECT_EQ(game.backend.picture(title)->width(), 348);
    EXPECT_EQ(game.backend.picture(title)->height(), 209);
    game.startBattle();
    game.backend.paint();
    EXPECT_EQ(game.backend.picture(title), nullptr);
    EXPECT_NE(game.backend.picture(game.program.form1), nullptr);
}

}  // namespace
}  // namespace panyon
