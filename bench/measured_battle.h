// The battle both step measurements run: the whole program headless, a battle begun from
// the title window that neither ends nor switches phase while it is measured, the ship
// firing every step, in the normal or the boss phase.
#pragma once

#include "platform/headless/headless_backend.h"
#include "platform/toolkit.h"
#include "screens/program.h"

namespace panyon::bench {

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

}  // namespace panyon::bench
