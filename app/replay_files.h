// The desktop program's replay files: the folder each session is kept in, the file a
// recording writes line by line, and reading a replay to watch. Nothing here knows Qt.
#pragma once

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/replay/script.h"

namespace panyon {

// The newest this many sessions are kept.
inline constexpr int kKeptSessionReplays = 20;

// $XDG_STATE_HOME/panyongame/replays, or ~/.local/state/panyongame/replays where
// XDG_STATE_HOME is not set or not an absolute path; empty when neither can be known.
std::string sessionReplaysFolder();

// A file the recorder writes into. Each batch of lines goes out in one write to the system,
// so a program killed at any moment leaves every line it had written whole. When the file
// cannot be written (a full disk), one line on standard error says so and the recording
// stops; the game goes on.
class ReplayFile {
public:
    // Creates (or empties) the file; nullptr, with one line on standard error, when it cannot.
    static std::unique_ptr<ReplayFile> create(const std::string& path);
    // A new file for a session in the folder (made when missing), named for the moment,
    // 2025-06-01-203015.replay; the oldest go, so the folder keeps the newest
    // kKeptSessionReplays. nullptr, with one line on standard error, when it cannot.
    static std::unique_ptr<ReplayFile> forSession(const std::string& folder, std::time_t now);
    ~ReplayFile();
    ReplayFile(const ReplayFile&) = delete;
    ReplayFile& operator=(const ReplayFile&) = delete;

    bool write(std::string_view lines);
    const std::string& path() const { return path_; }

private:
    ReplayFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
};

// Reads a replay to watch. Throws ReplayFileError when the file cannot be read, and
// replay::ScriptError (its message starting with the line) when a line is bad.
struct ReplayFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
std::vector<replay::ScriptLine> readReplayFile(const std::string& path);

}  // namespace panyon
