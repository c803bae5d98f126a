/*
 * Works out where session replays are kept, opens a file there or at a path the player chose,
 * writes batches of lines to it, and reads a replay back as script lines. For a session the
 * folders are made first, then an unused name is claimed, and only then are the oldest sessions
 * removed, so a failed start costs no old replay. Age is judged by the stamp and number in the
 * name, not by file times. Trouble with recording is told on standard error and by a null pointer
 * or false; trouble with reading is thrown.
 */
#include "app/replay_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

namespace panyon {

namespace {

// Describes the current errno, so it has to be called before anything else can change it.
std::string reason() { return std::strerror(errno); }

void say(const std::string& line) { std::fprintf(stderr, "panyongame: %s\n", line.c_str()); }

// Makes the folder and those above it that are missing, readable by the user alone.
bool makeFolders(const std::string& folder)
{
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        // Cuts the path at each slash and at its end: "/a/b" makes "/a", then "/a/b". Starting at
        // 1 passes over the leading slash.
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return false;
    // mkdir also answers EEXIST when a plain file has the name, so this decides whether a folder
    // is there. stat succeeded, so errno is set by hand for the caller's message.
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// A session's file name: its moment, and a number when several start in the same second.
struct SessionName {
    std::string stamp;  // 2025-06-01-203015
    int number = 1;
    // The first file of a second carries no number: 2025-06-01-203015.replay, then
    // 2025-06-01-203015-2.replay.
    std::string file() const { return stamp + (number > 1 ? "-" + std::to_string(number) : "") + ".replay"; }
};

std::optional<SessionName> readSessionName(const std::string& file)
{
    // YYYY-MM-DD-HHMMSS, then -N for the second one of that second on, then .replay.
    constexpr std::size_t kStamp = 17;
    // The 7 is the length of ".replay". Checking the size first keeps the indexes and the
    // subtraction below in range.
    if (file.size() < kStamp + 7 || !file.ends_with(".replay")) return std::nullopt;
    const std::string stamp = file.substr(0, kStamp);
    for (std::size_t i = 0; i < kStamp; ++i) {
        const bool dash = i == 4 || i == 7 || i == 10;
        // Only the shape is checked, not whether the digits make a real date.
        if (dash ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return std::nullopt;
    }
    const std::string rest = file.substr(kStamp, file.size() - kStamp - 7);
    SessionName name{stamp, 1};
    if (!rest.empty()) {
        // What is left must be a dash and one to five digits, so the number is at most 99999 and
        // atoi cannot overflow.
        if (rest.size() < 2 || rest[0] != '-' || rest.find_first_not_of("0123456789", 1) != std::string::npos ||
            rest.size() > 6) {
            return std::nullopt;
        }
        name.number = std::atoi(rest.c_str() + 1);
    }
    return name;
}

// Removes the oldest session files beyond the newest kept.
void keepNewest(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<SessionName> sessions;
    while (const dirent* entry = ::readdir(dir)) {
        // Files with names of another shape are passed over: they are neither counted nor removed.
        if (std::optional<SessionName> name = readSessionName(entry->d_name)) sessions.push_back(*name);
    }
    ::closedir(dir);
    std::sort(sessions.begin(), sessions.end(), [](const SessionName& a, const SessionName& b) {
        // The stamp has fixed widths with the largest unit first, so its text order is its time
        // order. The number is compared as a number, since as text "-10" would come before "-2".
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    // Signed, so that a folder below the limit gives a negative surplus and the loop does nothing:
    // 5 sessions give -15, while 22 give 2 and the two oldest go.
    const auto surplus = static_cast<std::ptrdiff_t>(sessions.size()) - kKeptSessionReplays;
    for (std::ptrdiff_t i = 0; i < surplus; ++i) ::unlink((folder + "/" + sessions[static_cast<std::size_t>(i)].file()).c_str());
}

}  // namespace

std::string sessionReplaysFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // An empty variable has its terminator at index 0, so it falls through to HOME just as a
    // relative path does.
    if (state != nullptr && state[0] == '/') return std::string(state) + "/panyongame/replays";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/panyongame/replays";
    return "";
}

std::unique_ptr<ReplayFile> ReplayFile::create(const std::string& path)
{
    // A file already at this path is emptied, whereas forSession refuses to reuse one. The mode is
    // also wider than the 0600 of session files.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        say("not recording this session: cannot write " + path + ": " + reason());
        return nullptr;
    }
    return std::unique_ptr<ReplayFile>(new ReplayFile(fd, path));
}

std::unique_ptr<ReplayFile> ReplayFile::forSession(const std::string& folder, std::time_t now)
{
    if (folder.empty()) {
        say("not recording this session: neither XDG_STATE_HOME nor HOME names a folder");
        return nullptr;
    }
    if (!makeFolders(folder)) {
        say("not recording this session: cannot make the folder " + folder + ": " + reason());
        return nullptr;
    }
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    // O_EXCL makes the check and the creation one step, so two programs starting in the same
    // second cannot share a file: the later one gets EEXIST and tries "-2". The tries end at 999;
    // any other error ends them at once.
    for (SessionName name{stamp, 1}; name.number < 1000; ++name.number) {
        const std::string path = folder + "/" + name.file();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The new file exists by now and is counted: 20 older sessions and this one make 21,
            // so one goes.
            keepNewest(folder);
            return std::unique_ptr<ReplayFile>(new ReplayFile(fd, path));
        }
        if (errno != EEXIST) {
            say("not recording this session: cannot write " + path + ": " + reason());
            return nullptr;
        }
    }
    say("not recording this session: too many replays named " + std::string(stamp) + " in " + folder);
    return nullptr;
}

// The object owns the descriptor; the factories build it only from one that opened, and it cannot
// be copied, so it is closed once.
ReplayFile::~ReplayFile() { ::close(fd_); }

bool ReplayFile::write(std::string_view lines)
{
    while (!lines.empty()) {
        // The system may take only part of the batch, so the loop sends the rest; a call
        // interrupted by a signal is simply repeated.
        const ssize_t written = ::write(fd_, lines.data(), lines.size());
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, or the loop could spin for ever; it sets no errno, hence
        // its own wording.
        if (written <= 0) {
            say("the replay " + path_ + " is not written any further: " + (written < 0 ? reason() : "nothing written") +
                "; the game goes on");
            return false;
        }
        lines.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::vector<replay::ScriptLine> readReplayFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ReplayFileError("cannot read " + path + ": " + reason());
    std::vector<replay::ScriptLine> script = replay::readScript(in);
    // A read error ends the input much as the end of the file does, so without this check a replay
    // cut short could pass for a whole one.
    if (in.bad()) throw ReplayFileError("cannot read " + path + ": " + reason());
    return script;
}

}  // namespace panyon
