// How long a frame of a screen lasts.
#pragma once

#include <QScreen>
#include <algorithm>
#include <cstdint>

namespace panyon::qt {

// A frame of the screen, at 30 to 65 frames a second (60 where the screen does not say).
inline std::int64_t displayFrameNanoseconds(const QScreen* screen)
{
    const qreal rate = screen != nullptr ? screen->refreshRate() : 60.0;
    return static_cast<std::int64_t>(1e9 / std::clamp<qreal>(rate > 0 ? rate : 60.0, 30.0, 65.0));
}

}  // namespace panyon::qt
