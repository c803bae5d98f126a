// Qt's start where the session names no runtime folder (XDG_RUNTIME_DIR unset or empty).
// While the application object is made, Qt looks in the runtime folder for a sandbox's
// marker file; with none named it warns and makes /tmp/runtime-<user> for good. The program
// uses no runtime folder, so for that one look it names Qt a fresh private folder (a new
// name in TMPDIR or /tmp, which Qt makes itself with mode 0700, quietly, as it does for a
// named folder that is missing) and takes it away again, with the variable, as soon as the
// application object stands: Qt says nothing and nothing is left. Should Qt give up before
// it looks (no display), nothing was made.
#pragma once

#include <string>

namespace panyon::qt {

class RuntimeFolderStandIn {
public:
    RuntimeFolderStandIn();  // before the QApplication is made
    RuntimeFolderStandIn(const RuntimeFolderStandIn&) = delete;
    RuntimeFolderStandIn& operator=(const RuntimeFolderStandIn&) = delete;
    ~RuntimeFolderStandIn();

    // The QApplication is made: the folder and the variable go.
    void release();

    // The folder named, or empty when the session names its own.
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace panyon::qt
