// A scripted player plays a whole game headless, from the title window to the ending.
#include <gtest/gtest.h>

#include <iostream>

#include "scripted_player.h"

namespace panyon {
namespace {

using testing::HeadlessGame;
using testing::PlayReport;

TEST(WholeGame, AScriptedPlayerReachesTheEndingThroughAllTenRanks)
{
    HeadlessGame game(123456);
    const PlayReport report = testing::playWholeGame(game, 400000);
    std::cout << report.summary() << "\n";
    RecordProperty("summary", report.summary());
    ASSERT_TRUE(report.reachedEnding) << report.summary();
    EXPECT_EQ(game.m.rank, 10);
    EXPECT_EQ(game.program.form5.Label2->caption(), "TOTAL POINT:" + std::to_string(game.m.totalPoint));
    EXPECT_GT(report.kills, 0);
    EXPECT_TRUE(game.backend.messageBoxes().empty()) << "no run-time error on the way";
    EXPECT_EQ(game.toolkit.detachedTouches(), 0u);
}

}  // namespace
}  // namespace panyon
