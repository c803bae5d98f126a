// The desktop program's replay files: where sessions are kept, how many, and the file a
// recording writes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/replay_files.h"

namespace panyon {
namespace {

namespace fs = std::filesystem;

// A scratch folder of the test's own, gone at the end.
struct Scratch {
    // The process id in the name keeps two test programs running at once out of each other's
    // folder. Within one process the path is the same each time, so only one Scratch may live at a
    // time.
    Scratch() : path(fs::temp_directory_path() / ("panyon-replays-" + std::to_string(::getpid())))
    {
        // A run that died before its destructor may have left files under the same id, and they
        // would upset the counts of files below.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

// Sets an environment variable (or unsets it, for nullptr) while it lives.
struct Setting {
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals.
    Setting(const char* name, const char* value) : name_(name)
    {
        // The old value is copied, since setenv may replace the storage that getenv points into.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Setting()
    {
        // A variable that was unset is unset again rather than set to an empty string, as the two
        // are different states.
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ReplayFiles, TheSessionFolderFollowsXdgStateHomeElseHome)
{
    struct Case {
        const char* state;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/var/state", "/home/a", "/var/state/panyongame/replays"},
        {nullptr, "/home/a", "/home/a/.local/state/panyongame/replays"},
        {"", "/home/a", "/home/a/.local/state/panyongame/replays"},
        {"relative/state", "/home/a", "/home/a/.local/state/panyongame/replays"},  // not absolute: ignored
        {nullptr, nullptr, ""},
        {nullptr, "home", ""},
    };
    for (const Case& c : cases) {
        // Both variables are set before the folder is asked for and put back at the end of each
        // turn, so no case sees the values of the one before.
        const Setting state("XDG_STATE_HOME", c.state);
        const Setting home("HOME", c.home);
        EXPECT_EQ(sessionReplaysFolder(), c.folder) << (c.state ? c.state : "(unset)");
    }
}

std::set<std::string> filesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(ReplayFiles, SessionsAreDatedAndTheNewestTwentyKept)
{
    const Scratch scratch;
    const fs::path folder = scratch.path / "state" / "panyongame" / "replays";
    // 2025-06-01 20:30:15 UTC, read as local time: the name is the local moment.
    const Setting zone("TZ", "UTC");
    ::tzset();
    const std::time_t moment = 1748809815;
    std::vector<std::string> made;
    for (int i = 0; i < 3; ++i) {
        // Each turn closes its file but leaves it on disk, so the same moment finds its name taken
        // and goes on to -2, then -3.
        auto file = ReplayFile::forSession(folder.string(), moment);
        ASSERT_NE(file, nullptr);
        made.push_back(fs::path(file->path()).filename().string());
    }
    EXPECT_EQ(made, (std::vector<std::string>{"2025-06-01-203015.replay", "2025-06-01-203015-2.replay",
                                                "2025-06-01-203015-3.replay"}));
    // Masked to the permission bits, the mode must be exactly 0700: the owner may do everything,
    // group and others nothing.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // Older sessions, a file of another name and one that only looks dated.
    for (int day = 10; day < 30; ++day) std::ofstream(folder / ("2025-05-" + std::to_string(day) + "-120000.replay"));
    std::ofstream(folder / "notes.txt");
    std::ofstream(folder / "2025-13-01-1200.replay");
    // With this one there are 3 + 20 + 1 = 24 dated sessions. Keeping twenty drops the four
    // oldest, 10 to 13 May, which makes 14 May the oldest left.
    auto file = ReplayFile::forSession(folder.string(), moment + 60);
    ASSERT_NE(file, nullptr);
    const std::set<std::string> left = filesIn(folder);
    int sessions = 0;
    // A dated name without a suffix has 24 characters: 17 for the date and time, 7 for ".replay".
    // The length alone leaves out notes.txt.
    for (const std::string& name : left) sessions += name.size() >= 24 && name.ends_with(".replay") && name != "2025-13-01-1200.replay";
    EXPECT_EQ(sessions, kKeptSessionReplays);
    for (const char* kept : {"2025-06-01-203115.replay", "2025-06-01-203015-3.replay", "2025-06-01-203015.replay",
                             "2025-05-14-120000.replay", "notes.txt", "2025-13-01-1200.replay"}) {
        EXPECT_TRUE(left.contains(kept)) << kept;
    }
    for (const char* gone : {"2025-05-10-120000.replay", "2025-05-13-120000.replay"}) EXPECT_FALSE(left.contains(gone)) << gone;
}

TEST(ReplayFiles, AFolderOrFileThatCannotBeWrittenCostsOnlyTheRecording)
{
    const Scratch scratch;
    std::ofstream(scratch.path / "plain");
    // A plain file stands where a parent folder is needed, so the folder cannot be made, whoever
    // runs the test.
    EXPECT_EQ(ReplayFile::forSession((scratch.path / "plain" / "replays").string(), 0), nullptr);
    EXPECT_EQ(ReplayFile::forSession("", 0), nullptr);
    EXPECT_EQ(ReplayFile::create((scratch.path / "missing" / "a.replay").string()), nullptr);

    // The device /dev/full opens like a file but fails writes for want of space, so the failure
    // shows in write and not in create.
    auto full = ReplayFile::create("/dev/full");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->write("wait 51\n"));

    auto file = ReplayFile::create((scratch.path / "a.replay").string());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->write("wait 51\n"));
    EXPECT_TRUE(file->write("key Form1 65\n"));
    // The file is read while `file` still holds it open, so the lines must have left the program
    // in write itself and not at closing.
    std::ifstream written(scratch.path / "a.replay");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "wait 51\nkey Form1 65\n");
}

}  // namespace
}  // namespace panyon
