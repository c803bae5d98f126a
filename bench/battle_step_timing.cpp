// One battle step of the rules timed with the standard clock, for builds that have no
// Google Benchmark (the WebAssembly one, run by Node): the same battle as
// battle_step_benchmark.cpp, normal phase and boss phase, each the median of several runs
// of many steps. Prints one JSON object: nanoseconds per step.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/toolkit.h"
#include "screens/program.h"

namespace {

using namespace panyon;

struct Battle {
    HeadlessBackend backend;
    Program program{backend};

    explicit Battle(bool boss)
    {
        backend.setClock(1000000);
        program.start();
        program.toolkit.input(program.form3.Command1(0)->window(), Input::click(*program.form3.Command1(0)));
        Module1& m = program.module1;
        // A battle that neither ends nor switches while it is measured.
        m.maxHp = m.trueHp = m.shownHp = 1000000000;
        program.form1.enemiesLeft = boss ? 0 : 1000000000;
        m.firing = 1;
        if (boss) {
            step();
            program.form1.bossHp = 1000000000;
            program.form1.HIT->setMax(1e9);
        }
    }
    void step()
    {
        backend.setClock(backend.clock() + 51);
        Form1& b = program.form1;
        program.toolkit.dispatch([&] { b.Timer2->interval() > 0 ? b.Timer2_Timer() : b.Timer1_Timer(); });
    }
};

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
