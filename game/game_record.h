// Module1: the game record, the state that outlives every window, and the tick gate that
// paces every animation timer of the program.
#pragma once

#include <cstdint>
#include <string>

namespace panyon {

class Toolkit;

class Module1 {
public:
    // hp: two elements kept together.
    std::int32_t shownHp = 0;  // element 0: HP as the LIFE bar and the HUD show it
    std::int32_t trueHp = 0;   // element 1: the real HP; damage is taken from it
    std::int32_t maxHp = 0;
    std::int32_t exp = 0;
    std::int32_t expNext = 0;
    std::int32_t level = 0;
    std::int32_t expPending = 0;  // awarded experience still to move into exp, a unit a step
    std::int32_t rank = 0;        // the stage being played, 1 to 10
    std::int32_t bossPic = 0;     // which boss look was drawn (0, 1 or 2)
    std::string crlf;             // line break of the HUD text
    std::int32_t totalPoint = 0;  // the score
    std::int16_t firing = 0;      // 1 while a firing mouse button is held over the field
    std::int32_t lastTick = 0;    // clock reading of the last step that passed the gate

    // The title window's start button: fills the record for a new game. totalPoint,
    // bossPic, firing and lastTick are left as they are.
    void newGame();

    // A step runs only when more than this many milliseconds have passed since the last
    // gated step of any window.
    static constexpr std::uint32_t kGateMs = 50;

    // Called first by every gated timer event; true when the caller runs a step now. The
    // elapsed time is taken with wrapping arithmetic, so the gate keeps working when the
    // 32-bit clock wraps (at the signed and at the unsigned limit).
    bool tickGate(Toolkit& toolkit);
    // How many milliseconds after `now` the gate next lets a step through (0: at once).
    std::uint32_t millisecondsUntilGateOpens(std::uint32_t now) const;

private:
    std::uint32_t elapsedSinceLastTick(std::uint32_t now) const { return now - static_cast<std::uint32_t>(lastTick); }
};

}  // namespace panyon
