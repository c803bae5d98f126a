/*
 * Plays a headless game in rounds: each looks at which window is open and makes one move, either a
 * click on that window's button or a single clock step. In a battle the round scores the field's
 * columns from the enemies' present places, steers to the best one, keeps the button held and lets
 * one step run. Counts build up in the report as rounds pass, while level and score are read once
 * at the end. Too many rounds without a battle step end play as a stall.
 */
#include "scripted_player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace panyon::testing {

namespace {

constexpr float kShipY = 5200;     // the ship's centre line, low in the field
constexpr float kFieldRight = 5600;

void clickAt(HeadlessGame& game, Window& window, const Control& button)
{
    const float x = button.left() + button.width() / 2;
    const float y = button.top() + button.height() / 2;
    game.press(window, kLeftButton, x, y);
    game.release(window, kLeftButton, x, y);
}

struct Rect {
    float left, top, width, height;
    float right() const { return left + width; }
    float bottom() const { return top + height; }
};

// Picks the column for the ship: the one with the most enemies above it to shoot, among the
// columns where nothing is about to come down on the ship.
float chooseColumn(const Form1& b, float current)
{
    // Index 8 joins the list only while Timer2 has an interval, and its place in the vector is
    // what marks it as the boss below.
    const bool bossPhase = b.Timer2->interval() > 0;
    std::vector<Rect> enemies;
    for (int i = 0; i <= (bossPhase ? 8 : 7); ++i) {
        const PictureBox* e = b.TEKI(i);
        enemies.push_back({e->left(), e->top(), e->width(), e->height()});
    }
    const float bossReach = bossPhase ? 3.0f * static_cast<float>(std::abs(b.bossDx)) : 0.0f;

    float best = current;
    // Lower than any score, so a column is chosen even when every one is dangerous.
    double bestScore = -std::numeric_limits<double>::infinity();
    for (float x = 300; x <= kFieldRight; x += 150) {
        double danger = 0;
        double targets = 0;
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            const Rect& e = enemies[i];
            const bool boss = i == 8;
            const float reach = boss ? bossReach : 120.0f;
            const bool inColumn = e.left - reach < x && x < e.right() + reach;
            const float above = boss ? 1600.0f + bossReach : 1400.0f;
            // y grows downwards: a small enemy is a threat once its bottom passes 5200 - 1400 =
            // 3800, until its top reaches 5600.
            if (inColumn && e.bottom() > kShipY - above && e.top < kShipY + 400) danger += boss ? 3 : 1;
            // A target must stand directly over x, and a lower one is worth more: a top of 3000
            // adds 0.5, one above the field adds nothing.
            if (e.left < x && x < e.right() && e.bottom() < kShipY - 300) {
                targets += (boss ? 4.0 : 1.0) + std::max(0.0, static_cast<double>(e.top)) / 6000.0;
            }
        }
        // One threat outweighs all targets, which together stay below 20. The distance term is at
        // most 5250 / 20000 = 0.26, so it only decides between nearly equal columns.
        const double score = targets - 100.0 * danger - std::abs(x - current) / 20000.0;
        if (score > bestScore) {
            bestScore = score;
            best = x;
        }
    }
    return best;
}

}  // namespace

std::string PlayReport::summary() const
{
    std::ostringstream out;
    out << (reachedEnding ? "reached the ending" : "did not reach the ending") << ": " << steps << " battle steps, "
        << kills << " kills, level " << level << ", " << crashes << " crashes, final score " << finalScore;
    if (!stalled.empty()) out << "; stalled: " << stalled;
    return out.str();
}

// The open windows' captions, for a report of where play stalled.
std::string openWindows(const HeadlessGame& game)
{
    std::string list;
    for (const std::string& caption : game.openCaptions()) list += (list.empty() ? "" : ", ") + ("「" + caption + "」");
    return list.empty() ? "none" : list;
}

// The stage-clear window hands over after 51 steps and the player continues at the first
// sight of the game-over window: far fewer rounds than this pass without a battle step.
constexpr int kMostRoundsWithoutABattleStep = 500;

PlayReport playWholeGame(HeadlessGame& game, std::int64_t stepBudget, const std::function<void()>& afterEachMove)
{
    PlayReport report;
    Program& w = game.program;
    float pointerX = 2767.5f;
    bool sawGameOver = false;
    int roundsWithoutABattleStep = 0;
    for (bool first = true; report.steps < stepBudget && !game.toolkit.ended(); first = false) {
        // Called at the head of the next round, so that one place serves the branches that leave
        // by continue as well.
        if (!first && afterEachMove) afterEachMove();
        if (++roundsWithoutABattleStep > kMostRoundsWithoutABattleStep) {
            report.stalled = std::to_string(kMostRoundsWithoutABattleStep) +
                             " rounds without a battle step; open windows: " + openWindows(game);
            break;
        }
        if (w.form5.isOpen()) {
            report.reachedEnding = true;
            break;
        }
        if (w.form3.isOpen()) {
            clickAt(game, w.form3, *w.form3.Command1(0));
            continue;
        }
        if (w.form2.isOpen()) {
            // The window may stay open for several rounds; only the first sight of it counts as a
            // crash.
            if (!sawGameOver) ++report.crashes;
            sawGameOver = true;
            clickAt(game, w.form2, *w.form2.Command2);
            continue;
        }
        sawGameOver = false;
        if (!w.form1.isOpen()) {
            game.steps(1);  // the stage-clear animation plays by itself
            continue;
        }
        Form1& b = w.form1;
        pointerX = chooseColumn(b, pointerX);
        game.move(b, pointerX, kShipY, game.m.firing == 1 ? kLeftButton : 0);
        if (game.m.firing != 1) game.press(b, kLeftButton, pointerX, kShipY);
        const std::int32_t left = b.enemiesLeft;
        const std::int32_t ticks = b.tickCount;
        game.steps(1);
        // A step that closes the battle may leave tickCount as it was, so only a battle still open
        // counts as stalled.
        if (b.tickCount == ticks && b.isOpen()) {
            report.stalled = "the battle took no step in 200 ms of the clock; open windows: " + openWindows(game);
            break;
        }
        ++report.steps;
        roundsWithoutABattleStep = 0;
        // Only a fall adds kills: 12 to 10 adds 2, and a rise is ignored.
        if (b.isOpen() && b.enemiesLeft < left) report.kills += left - b.enemiesLeft;
    }
    report.level = game.m.level;
    report.finalScore = game.m.totalPoint;
    return report;
}

}  // namespace panyon::testing
