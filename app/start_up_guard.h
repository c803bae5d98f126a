// The program's start, kept from ending in a core dump, in advice meant for developers, or in
// a live process with no window. Whatever stops the start ends the program with one line on
// standard error and status 1:
//   - an address-space limit (ulimit -v) or a limit of open files (ulimit -n) below what the
//     program needs;
//   - running out of memory (now or later: the line says so);
//   - Qt giving up (no display to reach, no platform, no screen, no thread pipe, ...); the
//     messages Qt writes until the first window is drawn are held back, and go out then as
//     Qt would have written them;
//   - screens at a scale the windows cannot be drawn at (QT_SCALE_FACTOR=0, nan, 1e30, ...);
//   - no window shown within kFirstWindowSeconds (a display server that accepts the
//     connection and never answers).
#pragma once

#include <memory>

namespace panyon {

class StartUpGuard {
public:
    // Seconds the first window may take to be drawn.
    static constexpr int kFirstWindowSeconds = 30;
    // The least address space the program can run a whole game in, in MiB.
    static constexpr long kLeastAddressSpaceMiB = 256;
    // The least number of files it can have open at once (it has about eight).
    static constexpr long kLeastOpenFiles = 16;
    // The screen scales the windows can be drawn at.
    static constexpr double kLeastScale = 0.25;
    static constexpr double kMostScale = 16;

    StartUpGuard();  // before the QApplication is made
    StartUpGuard(const StartUpGuard&) = delete;
    StartUpGuard& operator=(const StartUpGuard&) = delete;
    ~StartUpGuard();

    // The QApplication is made: the screens are checked and the first window is watched
    // for. Once it is drawn, the held messages go out and Qt writes its own (its fatal errors
    // still end the program with one line).
    void started();

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

}  // namespace panyon
