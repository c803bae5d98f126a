// The battle step: one call advances everything that moves or counts in the battle.
// Timer1 runs it in the normal phase and Timer2 in the boss phase; the two phases share
// this code and differ only in the points their Phase rows name.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "game/battle_window.h"
#include "platform/numbers.h"
#include "platform/toolkit.h"

namespace panyon {

// Normal phase: TEKI(0)..TEKI(7) fall by rank * 100 / 3 + 50; a small enemy shot down
// re-enters at -(r * 800 + 500); the step ends in the switch to the boss phase.
const Form1::Phase Form1::kNormalPhase{
    .showsBossHp = false,
    .lastEnemy = 7,
    .fallPerRank = 100,
    .shotDown = {.span = 800, .base = 500},
    .endsInStageClear = false,
};

// Boss phase: HIT follows bossHp, the boss TEKI(8) joins the enemy loop last, small
// enemies fall by rank * 50 / 3 + 50 and re-enter at -(r * 500 + 200) when shot down;
// the step ends in the stage clear.
const Form1::Phase Form1::kBossPhase{
    .showsBossHp = true,
    .lastEnemy = 8,
    .fallPerRank = 50,
    .shotDown = {.span = 500, .base = 200},
    .endsInStageClear = true,
};

// An image that has fallen past the bottom comes back at -(r * 500 + 200), in both phases.
const Form1::ReEntry Form1::kBottomReEntry{.span = 500, .base = 200};

namespace {

constexpr std::int16_t kBoss = 8;

struct Point {
    float x;
    float y;
};

// The centre of a control, each coordinate summed in double precision and stored as a float.
Point centreOf(const Control& control)
{
    return {toSingle(control.left() + control.width() / 2.0), toSingle(control.top() + control.height() / 2.0)};
}

// Strictly inside on all four sides; the two far edges are float sums.
bool centreInside(Point p, const Control& r)
{
    const bool below = p.y > r.top();
    const bool above = r.top() + r.height() > p.y;
    const bool right = p.x > r.left();
    const bool left = r.left() + r.width() > p.x;
    return below && above && right && left;
}

// A count-down counter that has no lower bound in play. It stops at the int32 minimum
// instead of overflowing: every test the rules make of it (below 0, below 1, below -2)
// comes out the same there.
std::int32_t countDown(std::int32_t counter)
{
    return counter == std::numeric_limits<std::int32_t>::min() ? counter : counter - 1;
}

// The step counter stops at the int32 maximum for the same reason: the rules only test it
// against 0.
std::int32_t countUp(std::int32_t counter)
{
    return counter == std::numeric_limits<std::int32_t>::max() ? counter : counter + 1;
}

}  // namespace

void Form1::Timer1_Timer() { battleStep(kNormalPhase); }

void Form1::Timer2_Timer() { battleStep(kBossPhase); }

void Form1::battleStep(const Phase& phase)
{
    Module1& m = module1_;
    if (!m.tickGate(toolkit())) return;

    if (m.firing == 1) tamaderu();

    idleTicks = countDown(idleTicks);
    hurtTicks = countDown(hurtTicks);

    if (m.trueHp < 1) m.trueHp = 0;

    LIFE->setMax(m.maxHp);
    EXB->setMax(m.expNext);

    // The shown HP moves one unit toward the real HP.
    if (m.shownHp > m.trueHp) m.shownHp = sub32(m.shownHp, 1);
    if (m.shownHp < m.trueHp) m.shownHp = add32(m.shownHp, 1);
    LIFE->setValue(m.shownHp);
    if (phase.showsBossHp) HIT->setValue(bossHp);

    if (m.expPending > 0) {
        m.expPending = sub32(m.expPending, 1);
        m.exp = add32(m.exp, 1);
    }

    HPH->setCaption(hudText());
    EXB->setValue(m.exp);
    if (m.exp >= m.expNext) levelUp();

    Waku->setCaption("あなた---Lv" + std::to_string(m.level));

    if (hurtTicks < 1 && idleTicks < -2) ANT->setPicture(HYO(0)->picture());

    tickCount = countUp(tickCount);

    for (std::int16_t i = 0; i <= phase.lastEnemy; ++i) updateEnemy(i, phase);

    // Shots rise; a shot gone above the field is parked at -2000.
    const std::int32_t rise = add32(shotSpeed, mul32(4, m.level));
    for (std::int16_t j = 0; j <= shotMax; ++j) {
        tama(j)->setTop(static_cast<double>(tama(j)->top()) - rise);
        if (tama(j)->top() < kShotGoneAbove) tama(j)->setTop(-2000);
    }

    if (m.shownHp < 1) {
        crash();
        return;
    }

    // The hurt blink alternates the hurt picture and the blank one.
    if (hurtTicks > 0) {
        blink = std::abs(blink - 1);
        ANT->setPicture(HYO(blink + 3)->picture());
    }

    // The damage number rises, slows, then sinks below the field.
    damRise = sub32(damRise, 10);
    dam->setTop(static_cast<double>(dam->top()) - damRise);
    if (dam->top() >= Height()) damRise = 0;

    if (!phase.endsInStageClear) {
        if (enemiesLeft <= 0) switchToBossPhase();
    } else if (bossHp <= 0) {
        stageClear();
    }
}

// The HUD: HP over maximum HP, the score between "Point" and "pts", experience over the
// experience needed, on three lines.
std::string Form1::hudText() const
{
    const Module1& m = module1_;
    return "HP   " + std::to_string(m.shownHp) + "/" + std::to_string(m.maxHp) + m.crlf + "Point" +
           std::to_string(m.totalPoint) + "pts" + m.crlf + "EX   " + std::to_string(m.exp) + "/" +
           std::to_string(m.expNext);
}

void Form1::levelUp()
{
    Module1& m = module1_;
    m.expNext = roundToInt32(m.expNext * 1.2);
    m.level = add32(m.level, 1);
    m.totalPoint = add32(m.totalPoint, mul32(100, m.level));
    m.exp = 0;
    const float r = toolkit().rnd();
    m.maxHp = roundToInt32(static_cast<double>(add32(m.maxHp, 5)) + 6.0 * r);
    m.trueHp = m.maxHp;
    toolkit().beep();
}

// One enemy's part of the step: it moves, comes back above the window once it is past
// the bottom (measured against the outer width), may hit the ship, and is tested against
// every shot at its place as it now stands, parked shots included.
void Form1::updateEnemy(std::int16_t i, const Phase& phase)
{
    PictureBox& enemy = *TEKI(i);
    if (i == kBoss) {
        moveBoss();
    } else {
        enemy.setTop(static_cast<double>(enemy.top()) + mul32(module1_.rank, phase.fallPerRank) / 3.0 + 50);
    }
    if (enemy.top() >= Width()) reEnter(enemy, kBottomReEntry);
    // The ship is safe for a while after each hit.
    if (centreInside(centreOf(*ANT), enemy) && hurtTicks < 1) hitShip(i);
    for (std::int16_t j = 0; j <= shotMax; ++j) {
        if (centreInside(centreOf(*tama(j)), enemy)) shotHits(i, j, phase);
    }
}

// The damage grows with the rank and, by a random part, with the enemy's index / 4: the
// later enemies and the boss hit harder.
void Form1::hitShip(std::int16_t i)
{
    Module1& m = module1_;
    ANT->setPicture(HYO(3)->picture());
    const float r1 = toolkit().rnd();
    const float r2 = toolkit().rnd();
    const double k = std::floor(i / 4.0);
    damage = roundToInt32(r1 * k + static_cast<double>(20.0f * r2) + mul32(5, m.rank));
    m.trueHp = sub32(m.trueHp, damage);
    damRise = 100;
    dam->setTop(ANT->top());
    dam->setLeft(ANT->left());
    hurtTicks = 50;
    dam->setCaption(std::to_string(damage));
}

// A shot that hits the boss takes the level from its HP; a small enemy shot down comes
// back above the window and pays out. The shot is parked either way.
void Form1::shotHits(std::int16_t i, std::int16_t j, const Phase& phase)
{
    Module1& m = module1_;
    if (i == kBoss) {
        bossHp = sub32(bossHp, m.level);
        if (bossHp < 1) bossHp = 0;
    } else {
        reEnter(*TEKI(i), phase.shotDown);
        m.expPending = add32(m.expPending, m.rank);
        m.totalPoint = add32(m.totalPoint, mul32(2, m.rank));
        enemiesLeft = sub32(enemiesLeft, 1);
    }
    tama(j)->setTop(-2000);
}

// Sends an enemy back above the window at a random place across the outer height (which
// exceeds the field's width, so it may land right of the field). Each product is formed
// exactly and rounded once, when it is stored.
void Form1::reEnter(PictureBox& enemy, ReEntry to)
{
    const float r1 = toolkit().rnd();
    enemy.setLeft(r1 * (static_cast<double>(Height()) - enemy.height()));
    const float r2 = toolkit().rnd();
    enemy.setTop(-(r2 * to.span + to.base));
}

// The boss moves diagonally and bounces: a bounce only turns the direction round, so the
// boss may stand partly beyond an edge for a step.
void Form1::moveBoss()
{
    PictureBox* boss = TEKI(kBoss);
    boss->setLeft(static_cast<double>(boss->left()) + bossDx);
    boss->setTop(static_cast<double>(boss->top()) + bossDy);
    if (boss->left() < 0) bossDx = sub32(0, bossDx);
    if (boss->left() + boss->width() > Width()) bossDx = sub32(0, bossDx);
    if (boss->top() < 0) bossDy = sub32(0, bossDy);
    if (boss->top() + boss->height() > Height()) bossDy = sub32(0, bossDy);
}

// The ship falls out of the window a tenth of a twip at a time, then the game is over.
void Form1::crash()
{
    ANT->setPicture(HYO(3)->picture());
    const double bottom = Height();
    for (double t = ANT->top(); t <= bottom; t += 0.1) ANT->setTop(t);
    toolkit().unload(*this);
    toolkit().show(exits_.gameOver);
}

void Form1::switchToBossPhase()
{
    Module1& m = module1_;
    for (std::int16_t k = 0; k <= 3; ++k) {
        const float r = toolkit().rnd();
        TEKI(k)->setTop(-(r * 400.0 + 500));
    }
    Timer1->setInterval(0);
    Timer2->setInterval(1);
    TEKI(kBoss)->setTop(800);
    Waku->setHeight(1215);
    const float r = toolkit().rnd();
    m.bossPic = roundToInt32(std::fabs(std::floor(r * 4.0f - 1.0f)));
    TEKI(kBoss)->setPicture(TEH(m.bossPic)->picture());
}

// The boss has fallen: the stage-clear window takes over, then the bonus is credited.
void Form1::stageClear()
{
    Module1& m = module1_;
    toolkit().unload(*this);
    toolkit().show(exits_.stageClear);
    m.expPending = roundToInt32(mul32(m.rank, 30) / 2.0 + m.expPending + 40);
    m.totalPoint = add32(m.totalPoint, mul32(300, m.rank));
}

}  // namespace panyon
