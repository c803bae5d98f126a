#include "fuzz/rule_checks.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace panyon::fuzz {

namespace {

constexpr float kParked = -2000;
constexpr int kBoss = 8;

Place placeOf(const Control& control) { return {control.left(), control.top(), control.width(), control.height()}; }

// The counters the steps move without a bound in play stop at the int32 limits.
std::int64_t countedDown(std::int32_t value)
{
    return value == std::numeric_limits<std::int32_t>::min() ? value : std::int64_t{value} - 1;
}
std::int64_t countedUp(std::int32_t value)
{
    return value == std::numeric_limits<std::int32_t>::max() ? value : std::int64_t{value} + 1;
}

bool within(float value, double low, double high) { return value >= low && value <= high; }

// Collects the first problem found, in words.
class Findings {
public:
    template <typename... Parts>
    void add(const Parts&... parts)
    {
        if (!first_.empty()) return;
        std::ostringstream out;
        out.precision(9);
        (out << ... << parts);
        first_ = out.str();
    }
    template <typename... Parts>
    void expect(bool holds, const Parts&... parts)
    {
        if (!holds) add(parts...);
    }
    const std::string& first() const { return first_; }

private:
    std::string first_;
};

template <typename T>
void expectEqual(Findings& findings, const char* what, std::int64_t expected, T actual)
{
    findings.expect(static_cast<std::int64_t>(actual) == expected, what, " is ", static_cast<std::int64_t>(actual),
                    ", the rules give ", expected);
}

}  // namespace

RecordNumbers recordNumbers(const Module1& m)
{
    return {m.shownHp, m.trueHp, m.maxHp, m.exp, m.expNext, m.level, m.expPending, m.rank, m.totalPoint, m.firing};
}

BattleSnapshot snapshotBattle(const Form1& battle, const Module1& record)
{
    BattleSnapshot s{};
    s.record = recordNumbers(record);
    s.idleTicks = battle.idleTicks;
    s.shotSpeed = battle.shotSpeed;
    s.tickCount = battle.tickCount;
    s.hurtTicks = battle.hurtTicks;
    s.enemiesLeft = battle.enemiesLeft;
    s.bossHp = battle.bossHp;
    s.bossDx = battle.bossDx;
    s.bossDy = battle.bossDy;
    s.shotMax = battle.shotMax;
    s.bossPhase = battle.Timer2->interval() > 0;
    s.outerWidth = battle.Width();
    s.outerHeight = battle.Height();
    s.ship = placeOf(*battle.ANT);
    for (std::size_t i = 0; i < s.enemies.size(); ++i) s.enemies[i] = placeOf(*battle.TEKI(static_cast<int>(i)));
    for (std::size_t j = 0; j < s.shots.size(); ++j) s.shots[j] = placeOf(*battle.tama(static_cast<int>(j)));
    return s;
}

std::string checkBattleStep(const BattleSnapshot& before, const Program& program)
{
    Findings findings;
    const RecordNumbers& was = before.record;
    const RecordNumbers now = recordNumbers(program.module1);
    const Form1& battle = program.form1;
    const std::int64_t rank = was.rank;
    expectEqual(findings, "the rank", rank, now.rank);

    // The real HP is read as 0 when below 1; the shown HP takes one unit toward it.
    const std::int64_t realHp = std::max<std::int64_t>(was.trueHp, 0);
    const std::int64_t shownHp = was.shownHp + (was.shownHp > realHp ? -1 : was.shownHp < realHp ? 1 : 0);
    expectEqual(findings, "the shown HP", shownHp, now.shownHp);
    const bool crash = shownHp < 1;
    const bool crashed = !battle.isOpen() && program.form2.isOpen();
    findings.expect(crash == crashed, crash ? "the shown HP fell to " : "the shown HP is ", shownHp,
                    crashed ? " but the ship crashed" : " but the ship did not crash");

    // One unit of experience a step; a level-up when it reaches the experience needed.
    const bool transfer = was.expPending > 0;
    const std::int64_t experience = was.exp + (transfer ? 1 : 0);
    const bool levelUp = experience >= was.expNext;
    const std::int64_t level = was.level + (levelUp ? 1 : 0);
    expectEqual(findings, "the level", level, now.level);
    expectEqual(findings, "the experience", levelUp ? 0 : experience, now.exp);
    expectEqual(findings, "the experience needed",
                levelUp ? static_cast<std::int64_t>(std::nearbyint(was.expNext * 1.2)) : was.expNext, now.expNext);
    if (levelUp) {
        findings.expect(now.maxHp >= std::int64_t{was.maxHp} + 5 && now.maxHp <= std::int64_t{was.maxHp} + 11,
                        "the maximum HP went from ", was.maxHp, " to ", now.maxHp, " at a level-up, not up by 5 to 11");
    } else {
        expectEqual(findings, "the maximum HP", was.maxHp, now.maxHp);
    }

    // Kills counted down; the boss phase's small enemies count as well.
    const std::int64_t kills = std::int64_t{before.enemiesLeft} - battle.enemiesLeft;
    findings.expect(kills >= 0, "the count of enemies left rose from ", before.enemiesLeft, " to ", battle.enemiesLeft);
    const bool stageClear = !crash && before.bossPhase && battle.bossHp <= 0;
    const bool cleared = !battle.isOpen() && program.form4.isOpen();
    findings.expect(stageClear == cleared, "the boss HP is ", battle.bossHp,
                    cleared ? " but the stage was cleared" : " but the stage was not cleared");
    expectEqual(findings, "the pending experience",
                was.expPending - (transfer ? 1 : 0) + kills * rank + (stageClear ? 15 * rank + 40 : 0),
                now.expPending);
    // The game-over window, up after a crash, starts the score again from 0.
    const std::int64_t score = crash ? 0
                                     : was.totalPoint + 2 * rank * kills + (levelUp ? 100 * level : 0) +
                                           (stageClear ? 300 * rank : 0);
    expectEqual(findings, "the score", score, now.totalPoint);

    // The real HP: healed by a level-up, then taken down by at most one contact, which needs
    // the hurt count below 1 and sets it to 50.
    const std::int64_t hurtTicks = countedDown(before.hurtTicks);
    const std::int64_t hp = levelUp ? now.maxHp : realHp;
    if (battle.hurtTicks == hurtTicks) {
        expectEqual(findings, "the real HP", hp, now.trueHp);
    } else if (battle.hurtTicks == 50 && hurtTicks < 1) {
        const std::int64_t damage = hp - now.trueHp;
        const std::int64_t most = 5 * rank + (before.bossPhase ? 22 : 21);
        findings.expect(damage >= 5 * rank && damage <= most, "a contact took ", damage, " HP, not ", 5 * rank,
                        " to ", most);
        expectEqual(findings, "the damage of the contact", damage, battle.damage);
    } else {
        findings.add("the hurt count went from ", before.hurtTicks, " to ", battle.hurtTicks);
    }
    expectEqual(findings, "the idle count", countedDown(before.idleTicks), battle.idleTicks);
    expectEqual(findings, "the step count", countedUp(before.tickCount), battle.tickCount);

    // The boss loses the level for each shot that hits it, down to 0 at the least.
    if (before.bossPhase && battle.bossHp > 0) {
        const std::int64_t lost = std::int64_t{before.bossHp} - battle.bossHp;
        findings.expect(lost >= 0 && lost % level == 0, "the boss HP went from ", before.bossHp, " to ", battle.bossHp,
                        ", not down by a multiple of the level ", level);
    } else if (!before.bossPhase) {
        expectEqual(findings, "the boss HP before the boss phase", before.bossHp, battle.bossHp);
    }
    if (!battle.isOpen() || !findings.first().empty()) return findings.first();

    // --- The places, while the battle window stays open -------------------------------------
    const bool switched = !before.bossPhase && battle.Timer2->interval() > 0;
    findings.expect(switched == (!before.bossPhase && battle.enemiesLeft <= 0), "the count of enemies left is ",
                    battle.enemiesLeft, switched ? " but the boss came" : " but the boss did not come");
    if (switched) {
        findings.expect(battle.Timer1->interval() == 0 && battle.Timer2->interval() == 1,
                        "the phase switch left the timers' intervals at ", battle.Timer1->interval(), " and ",
                        battle.Timer2->interval());
    }

    // Shots: the launch, then the rise, parked above -400; a hit parks a shot on the way.
    const double rise = static_cast<double>(before.shotSpeed) + 4.0 * static_cast<double>(level);
    const int lastShot = std::min<int>(before.shotMax, static_cast<int>(before.shots.size()) - 1);
    int launched = -1;
    if (was.firing == 1) {
        for (int j = 0; j <= lastShot && launched < 0; ++j) {
            if (before.shots[static_cast<std::size_t>(j)].top < -400) launched = j;
        }
    }
    int parkedOnTheWay = 0;  // shots that the rise alone would not have parked
    for (int j = 0; j < static_cast<int>(before.shots.size()); ++j) {
        const Place& from = before.shots[static_cast<std::size_t>(j)];
        const Place to = placeOf(*battle.tama(j));
        findings.expect(to.width == from.width && to.height == from.height, "tama(", j, ") changed its size");
        if (j > lastShot) {
            findings.expect(to.left == from.left && to.top == from.top, "tama(", j, ") past the last shot moved");
            continue;
        }
        const float startTop = j == launched ? before.ship.top : from.top;
        const float startLeft =
            j == launched ? static_cast<float>(static_cast<double>(before.ship.left) + before.ship.width / 2.0)
                          : from.left;
        const auto risen = static_cast<float>(static_cast<double>(startTop) - rise);
        const bool parksAnyway = risen < -400;
        findings.expect(to.left == startLeft, "tama(", j, ") is at left ", to.left, ", not ", startLeft,
                        j == launched ? " (launched from the ship)" : "");
        if (to.top == kParked) {
            if (!parksAnyway) ++parkedOnTheWay;
        } else {
            findings.expect(!parksAnyway && to.top == risen, "tama(", j, ") went from top ", startTop, " to ",
                            to.top, ", not to ", risen, parksAnyway ? " and parked" : "", " (a rise of ", rise, ")");
        }
    }
    // A hit parks the shot that made it (a shot parked already may hit too: it stays put).
    if (!before.bossPhase || battle.bossHp > 0) {
        const std::int64_t bossHits = before.bossPhase ? (std::int64_t{before.bossHp} - battle.bossHp) / level : 0;
        findings.expect(parkedOnTheWay <= kills + bossHits, parkedOnTheWay, " shots were parked short of -400 but ",
                        kills + bossHits, " hits were counted");
    }

    // Enemies: a fall, or a re-entry above the window at a place across the outer height.
    const int lastEnemy = before.bossPhase ? kBoss : kBoss - 1;
    const double fallPerRank = before.bossPhase ? 50 : 100;
    int reEnteredUnshot = 0;  // re-entered although the fall did not reach the bottom
    for (int i = 0; i <= kBoss; ++i) {
        const Place& from = before.enemies[static_cast<std::size_t>(i)];
        const Place to = placeOf(*battle.TEKI(i));
        findings.expect(to.width == from.width && to.height == from.height, "TEKI(", i, ") changed its size");
        if (i > lastEnemy) {
            // The boss before the boss phase: still, until the switch puts it at 800.
            findings.expect(to.left == from.left && to.top == (switched ? 800.0f : from.top), "TEKI(", i,
                            ") moved from (", from.left, ", ", from.top, ") to (", to.left, ", ", to.top, ")",
                            switched ? " at the switch" : " before the boss phase");
            continue;
        }
        float left = from.left;
        float top;
        if (i == kBoss) {
            left = static_cast<float>(static_cast<double>(from.left) + before.bossDx);
            top = static_cast<float>(static_cast<double>(from.top) + before.bossDy);
            const int turnsX = (left < 0) + (static_cast<float>(static_cast<double>(left) + from.width) > before.outerWidth);
            const int turnsY = (top < 0) + (static_cast<float>(static_cast<double>(top) + from.height) > before.outerHeight);
            expectEqual(findings, "the boss's horizontal step", turnsX % 2 ? -std::int64_t{before.bossDx} : before.bossDx,
                        battle.bossDx);
            expectEqual(findings, "the boss's vertical step", turnsY % 2 ? -std::int64_t{before.bossDy} : before.bossDy,
                        battle.bossDy);
        } else {
            top = static_cast<float>(static_cast<double>(from.top) + static_cast<double>(rank) * fallPerRank / 3.0 + 50);
        }
        const bool atTheBottom = top >= before.outerWidth;
        if (!atTheBottom && to.left == left && to.top == top) continue;
        if (switched && i <= 3 && within(to.top, -900, -500) &&
            (to.left == left || within(to.left, 0, before.outerHeight - from.height))) {
            continue;  // sent up by the phase switch
        }
        // A re-entry: at the bottom, or shot down (higher in the normal phase).
        const bool placed = within(to.top, -700, -200) || (!before.bossPhase && within(to.top, -1300, -500));
        findings.expect(placed && within(to.left, 0, before.outerHeight - from.height), "TEKI(", i, ") went from (",
                        from.left, ", ", from.top, ") to (", to.left, ", ", to.top, "), not to (", left, ", ", top,
                        ")", atTheBottom ? " nor back above the window from the bottom" : " nor back above the window");
        if (!atTheBottom) {
            findings.expect(i != kBoss, "the boss re-entered above the window although it was not at the bottom");
            ++reEnteredUnshot;
        }
    }
    findings.expect(reEnteredUnshot <= kills, reEnteredUnshot, " enemies re-entered above the window without reaching "
                    "the bottom but only ", kills, " were counted shot down");
    return findings.first();
}

std::string checkTickGate(std::int32_t lastTickBefore, std::uint32_t clock, std::int32_t lastTickAfter)
{
    const std::uint32_t elapsed = clock - static_cast<std::uint32_t>(lastTickBefore);
    Findings findings;
    if (elapsed <= 50) {
        findings.expect(lastTickAfter == lastTickBefore, "a step ran ", elapsed,
                        " ms after the last one, before the gate opens at 51 ms");
    } else {
        findings.expect(lastTickAfter == static_cast<std::int32_t>(clock), "no step ran although ", elapsed,
                        " ms had passed since the last one");
    }
    return findings.first();
}

std::string checkRecordOutsideBattle(const RecordNumbers& was, const RecordNumbers& now, bool newGame,
                                     bool stageClearStep)
{
    Findings findings;
    if (newGame) {
        // The start button's new game; the score is left as it was.
        expectEqual(findings, "the maximum HP of a new game", 30, now.maxHp);
        expectEqual(findings, "the rank of a new game", 1, now.rank);
        expectEqual(findings, "the shown HP of a new game", 0, now.shownHp);
        expectEqual(findings, "the experience of a new game", 0, now.exp);
        expectEqual(findings, "the experience needed of a new game", 10, now.expNext);
        expectEqual(findings, "the pending experience of a new game", 0, now.expPending);
        expectEqual(findings, "the level of a new game", 1, now.level);
        expectEqual(findings, "the score at a new game", was.totalPoint, now.totalPoint);
        return findings.first();
    }
    const char* where = stageClearStep ? " after a stage-clear step" : " outside a battle step";
    const auto same = [&](const char* what, std::int32_t a, std::int32_t b) {
        findings.expect(a == b, what, " went from ", a, " to ", b, where);
    };
    same("the shown HP", was.shownHp, now.shownHp);
    same("the maximum HP", was.maxHp, now.maxHp);
    same("the experience", was.exp, now.exp);
    same("the experience needed", was.expNext, now.expNext);
    same("the pending experience", was.expPending, now.expPending);
    same("the level", was.level, now.level);
    same("the score", was.totalPoint, now.totalPoint);
    findings.expect(now.rank == was.rank || (stageClearStep && std::int64_t{now.rank} == std::int64_t{was.rank} + 1),
                    "the rank went from ", was.rank, " to ", now.rank, where);
    return findings.first();
}

}  // namespace panyon::fuzz
