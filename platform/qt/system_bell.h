// The system beep: the display's bell, which the desktop sounds as it is set to (its sound
// theme's bell, a flash of the window for a visual bell, or nothing when the bell is off).
//
// The program plays no sound itself. A sound library here would open the sound device or
// server from inside the game: it starts processes (a sound server spawned on demand, a
// session bus launched for it), writes a cache of sound files into the home folder, and
// prints the sound system's errors on standard error where there is no sound device. The
// display's bell is one request on the connection the program already has, and it never
// fails loudly.
#pragma once

namespace panyon::qt {

class SystemBell {
public:
    // Rings the bell without waiting for it.
    void ring();
};

}  // namespace panyon::qt
