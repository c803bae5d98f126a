// The libFuzzer entry point: every input is an event stream run on a fresh headless
// program from start-up, with the invariants checked after every event and every gated
// step. A failed check aborts, so libFuzzer keeps the input as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/event_stream.h"

namespace {

struct Totals {
    long long inputs = 0;
    long long battleSteps = 0;
    long long mostBattleSteps = 0;
    int highestRank = 0;
    long long bossPhase = 0;
    long long gameOver = 0;
    long long stageClear = 0;
    long long ending = 0;
    long long wraps = 0;
};

Totals totals;

// At exit: what this process ran, on stderr and, when PANYON_FUZZ_TOTALS names a file, as
// one line appended to it (forked fuzzing processes each add theirs, for scripts/fuzz.sh).
void printTotals()
{
    if (totals.inputs == 0) return;  // the parent of forked fuzzing processes runs none
    std::fprintf(stderr,
                 "panyon fuzz totals: %lld inputs, %lld battle steps (most in one input %lld), highest rank %d; "
                 "inputs reaching the boss phase %lld, game over %lld, stage clear %lld, ending %lld, a clock wrap "
                 "in battle %lld\n",
                 totals.inputs, totals.battleSteps, totals.mostBattleSteps, totals.highestRank, totals.bossPhase,
                 totals.gameOver, totals.stageClear, totals.ending, totals.wraps);
    if (const char* path = std::getenv("PANYON_FUZZ_TOTALS")) {
        if (std::FILE* out = std::fopen(path, "a")) {
            std::fprintf(out, "%lld %lld %lld %d %lld %lld %lld %lld %lld\n", totals.inputs, totals.battleSteps,
                         totals.mostBattleSteps, totals.highestRank, totals.bossPhase, totals.gameOver,
                         totals.stageClear, totals.ending, totals.wraps);
            std::fclose(out);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit(printTotals);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const panyon::fuzz::SessionStats stats = panyon::fuzz::runStream({data, size});
    ++totals.inputs;
    totals.battleSteps += stats.battleSteps;
    if (stats.battleSteps > totals.mostBattleSteps) totals.mostBattleSteps = stats.battleSteps;
    if (stats.highestRank > totals.highestRank) totals.highestRank = stats.highestRank;
    totals.bossPhase += stats.bossPhase;
    totals.gameOver += stats.gameOver;
    totals.stageClear += stats.stageClear;
    totals.ending += stats.ending;
    totals.wraps += (stats.stepBeforeSignedWrap && stats.stepAfterSignedWrap) ||
                    (stats.stepAfterSignedWrap && stats.stepAfterWrap);
    return 0;
}
