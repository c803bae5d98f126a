// How long one battle step of the rules takes, headless: the normal-phase step with every
// enemy falling and re-entering and the ship firing, and the boss-phase step.
#include <benchmark/benchmark.h>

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
