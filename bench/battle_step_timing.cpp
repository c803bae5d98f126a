// One battle step of the rules timed with the standard clock, for builds that have no
// Google Benchmark (the WebAssembly one, run by Node): the same battle as
// battle_step_benchmark.cpp, normal phase and boss phase, each the median of several runs
// of many steps. Prints one JSON object: nanoseconds per step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/measured_battle.h"

namespace {

using namespace panyon;

using bench::Battle;

double nanosecondsPerStep(bool boss)
{
    constexpr int kSteps = 20000;
    constexpr int kRuns = 7;
    Battle battle(boss);
    for (int i = 0; i < 2000; ++i) battle.step();  // warm up
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) battle.step();
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        runs.push_back(spent.count() / kSteps);
    }
    if (!battle.program.form1.isOpen()) return -1;
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main()
{
    const double normal = nanosecondsPerStep(false);
    const double boss = nanosecondsPerStep(true);
    std::printf("{\"normalPhaseStep\": %.1f, \"bossPhaseStep\": %.1f}\n", normal, boss);
    return normal < 0 || boss < 0 ? 1 : 0;
}
