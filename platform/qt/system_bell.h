// The system beep as a desktop plays it: the sound theme's "bell" event, through the
// desktop's event-sound library, or the display's own bell where no sound can be played.
#pragma once

struct ca_context;

namespace panyon::qt {

class SystemBell {
public:
    SystemBell();
    SystemBell(const SystemBell&) = delete;
    SystemBell& operator=(const SystemBell&) = delete;
    ~SystemBell();

    // Plays the bell without waiting for it to finish.
    void ring();

private:
    ca_context* context_ = nullptr;  // nullptr once sound has proved unavailable
};

}  // namespace panyon::qt
