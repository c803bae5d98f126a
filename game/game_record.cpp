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
    const std::uint32_t elapsed = now - static_cast<std::uint32_t>(lastTick);
    return elapsed > 50 ? 0 : 51 - elapsed;
}

void Module1::paceByGate(Timer& timer) const
{
    timer.MillisecondsUntilUseful = [this](std::uint32_t now) { return millisecondsUntilGateOpens(now); };
}

bool Module1::tickGate(Toolkit& toolkit)
{
    const std::uint32_t now = toolkit.timeGetTime();
    const std::uint32_t elapsed = now - static_cast<std::uint32_t>(lastTick);
    if (elapsed <= 50) return false;
    lastTick = static_cast<std::int32_t>(toolkit.timeGetTime());
    return true;
}

}  // namespace panyon
