/*
 * Works out a second time, from a snapshot taken beforehand, what the battle, the panel or the
 * record must look like afterwards, and compares that with the live program. For a battle step the
 * caller takes snapshotBattle, lets exactly one step run and hands both to checkBattleStep, where
 * expectStep replays the step on plain numbers with a copy of the random generator. Panel inputs
 * go the same way through snapshotPanel and checkPanelAfterInput, while the tick gate and the
 * record are compared from plain values. Each check returns an empty string when the rules hold,
 * or else the first problem in words. Nothing is kept between calls.
 */
#include "fuzz/rule_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace panyon::fuzz {

namespace {

// The top of a shot that is out of play. A slot counts as free at any top below -400, so a parked
// one is well inside that range.
constexpr float kParked = -2000;
// The boss is the last of the nine enemy places; 0 to 7 are the ordinary enemies.
constexpr int kBoss = 8;

Place placeOf(const Control& control) { return {control.left(), control.top(), control.width(), control.height()}; }

// The counters the steps move without a bound in play stop at the int32 limits.
std::int64_t countedDown(std::int32_t value)
{
    // Widening before the subtraction keeps it from overflowing an int32; at the lowest int32 the
    // count stays where it is.
    return value == std::numeric_limits<std::int32_t>::min() ? value : std::int64_t{value} - 1;
}
std::int64_t countedUp(std::int32_t value)
{
    return value == std::numeric_limits<std::int32_t>::max() ? value : std::int64_t{value} + 1;
}

// Collects the first problem found, in words, after the name of the check that found it.
class Findings {
public:
    // Later problems are dropped once one is held, so the order of the checks decides which one is
    // reported.
    template <typename... Parts>
    void add(const char* check, const Parts&... parts)
    {
        if (!first_.empty()) return;
        std::ostringstream out;
        // Nine significant digits are enough to tell any two different floats apart, so a mismatch
        // never prints as two equal numbers.
        out.precision(9);
        out << check << ": ";
        (out << ... << parts);
        first_ = out.str();
    }
    template <typename... Parts>
    void check(const char* check, bool holds, const Parts&... parts)
    {
        if (!holds) add(check, parts...);
    }
    // Both sides are compared as 64-bit values. An expected number that has grown past the int32
    // range therefore shows up as a difference instead of wrapping onto a matching value.
    template <typename Expected, typename Actual>
    void same(const char* check, const char* what, Expected expected, Actual actual)
    {
        const auto want = static_cast<std::int64_t>(expected);
        const auto got = static_cast<std::int64_t>(actual);
        if (want != got) add(check, what, " is ", got, ", the rules give ", want);
    }
    const std::string& first() const { return first_; }

private:
    std::string first_;
};

}  // namespace

RecordNumbers recordNumbers(const Module1& m)
{
    // Filled by position, so this order must stay the same as the order of the fields in
    // RecordNumbers.
    return {m.shownHp, m.trueHp, m.maxHp, m.exp, m.expNext, m.level, m.expPending, m.rank, m.totalPoint, m.firing};
}

// Must be called before the step runs, as the step overwrites these values. The generator is
// copied along with the rest, so a replay can draw the same numbers without moving the live one
// on.
BattleSnapshot snapshotBattle(Program& program)
{
    const Form1& battle = program.form1;
    BattleSnapshot s{};
    s.record = recordNumbers(program.module1);
    s.idleTicks = battle.idleTicks;
    s.shotSpeed = battle.shotSpeed;
    s.tickCount = battle.tickCount;
    s.hurtTicks = battle.hurtTicks;
    s.blink = battle.blink;
    s.damage = battle.damage;
    s.damRise = battle.damRise;
    s.enemiesLeft = battle.enemiesLeft;
    s.bossHp = battle.bossHp;
    s.bossDx = battle.bossDx;
    s.bossDy = battle.bossDy;
    s.shotMax = battle.shotMax;
    s.bossPic = program.module1.bossPic;
    // The boss phase has no flag of its own here: it is on while Timer2 has an interval above
    // zero.
    s.bossPhase = battle.Timer2->interval() > 0;
    s.outerWidth = battle.Width();
    s.outerHeight = battle.Height();
    s.ship = placeOf(*battle.ANT);
    s.shipPicture = battle.ANT->picture();
    for (std::size_t i = 0; i < s.enemies.size(); ++i) s.enemies[i] = placeOf(*battle.TEKI(static_cast<int>(i)));
    s.bossPicture = battle.TEKI(kBoss)->picture();
    for (std::size_t j = 0; j < s.shots.size(); ++j) s.shots[j] = placeOf(*battle.tama(static_cast<int>(j)));
    s.dam = placeOf(*battle.dam);
    s.damCaption = battle.dam->caption();
    s.panel = placeOf(*battle.Waku);
    for (std::size_t k = 0; k < s.shipLooks.size(); ++k) s.shipLooks[k] = battle.HYO(static_cast<int>(k))->picture();
    for (std::size_t k = 0; k < s.bossLooks.size(); ++k) s.bossLooks[k] = battle.TEH(static_cast<int>(k))->picture();
    s.random = program.toolkit.random();
    s.draws = program.toolkit.random().draws();
    return s;
}

namespace {

struct Point {
    float x;
    float y;
};

// A control's centre: each coordinate summed in double precision, then made a float.
Point centreOf(const Place& p)
{
    return {static_cast<float>(static_cast<double>(p.left) + p.width / 2.0),
            static_cast<float>(static_cast<double>(p.top) + p.height / 2.0)};
}

// Strictly inside on all four sides; the far edges are float sums.
bool centreInside(Point p, const Place& r)
{
    // A point on an edge is outside: with left 100 and width 50, both x = 100 and x = 150 miss.
    // Summing in another precision could shift an edge and turn a near miss into a hit.
    return p.y > r.top && r.top + r.height > p.y && p.x > r.left && r.left + r.width > p.x;
}

float single(double value) { return static_cast<float>(value); }
// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int64_t rounded(double value) { return static_cast<std::int64_t>(std::nearbyint(value)); }

// The battle step as the rules give it, worked out from the snapshot alone.
struct ExpectedStep {
    std::int64_t trueHp = 0;  // wider than the record's: a contact may take it far down
    std::int64_t idleTicks = 0, tickCount = 0, hurtTicks = 0, blink = 0, damage = 0, damRise = 0;
    std::int64_t enemiesLeft = 0, bossHp = 0, bossDx = 0, bossDy = 0, bossPic = 0;
    std::int64_t exp = 0, expPending = 0, expNext = 0, level = 0, maxHp = 0, totalPoint = 0, shownHp = 0;
    std::array<Place, 9> enemies{};
    std::array<Place, 14> shots{};
    Place dam{};
    std::string damCaption;
    Picture shipPicture;
    Picture bossPicture;
    float lifeMax = 0, lifeValue = 0, exbMax = 0, exbValue = 0, hitValue = 0;
    std::string hud;
    std::string panelCaption;
    bool crashed = false;
    bool cleared = false;
    bool switched = false;
    std::uint64_t draws = 0;
};

// The stages must keep their order: later ones read what earlier ones changed, and every random
// draw has to fall in the same place in the sequence. The snapshot stays untouched; all changes go
// to the returned copy.
ExpectedStep expectStep(const BattleSnapshot& b, const std::string& crlf)
{
    ExpectedStep e;
    RandomGenerator random = b.random;
    const auto draw = [&] {
        // Counted so that checkBattleStep can compare the number of draws with the live
        // generator's own count.
        ++e.draws;
        return random.next();
    };
    const std::int64_t rank = b.record.rank;
    e.shownHp = b.record.shownHp;
    e.trueHp = b.record.trueHp;
    e.maxHp = b.record.maxHp;
    e.exp = b.record.exp;
    e.expNext = b.record.expNext;
    e.level = b.record.level;
    e.expPending = b.record.expPending;
    e.totalPoint = b.record.totalPoint;
    e.blink = b.blink;
    e.damage = b.damage;
    e.damRise = b.damRise;
    e.enemiesLeft = b.enemiesLeft;
    e.bossHp = b.bossHp;
    e.bossDx = b.bossDx;
    e.bossDy = b.bossDy;
    e.bossPic = b.bossPic;
    e.enemies = b.enemies;
    e.shots = b.shots;
    e.dam = b.dam;
    e.damCaption = b.damCaption;
    e.shipPicture = b.shipPicture;
    e.bossPicture = b.bossPicture;
    // The slot loops run up to and including shotMax but stay inside the array: a shotMax of 20 is
    // cut to 13, the last of the 14 slots. A negative one makes the loops do nothing.
    const int lastShot = std::min<int>(b.shotMax, static_cast<int>(b.shots.size()) - 1);
    const Picture front = b.shipLooks[0];
    const Picture hurt = b.shipLooks[3];

    // Fire: the first free slot takes a shot from the ship's top and centre line.
    if (b.record.firing == 1) {
        // The break limits fire to one shot a step; when no slot is free, none is fired. The
        // shot's left edge, not its centre, goes on the ship's centre line.
        for (int j = 0; j <= lastShot; ++j) {
            Place& shot = e.shots[static_cast<std::size_t>(j)];
            if (shot.top < -400) {
                shot.top = b.ship.top;
                shot.left = single(static_cast<double>(b.ship.left) + b.ship.width / 2.0);
                break;
            }
        }
    }
    e.idleTicks = countedDown(b.idleTicks);
    e.hurtTicks = countedDown(b.hurtTicks);
    // A contact may have left the real HP below zero in the step before; it is brought back to
    // zero here, before the shown HP moves toward it.
    if (e.trueHp < 1) e.trueHp = 0;
    e.lifeMax = static_cast<float>(e.maxHp);
    e.exbMax = static_cast<float>(e.expNext);
    // The shown HP follows the real HP by one a step, and the crash test below reads the shown
    // one. After a fatal hit with 12 shown, the ship flies on until those 12 have drained. A new
    // game's shown HP of 0 must also rise here first, or its first step would end as a crash.
    if (e.shownHp > e.trueHp) --e.shownHp;
    if (e.shownHp < e.trueHp) ++e.shownHp;
    e.lifeValue = static_cast<float>(e.shownHp);
    // Read before this step's shots land, so the boss's bar trails the boss HP by one step.
    e.hitValue = static_cast<float>(e.bossHp);
    // Experience is paid out one point a step from the pending amount, so a large award spreads
    // over many steps.
    if (e.expPending > 0) {
        --e.expPending;
        ++e.exp;
    }
    // Put together before the level-up below, so the step that reaches 10/10 still shows 10/10,
    // with the old maximum HP. The bars' limits are taken early in the same way.
    e.hud = "HP   " + std::to_string(e.shownHp) + "/" + std::to_string(e.maxHp) + crlf + "Point" +
            std::to_string(e.totalPoint) + "pts" + crlf + "EX   " + std::to_string(e.exp) + "/" +
            std::to_string(e.expNext);
    e.exbValue = static_cast<float>(e.exp);
    // The experience needed grows by a fifth, rounded: 10, 12, 14 (from 14.4), 17 (from 16.8).
    // Points use the new level, so reaching level 2 adds 200. With a maximum HP of 30 and a draw
    // of 0.5 the new maximum is 38, and the real HP is filled up to it.
    if (e.exp >= e.expNext) {
        e.expNext = rounded(static_cast<double>(e.expNext) * 1.2);
        ++e.level;
        e.totalPoint += 100 * e.level;
        e.exp = 0;
        const float r = draw();
        e.maxHp = rounded(static_cast<double>(e.maxHp + 5) + 6.0 * r);
        e.trueHp = e.maxHp;
    }
    // Unlike the HUD text, this follows the level-up and shows the new level in the same step.
    e.panelCaption = "あなた---Lv" + std::to_string(e.level);
    // Both counts were lowered above, so the values tested are this step's. A contact further down
    // may still replace the picture.
    if (e.hurtTicks < 1 && e.idleTicks < -2) e.shipPicture = front;
    e.tickCount = countedUp(b.tickCount);

    // The enemies in turn, each with its re-entry, contact and shots before the next.
    const int lastEnemy = b.bossPhase ? kBoss : kBoss - 1;
    // At rank 1 an enemy falls 100/3 + 50, about 83.3 twips a step, and in the boss phase 50/3 +
    // 50, about 66.7.
    const double fallPerRank = b.bossPhase ? 50 : 100;
    // Always two draws, left before top; swapping them would change both places. With span 500,
    // base 200 and a second draw of 0.5 the new top is -450.
    const auto reEnter = [&](Place& enemy, double span, double base) {
        const float r1 = draw();
        enemy.left = single(r1 * (static_cast<double>(b.outerHeight) - enemy.height));
        const float r2 = draw();
        enemy.top = single(-(r2 * span + base));
    };
    const Point ship = centreOf(b.ship);
    for (int i = 0; i <= lastEnemy; ++i) {
        Place& enemy = e.enemies[static_cast<std::size_t>(i)];
        if (i == kBoss) {
            // The boss moves first and turns afterwards, so it may stand past an edge for a step;
            // the reversed direction takes effect on the next one.
            enemy.left = single(static_cast<double>(enemy.left) + static_cast<double>(e.bossDx));
            enemy.top = single(static_cast<double>(enemy.top) + static_cast<double>(e.bossDy));
            if (enemy.left < 0) e.bossDx = -e.bossDx;
            if (enemy.left + enemy.width > b.outerWidth) e.bossDx = -e.bossDx;
            if (enemy.top < 0) e.bossDy = -e.bossDy;
            if (enemy.top + enemy.height > b.outerHeight) e.bossDy = -e.bossDy;
        } else {
            enemy.top = single(static_cast<double>(enemy.top) + static_cast<double>(rank) * fallPerRank / 3.0 + 50);
        }
        if (enemy.top >= b.outerWidth) reEnter(enemy, 500, 200);
        // The hurt count is set to 50 on a contact, so a second enemy over the ship in the same
        // step does nothing, and neither does any enemy until the count has run out.
        if (centreInside(ship, enemy) && e.hurtTicks < 1) {
            e.shipPicture = hurt;
            const float r1 = draw();
            const float r2 = draw();
            const double k = std::floor(i / 4.0);
            // The factor k is 0 for enemies 0 to 3, 1 for 4 to 7 and 2 for the boss, yet both
            // draws are taken even when it is 0. The boss at rank 2 with draws 0.5 and 0.25 does 1
            // + 5 + 10 = 16 damage.
            e.damage = rounded(r1 * k + static_cast<double>(20.0f * r2) + static_cast<double>(5 * rank));
            e.trueHp -= e.damage;
            e.damRise = 100;
            e.dam.top = b.ship.top;
            e.dam.left = b.ship.left;
            e.hurtTicks = 50;
            e.damCaption = std::to_string(e.damage);
        }
        // Shots are tested against the enemy's place after its move, and a hit sends an ordinary
        // enemy away at once, so the remaining slots are tested against its new place.
        for (int j = 0; j <= lastShot; ++j) {
            Place& shot = e.shots[static_cast<std::size_t>(j)];
            if (!centreInside(centreOf(shot), enemy)) continue;
            if (i == kBoss) {
                // Each hit takes as many HP as the ship's level, stopping at zero: at level 3 a
                // boss with 2 HP left goes to 0. Hits on the boss give neither experience nor
                // points.
                e.bossHp -= e.level;
                if (e.bossHp < 1) e.bossHp = 0;
            } else {
                if (b.bossPhase) {
                    reEnter(enemy, 500, 200);
                } else {
                    // Outside the boss phase enemies come back from further up: a draw of 0.5
                    // gives a top of -900 instead of -450.
                    reEnter(enemy, 800, 500);
                }
                // The award goes to the pending experience, so a kill cannot raise the level in
                // its own step. At rank 3 it is worth 3 pending experience and 6 points.
                e.expPending += rank;
                e.totalPoint += 2 * rank;
                --e.enemiesLeft;
            }
            // Parking the shot here keeps it from also hitting the enemies that come later in the
            // loop.
            shot.top = kParked;
        }
    }

    // The shots rise, and park once above -400.
    const std::int64_t rise = b.shotSpeed + 4 * e.level;
    // Free slots go through the same sum and are put back at -2000, so they do not drift. A shot
    // fired in this step rises too, and the level used already includes a level-up: speed 100 at
    // level 2 gives 108.
    for (int j = 0; j <= lastShot; ++j) {
        Place& shot = e.shots[static_cast<std::size_t>(j)];
        shot.top = single(static_cast<double>(shot.top) - static_cast<double>(rise));
        if (shot.top < -400) shot.top = kParked;
    }

    if (e.shownHp < 1) {
        // The crash: the game-over window's load starts the score again.
        e.crashed = true;
        // Returning here skips the blink, the damage label, the phase switch and the stage clear,
        // so a crash wins over a boss beaten in the same step.
        e.shipPicture = hurt;
        e.totalPoint = 0;
        return e;
    }
    if (e.hurtTicks > 0) {
        // The blink flips between 0 and 1, which picks look 3 or 4 while the ship is hurt.
        e.blink = std::abs(e.blink - 1);
        e.shipPicture = b.shipLooks.at(static_cast<std::size_t>(e.blink) + 3);
    }
    // A contact sets the rise to 100 and it is lowered before use, so the label goes up 90 in the
    // step of the hit, then 80, and comes down once the rise is negative.
    e.damRise -= 10;
    e.dam.top = single(static_cast<double>(e.dam.top) - static_cast<double>(e.damRise));
    if (e.dam.top >= b.outerHeight) e.damRise = 0;

    if (!b.bossPhase && e.enemiesLeft <= 0) {
        e.switched = true;
        // Four draws place enemies 0 to 3 above the field, and a fifth one below picks the boss's
        // look; the order must hold for the numbers to match.
        for (std::size_t k = 0; k <= 3; ++k) e.enemies[k].top = single(-(draw() * 400.0 + 500));
        e.enemies[kBoss].top = 800;
        const float r = draw();
        // Draws of 0.1, 0.3, 0.6 and 0.9 give -1, 0, 1 and 2 before the sign is dropped, so look 1
        // comes from two of the four quarters.
        e.bossPic = rounded(std::fabs(std::floor(r * 4.0f - 1.0f)));
        e.bossPicture = b.bossLooks.at(static_cast<std::size_t>(e.bossPic));
    } else if (b.bossPhase && e.bossHp <= 0) {
        e.cleared = true;
        // Adds to what is still pending: at rank 3 with 7 pending it becomes 45 + 7 + 40 = 92, and
        // the score gains 900. The rank itself does not change within the step.
        e.expPending = rounded(static_cast<double>(rank * 30) / 2.0 + static_cast<double>(e.expPending) + 40);
        e.totalPoint += 300 * rank;
    }
    return e;
}

std::string shownPlace(const Place& p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.9g, %.9g)", static_cast<double>(p.left), static_cast<double>(p.top));
    return text;
}

bool samePlace(const Place& a, const Place& b)
{
    // Exact float comparison is meant here. It works because expectStep narrows to float at the
    // same points as the rules; a sum done in another precision would be reported as a difference.
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

std::string pictureName(const Picture& picture) { return picture ? picture->resource : std::string("none"); }

}  // namespace

// The snapshot must come from directly before a single step, and the program must not have taken
// other input since. Outcomes and numbers are compared first, then what the window shows.
std::string checkBattleStep(const BattleSnapshot& before, const Program& program)
{
    const Form1& battle = program.form1;
    const Module1& m = program.module1;
    const ExpectedStep e = expectStep(before, m.crlf);
    Findings findings;
    const bool open = battle.isOpen();
    // Once the battle window is closed, the window that opened in its place tells the outcome:
    // form2 for a crash, form4 for a stage clear.
    const bool crashed = !open && program.form2.isOpen();
    const bool cleared = !open && program.form4.isOpen();
    findings.check("crash", crashed == e.crashed, "the shown HP is ", e.shownHp,
                   crashed ? " but the ship crashed" : " but the ship did not crash");
    findings.check("stage clear", cleared == e.cleared, "the boss HP is ", e.bossHp,
                   cleared ? " but the stage was cleared" : " but the stage was not cleared");
    if (open) {
        // A switch is a change within this step, so a battle that was already in the boss phase
        // does not count.
        const bool switched = !before.bossPhase && battle.Timer2->interval() > 0;
        findings.check("phase switch", switched == e.switched, e.enemiesLeft, " enemies are left",
                       switched ? " but the boss came" : " but the boss did not come");
        if (e.switched && switched) {
            findings.check("phase switch",
                           battle.Timer1->interval() == 0 && battle.Timer2->interval() == 1 &&
                               battle.Waku->height() == 1215,
                           "the switch left the timers' intervals at ", battle.Timer1->interval(), " and ",
                           battle.Timer2->interval(), " and the panel ", battle.Waku->height(), " high");
        }
    }
    // Checked ahead of the numbers the draws feed, so one draw too many or too few is reported as
    // such and not as a wrong HP or level.
    findings.same("random draws", "the draws of the step", e.draws, program.toolkit.random().draws() - before.draws);
    findings.same("experience", "the level", e.level, m.level);
    findings.same("experience", "the experience", e.exp, m.exp);
    findings.same("experience", "the pending experience", e.expPending, m.expPending);
    findings.same("experience", "the experience needed", e.expNext, m.expNext);
    findings.same("experience", "the maximum HP", e.maxHp, m.maxHp);
    // Compared with the rank before the step, as even a stage clear must leave it alone here;
    // checkRecordOutsideBattle is where a rise is allowed.
    findings.same("experience", "the rank", before.record.rank, m.rank);
    findings.same("shown HP", "the shown HP", e.shownHp, m.shownHp);
    findings.same("real HP", "the real HP", e.trueHp, m.trueHp);
    findings.same("score", "the score", e.totalPoint, m.totalPoint);
    findings.same("kills", "the count of enemies left", e.enemiesLeft, battle.enemiesLeft);
    findings.same("boss HP", "the boss HP", e.bossHp, battle.bossHp);
    findings.same("contact", "the hurt count", e.hurtTicks, battle.hurtTicks);
    findings.same("contact", "the damage", e.damage, battle.damage);
    findings.same("counters", "the idle count", e.idleTicks, battle.idleTicks);
    findings.same("counters", "the step count", e.tickCount, battle.tickCount);
    findings.same("boss movement", "the boss's horizontal step", e.bossDx, battle.bossDx);
    findings.same("boss movement", "the boss's vertical step", e.bossDy, battle.bossDy);
    findings.same("phase switch", "the boss picture number", e.bossPic, m.bossPic);
    // A closed battle window has no display left to compare, and after a first problem further
    // ones would be dropped anyway.
    if (!open || !findings.first().empty()) return findings.first();

    // --- What the window shows, while it stays open ----------------------------------------
    for (int i = 0; i <= kBoss; ++i) {
        const Place& want = e.enemies[static_cast<std::size_t>(i)];
        const Place now = placeOf(*battle.TEKI(i));
        if (samePlace(want, now)) continue;
        findings.add("enemy places", "TEKI(", i, ") went from ", shownPlace(before.enemies[static_cast<std::size_t>(i)]),
                     " to ", shownPlace(now), ", the rules give ", shownPlace(want));
    }
    for (int j = 0; j < static_cast<int>(e.shots.size()); ++j) {
        const Place& want = e.shots[static_cast<std::size_t>(j)];
        const Place now = placeOf(*battle.tama(j));
        if (samePlace(want, now)) continue;
        findings.add("shot places", "tama(", j, ") went from ", shownPlace(before.shots[static_cast<std::size_t>(j)]),
                     " to ", shownPlace(now), ", the rules give ", shownPlace(want));
    }
    findings.check("contact", battle.dam->left() == e.dam.left, "the damage label is at left ", battle.dam->left(),
                   ", the rules give ", e.dam.left);
    findings.check("contact", battle.dam->caption() == e.damCaption, "the damage label says \"",
                   battle.dam->caption(), "\", the rules give \"", e.damCaption, "\"");
    findings.same("damage label", "the damage label's rise", e.damRise, battle.damRise);
    findings.check("damage label", battle.dam->top() == e.dam.top, "the damage label is at top ", battle.dam->top(),
                   ", the rules give ", e.dam.top);
    findings.same("ship picture", "the blink", e.blink, battle.blink);
    if (battle.ANT->picture() != e.shipPicture) {
        findings.add("ship picture", "the ship shows ", pictureName(battle.ANT->picture()), ", the rules give ",
                     pictureName(e.shipPicture));
    }
    if (battle.TEKI(kBoss)->picture() != e.bossPicture) {
        findings.add("ship picture", "the boss shows ", pictureName(battle.TEKI(kBoss)->picture()), ", the rules give ",
                     pictureName(e.bossPicture));
    }
    findings.check("HUD and bars", battle.HPH->caption() == e.hud, "the HUD says \"", battle.HPH->caption(),
                   "\", the rules give \"", e.hud, "\"");
    findings.check("HUD and bars", battle.Waku->caption() == e.panelCaption, "the panel's caption is \"",
                   battle.Waku->caption(), "\", the rules give \"", e.panelCaption, "\"");
    findings.check("HUD and bars",
                   battle.LIFE->max() == e.lifeMax && battle.LIFE->value() == e.lifeValue &&
                       battle.EXB->max() == e.exbMax && battle.EXB->value() == e.exbValue,
                   "the bars show HP ", battle.LIFE->value(), "/", battle.LIFE->max(), " and experience ",
                   battle.EXB->value(), "/", battle.EXB->max(), ", the rules give ", e.lifeValue, "/", e.lifeMax,
                   " and ", e.exbValue, "/", e.exbMax);
    // Goes by the phase before the step, so the bar is not compared in the step that brings the
    // boss.
    if (before.bossPhase) {
        findings.check("HUD and bars", battle.HIT->value() == e.hitValue, "the boss's bar shows ",
                       battle.HIT->value(), ", the rules give ", e.hitValue);
    }
    // Only the position has to stay; the height is left out because the phase switch changes it.
    const Place panel = placeOf(*battle.Waku);
    if (panel.left != before.panel.left || panel.top != before.panel.top) {
        findings.add("still panel", "a step moved the panel from ", shownPlace(before.panel), " to ", shownPlace(panel));
    }
    return findings.first();
}

// --- The pause and the panel ---------------------------------------------------------------

PanelSnapshot snapshotPanel(const Form1& battle)
{
    // Filled by position, so the order must match the fields of PanelSnapshot.
    return {placeOf(*battle.Waku), placeOf(*battle.ANT), battle.Image1->visible(), battle.Timer1->enabled(),
            battle.Timer2->enabled(), battle.caption()};
}

namespace {

// The cell of a coordinate: v / 300 truncated toward zero.
std::int64_t cellOf(float v) { return static_cast<std::int64_t>(std::trunc(static_cast<double>(v) / 300.0)); }

// Where the panel's walk toward (px, py) ends: passes of one 150-twip step on each axis
// whose centre coordinate lies in another cell than the target's, until a pass moves
// nothing.
Place panelMovedToward(Place panel, float px, float py)
{
    // With the centre at 1000 and the target at 100, the centre goes through 850, 700, 550 and 400
    // to 250, which shares cell 0 with the target. A step of 150 is half a cell, so it cannot jump
    // over the target's cell and swing back and forth.
    for (;;) {
        const float cx = single(static_cast<double>(panel.left) + panel.width / 2.0);
        const float cy = single(static_cast<double>(panel.top) + panel.height / 2.0);
        bool moved = false;
        if (py < cy && cellOf(cy) != cellOf(py)) {
            panel.top -= 150;
            moved = true;
        }
        if (py > cy && cellOf(cy) != cellOf(py)) {
            panel.top += 150;
            moved = true;
        }
        if (px < cx && cellOf(cx) != cellOf(px)) {
            panel.left -= 150;
            moved = true;
        }
        if (px > cx && cellOf(cx) != cellOf(px)) {
            panel.left += 150;
            moved = true;
        }
        if (!moved) return panel;
    }
}

}  // namespace

// The input does not tell which control took it, so the case is chosen by what changed: the field
// was hidden, a right press altered something, or the battle resumed. Anything else must have left
// the panel and the pause as they were.
std::string checkPanelAfterInput(const PanelSnapshot& before, const Input& input, const Form1& battle)
{
    Findings findings;
    const PanelSnapshot after = snapshotPanel(battle);
    // Running means both timers are enabled and paused means neither is; with just one enabled the
    // battle counts as neither.
    const bool runningBefore = before.timer1Enabled && before.timer2Enabled;
    const bool runningAfter = after.timer1Enabled && after.timer2Enabled;
    const bool pausedAfter = !after.timer1Enabled && !after.timer2Enabled;
    const bool moved = !samePlace(before.panel, after.panel);
    const auto pausedHere = [&](const char* check) {
        findings.check(check, pausedAfter && after.caption == Form1::kPauseCaption,
                       "a right press left the timers ", after.timer1Enabled, " and ", after.timer2Enabled,
                       " and the caption \"", after.caption, "\"");
    };
    const bool press = input.kind == InputKind::MouseDown;
    if (press && before.fieldShown && !after.fieldShown) {
        // The field took a right press: the panel goes to the ship.
        findings.check("pause by the field", input.button == kRightButton, "a press of button ", input.button,
                       " hid the field");
        pausedHere("pause by the field");
        // The target comes from the ship's place before the press, not from where the pointer was.
        const Point ship = centreOf(before.ship);
        const Place want = panelMovedToward(before.panel, ship.x, ship.y);
        findings.check("pause by the field", samePlace(want, after.panel), "the panel went from ",
                       shownPlace(before.panel), " to ", shownPlace(after.panel), " toward the ship at (", ship.x,
                       ", ", ship.y, "), the rules give ", shownPlace(want));
    } else if (press && input.button == kRightButton &&
               (moved || after.caption != before.caption || before.timer1Enabled != after.timer1Enabled ||
                before.timer2Enabled != after.timer2Enabled)) {
        // The window took it: the panel goes to the pointer.
        pausedHere("pause by the window");
        // The walk has to aim at the held coordinates, not the raw ones, or a press far outside
        // the window would give a different end place. A right press that changes nothing does not
        // get here but falls to the last case, which accepts it.
        const float px = holdToPointerReach(input.x);
        const float py = holdToPointerReach(input.y);
        const Place want = panelMovedToward(before.panel, px, py);
        findings.check("pause by the window", samePlace(want, after.panel), "the panel went from ",
                       shownPlace(before.panel), " to ", shownPlace(after.panel), " toward the pointer at (", px,
                       ", ", py, "), the rules give ", shownPlace(want));
    } else if ((!runningBefore && runningAfter) ||
               (after.caption == Form1::kResumeCaption && before.caption != Form1::kResumeCaption)) {
        // Either sign of a resume, the timers starting or the caption changing, demands all the
        // others, so a half-done resume is reported.
        findings.check("resume",
                       runningAfter && after.fieldShown && after.caption == Form1::kResumeCaption &&
                           after.panel.left == 0 && after.panel.top == 0,
                       "a resume left the panel at ", shownPlace(after.panel), ", the field ",
                       after.fieldShown ? "shown" : "hidden", ", the timers ", after.timer1Enabled, " and ",
                       after.timer2Enabled, " and the caption \"", after.caption, "\"");
    } else {
        findings.check("still panel",
                       !moved && after.fieldShown == before.fieldShown && after.caption == before.caption &&
                           after.timer1Enabled == before.timer1Enabled && after.timer2Enabled == before.timer2Enabled,
                       "an input of kind ", static_cast<int>(input.kind), " (button ", input.button,
                       ") moved the panel from ", shownPlace(before.panel), " to ", shownPlace(after.panel),
                       " or changed the pause");
    }
    if (runningAfter) {
        // Holds after every input, whichever case was taken above: while the battle runs, the
        // panel is at the origin and the field is shown.
        findings.check("running panel", after.panel.left == 0 && after.panel.top == 0 && after.fieldShown,
                       "the battle runs with the panel at ", shownPlace(after.panel), " and the field ",
                       after.fieldShown ? "shown" : "hidden");
    }
    return findings.first();
}

std::string checkTickGate(std::int32_t lastTickBefore, std::uint32_t clock, std::int32_t lastTickAfter)
{
    // Unsigned subtraction stays right across a clock wrap: a last step at -16, which is
    // 0xFFFFFFF0, and a clock of 40 give 56 ms.
    const std::uint32_t elapsed = clock - static_cast<std::uint32_t>(lastTickBefore);
    Findings findings;
    // At 50 ms the last-step time must be unchanged, and at 51 ms it must equal the clock. The
    // clock is cast to signed for that, as the stored time is signed.
    if (elapsed <= 50) {
        findings.check("tick gate", lastTickAfter == lastTickBefore, "a step ran ", elapsed,
                        " ms after the last one, before the gate opens at 51 ms");
    } else {
        findings.check("tick gate", lastTickAfter == static_cast<std::int32_t>(clock), "no step ran although ", elapsed,
                        " ms had passed since the last one");
    }
    return findings.first();
}

// Has three uses: a new game must have its starting values, a stage-clear step may raise the rank,
// and anything else must leave the compared numbers alone. The new game is tested first and
// ignores stageClearStep.
std::string checkRecordOutsideBattle(const RecordNumbers& was, const RecordNumbers& now, bool newGame,
                                     bool stageClearStep)
{
    Findings findings;
    if (newGame) {
        // The start button's new game; the score is left as it was.
        findings.same("new game", "the maximum HP of a new game", 30, now.maxHp);
        findings.same("new game", "the rank of a new game", 1, now.rank);
        // The shown HP starts at 0, not at the maximum of 30, and is counted up by the battle
        // steps.
        findings.same("new game", "the shown HP of a new game", 0, now.shownHp);
        findings.same("new game", "the experience of a new game", 0, now.exp);
        findings.same("new game", "the experience needed of a new game", 10, now.expNext);
        findings.same("new game", "the pending experience of a new game", 0, now.expPending);
        findings.same("new game", "the level of a new game", 1, now.level);
        findings.same("new game", "the score at a new game", was.totalPoint, now.totalPoint);
        return findings.first();
    }
    const char* where = stageClearStep ? " after a stage-clear step" : " outside a battle step";
    const auto same = [&](const char* what, std::int32_t a, std::int32_t b) {
        findings.check("record outside a step", a == b, what, " went from ", a, " to ", b, where);
    };
    same("the shown HP", was.shownHp, now.shownHp);
    same("the maximum HP", was.maxHp, now.maxHp);
    same("the experience", was.exp, now.exp);
    same("the experience needed", was.expNext, now.expNext);
    same("the pending experience", was.expPending, now.expPending);
    same("the level", was.level, now.level);
    same("the score", was.totalPoint, now.totalPoint);
    // After a stage-clear step the rank may stay or go up by exactly one; otherwise it must stay.
    // The sum is done in 64 bits so that it cannot overflow at the highest int32.
    findings.check("record outside a step", now.rank == was.rank || (stageClearStep && std::int64_t{now.rank} == std::int64_t{was.rank} + 1),
                    "the rank went from ", was.rank, " to ", now.rank, where);
    return findings.first();
}

}  // namespace panyon::fuzz
