// A battle on the headless backend, with helpers that set up the field exactly.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "headless_game.h"
#include "platform/numbers.h"

namespace panyon::testing {

struct BattleFixture : ::testing::Test {
    HeadlessGame game;
    Form1& b = game.program.form1;
    Module1& m = game.m;

    BattleFixture() { game.startBattle(); }

    // Reopens the battle window at another rank, as the stage clear does, closing whatever
    // window the last battle handed over to.
    void restartAtRank(std::int32_t rank)
    {
        m.rank = rank;
        game.toolkit.dispatch([&] {
            for (Window* w : {static_cast<Window*>(&b), static_cast<Window*>(&game.program.form2),
                              static_cast<Window*>(&game.program.form4)}) {
                game.toolkit.unload(*w);
            }
            game.toolkit.show(b);
        });
    }

    // Sends every small enemy far up and to the right, where it meets nothing for hundreds
    // of steps, and parks every shot.
    void clearField()
    {
        for (int i = 0; i <= 7; ++i) b.TEKI(i)->move(30000, -30000);
        for (int j = 0; j <= 13; ++j) b.tama(j)->setTop(-2000);
    }

    void step(int count = 1) { game.steps(count); }

    // Clears the field, runs a step, then lets the shown HP run out: the next step crashes
    // the ship and opens the game-over window.
    void crashShip()
    {
        clearField();
        step();
        m.shownHp = 1;
        m.trueHp = 0;
        step();
    }

    // The fall of a small enemy in one step of this phase.
    double fall(std::int32_t perRank = 100) const { return m.rank * perRank / 3.0 + 50; }

    // A top that the fall of one step brings exactly onto target.
    float topBeforeFall(float target, std::int32_t perRank = 100) const
    {
        float t = static_cast<float>(target - fall(perRank));
        for (int i = 0; i < 64 && toSingle(static_cast<double>(t) + fall(perRank)) != target; ++i) {
            t = std::nextafter(t, toSingle(static_cast<double>(t) + fall(perRank)) < target ? 1e9f : -1e9f);
        }
        EXPECT_EQ(toSingle(static_cast<double>(t) + fall(perRank)), target);
        return t;
    }

    // Places enemy i so that after its fall the ship's centre lies inside it.
    void putEnemyOnShip(int i)
    {
        const float centreX = b.ANT->left() + b.ANT->width() / 2;
        const float centreY = b.ANT->top() + b.ANT->height() / 2;
        b.TEKI(i)->move(centreX - 300, static_cast<double>(centreY) - 275 - fall());
    }
};

}  // namespace panyon::testing
