#include "game/game_record.h"

#include "platform/toolkit.h"

namespace panyon {

void Module1::newGame()
{
    maxHp = 30;
    trueHp = 30;
    rank = 1;
    shownHp = 0;
    exp = 0;
    expNext = 10;
    expPending = 0;
    level = 1;
    crlf = "\r\n";
}

std::uint32_t Module1::millisecondsUntilGateOpens(std::uint32_t now) const
{
    const std::uint32_t elapsed = elapsedSinceLastTick(now);
    return elapsed > kGateMs ? 0 : kGateMs + 1 - elapsed;
}

// The clock is read again for the stamp, as the gate has always done; the two readings
// differ only when a millisecond passes between them.
bool Module1::tickGate(Toolkit& toolkit)
{
    if (elapsedSinceLastTick(toolkit.timeGetTime()) <= kGateMs) return false;
    lastTick = static_cast<std::int32_t>(toolkit.timeGetTime());
    return true;
}

}  // namespace panyon
