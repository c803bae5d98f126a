// How long one battle step of the rules takes, headless: the normal-phase step with every
// enemy falling and re-entering and the ship firing, and the boss-phase step.
#include <benchmark/benchmark.h>

#include "bench/measured_battle.h"

namespace {

using namespace panyon;

using bench::Battle;

void normalPhaseStep(benchmark::State& state)
{
    Battle battle(false);
    for (auto _ : state) battle.step();
    if (!battle.program.form1.isOpen()) state.SkipWithError("the battle ended");
}
BENCHMARK(normalPhaseStep);

void bossPhaseStep(benchmark::State& state)
{
    Battle battle(true);
    for (auto _ : state) battle.step();
    if (!battle.program.form1.isOpen() || battle.program.form1.Timer2->interval() == 0) {
        state.SkipWithError("not in the boss phase");
    }
}
BENCHMARK(bossPhaseStep);

}  // namespace

BENCHMARK_MAIN();
