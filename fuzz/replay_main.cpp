// Replays event streams from files, as the fuzzer runs them: each file on a fresh
// headless program, every check after every event and gated step. A failed check aborts
// with what broke. Directories are replayed file by file.
//
//   panyon-fuzz-replay [--quiet] FILE|DIRECTORY...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/event_stream.h"

namespace {

// Binary mode keeps the bytes as they are on disk, since any byte value may be part of a stream.
// An empty file gives an empty vector, which is still run as a stream.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv)
{
    bool quiet = false;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The flag may stand anywhere among the arguments, because no stream runs until all of
        // them have been read.
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        const std::filesystem::path path(arg);
        if (std::filesystem::is_directory(path)) {
            std::vector<std::filesystem::path> inside;
            for (const auto& entry : std::filesystem::directory_iterator(path)) {
                if (entry.is_regular_file()) inside.push_back(entry.path());
            }
            // A directory iterator gives its entries in no fixed order, so sorting keeps the
            // replay order stable from run to run. Subdirectories are left out, not descended
            // into.
            std::sort(inside.begin(), inside.end());
            files.insert(files.end(), inside.begin(), inside.end());
        } else if (std::filesystem::is_regular_file(path)) {
            files.push_back(path);
        } else {
            // One bad path ends the program with status 2 before any stream is run, even when the
            // other paths are good.
            std::fprintf(stderr, "no such file: %s\n", arg.c_str());
            return 2;
        }
    }
    // Also reached when the only arguments are directories without regular files.
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--quiet] FILE|DIRECTORY...\n", argv[0]);
        return 2;
    }

    long long battleSteps = 0, mostBattleSteps = 0, gatedSteps = 0, events = 0;
    int highestRank = 0, highestLevel = 0;
    long long boss = 0, gameOver = 0, stageClear = 0, ending = 0, wraps = 0, budget = 0;
    for (const auto& file : files) {
        const std::vector<std::uint8_t> bytes = readFile(file);
        // A failed check does not return here, so the closing line can say that every check passed
        // without counting failures.
        const panyon::fuzz::SessionStats stats = panyon::fuzz::runStream(bytes);
        if (!quiet) std::printf("%s: %s\n", file.string().c_str(), stats.summary().c_str());
        events += stats.events;
        gatedSteps += stats.gatedSteps;
        battleSteps += stats.battleSteps;
        mostBattleSteps = std::max<long long>(mostBattleSteps, stats.battleSteps);
        highestRank = std::max(highestRank, stats.highestRank);
        highestLevel = std::max(highestLevel, stats.highestLevel);
        boss += stats.bossPhase;
        gameOver += stats.gameOver;
        stageClear += stats.stageClear;
        ending += stats.ending;
        budget += stats.budgetSpent;
        // A wrap counts only when the battle stepped on both sides of it. The || makes this 0 or
        // 1, so a stream that crosses both wraps still adds one.
        wraps += (stats.stepBeforeSignedWrap && stats.stepAfterSignedWrap) ||
                 (stats.stepAfterSignedWrap && stats.stepAfterWrap);
    }
    std::printf("replayed %zu streams: %lld events, %lld gated steps, %lld battle steps (most in one %lld), highest "
                "rank %d, highest level %d; reaching the boss phase %lld, game over %lld, stage clear %lld, ending "
                "%lld, a clock wrap in battle %lld, the step budget %lld; every check passed\n",
                files.size(), events, gatedSteps, battleSteps, mostBattleSteps, highestRank, highestLevel, boss,
                gameOver, stageClear, ending, wraps, budget);
    return 0;
}
