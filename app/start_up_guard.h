// Qt's start on a desktop with no display to reach. Qt then writes warnings and advice meant
// for developers ("reinstalling the application may fix this problem") and aborts with
// status 134. The guard holds back what Qt says while the application object is made: when
// Qt gives up because the display could not be opened, the player gets one line that names
// the display and the program ends with status 1; once the application object stands, the
// held messages go out as Qt would have written them.
#pragma once

namespace panyon {

class StartUpGuard {
public:
    StartUpGuard();  // before the QApplication is made
    StartUpGuard(const StartUpGuard&) = delete;
    StartUpGuard& operator=(const StartUpGuard&) = delete;
    ~StartUpGuard();

    // The QApplication is made: the held messages go out and Qt writes its own from now on.
    void started();
};

}  // namespace panyon
