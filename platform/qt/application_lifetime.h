// What the Qt layer keeps between paints but belongs to one application object (laid-out
// text holding its font engines, fonts registered with it) must not reach the next one: a
// program may make a second application, as the repaint benchmark does.
#pragma once

#include <QCoreApplication>

namespace panyon::qt {

// Arranges for Forget to run when the current application object goes; asked again and
// again, it is arranged once per application.
template <void (*Forget)()>
void forgetWithTheApplication()
{
    static bool arranged = false;
    if (arranged) return;
    arranged = true;
    qAddPostRoutine([] {
        arranged = false;
        Forget();
    });
}

}  // namespace panyon::qt
