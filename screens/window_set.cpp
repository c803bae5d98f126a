/*
 * Builds the game record and six windows on a toolkit the caller owns and must keep alive, and
 * starts them by showing form3.
 */
#include "screens/window_set.h"

#include "platform/toolkit.h"

namespace panyon {

WindowSet::WindowSet(Toolkit& toolkit_)
    : toolkit(toolkit_),
      form1(toolkit_, module1, Form1::Exits{form2, form4, form6}),
      form2(toolkit_, module1, form1),
      form3(toolkit_, module1, form1),
      form4(toolkit_, module1, form1, form5),
      form5(toolkit_, module1),
      form6(toolkit_)
{
}

void WindowSet::start()
{
    toolkit.dispatch([this] { toolkit.show(form3); });
}

}  // namespace panyon
