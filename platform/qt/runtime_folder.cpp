#include "platform/qt/runtime_folder.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace panyon::qt {

RuntimeFolderStandIn::RuntimeFolderStandIn()
{
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    if (named != nullptr && *named != '\0') return;
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary != nullptr && *temporary == '/' ? temporary : "/tmp";
    // A name nobody can guess: should someone have made it all the same, Qt finds the folder
    // is not the user's and says so, as it would without one.
    std::random_device random;
    char name[64];
    std::snprintf(name, sizeof name, "/panyongame-runtime-%ld-%08x%08x", static_cast<long>(getpid()), random(), random());
    folder_ = base + name;
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
}

RuntimeFolderStandIn::~RuntimeFolderStandIn() { release(); }

void RuntimeFolderStandIn::release()
{
    if (folder_.empty()) return;
    unsetenv("XDG_RUNTIME_DIR");
    rmdir(folder_.c_str());
    folder_.clear();
}

}  // namespace panyon::qt
