/*
 * Owns the toolkit, the game record and the six windows, and joins them by reference. start
 * dispatches the showing of form3; from then on the windows hand over to one another. The lookups
 * rely on lists that name the windows in the same order.
 */
#include "screens/program.h"

#include <stdexcept>
#include <string>

namespace panyon {

namespace {

constexpr const char* kWindowNames[Program::kWindowCount] = {"Form1", "Form2", "Form3", "Form4", "Form5", "Form6"};

}  // namespace

// Form1 receives form2, form4 and form6 before they are constructed, and form4 receives form5
// likewise, so a constructor may store such a reference but not use the window behind it.
Program::Program(Backend& backend)
    : toolkit(backend, kTitle),
      form1(toolkit, module1, Form1::Exits{form2, form4, form6}),
      form2(toolkit, module1, form1),
      form3(toolkit, module1, form1),
      form4(toolkit, module1, form1, form5),
      form5(toolkit, module1),
      form6(toolkit)
{
    // The lambda keeps this, so the object must stay at its address; the deleted copy operations
    // help ensure that.
    toolkit.setTickGate([this](std::uint32_t now) { return module1.millisecondsUntilGateOpens(now); });
}

void Program::start()
{
    toolkit.dispatch([this] { toolkit.show(form3); });
}

Window& Program::window(int number)
{
    Window* const windows[kWindowCount] = {&form1, &form2, &form3, &form4, &form5, &form6};
    // Checked before the array is indexed: 0 and 7 both throw.
    if (number < 1 || number > kWindowCount) throw std::out_of_range("no window number " + std::to_string(number));
    return *windows[number - 1];
}

Window* Program::window(std::string_view name)
{
    for (int number = 1; number <= kWindowCount; ++number) {
        if (name == kWindowNames[number - 1]) return &window(number);
    }
    return nullptr;
}

void Program::pauseWhileAway()
{
    if (!form1.isOpen() || toolkit.ended() || !form1.running()) return;
    // The panel stands at home while the battle runs, so nothing lies over the field's
    // middle: the press reaches the field, which puts the panel on the heroine.
    const PictureBox& field = *form1.Image1;
    const float x = field.left() + field.width() / 2;
    const float y = field.top() + field.height() / 2;
    toolkit.input(form1, Input::press(kRightButton, x, y));
    // Handling the press may close the battle, so its state is asked again before the release.
    if (form1.isOpen()) toolkit.input(form1, Input::release(kRightButton, x, y));
}

const char* Program::nameOf(const Window& window) const
{
    const Window* const windows[kWindowCount] = {&form1, &form2, &form3, &form4, &form5, &form6};
    for (int i = 0; i < kWindowCount; ++i) {
        if (windows[i] == &window) return kWindowNames[i];
    }
    return "?";
}

}  // namespace panyon
