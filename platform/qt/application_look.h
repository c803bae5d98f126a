// The look of the whole program: the classic desktop widget style, the model deciding when
// the program ends, and the names and icon by which the desktop knows its windows. (The
// Japanese default user-interface font comes with the Qt backend, which builds the fonts.)
#pragma once

namespace panyon::qt {

// Call before the QApplication is made: settings Qt and the libraries it loads read when
// they start (no session bus is looked for; X11 is preferred wherever an X server is at
// hand).
void prepareQtEnvironment();

// Call once, after the QApplication is made and before any window is shown. On Wayland it
// says in one line on standard error that the compositor places the windows.
void applyApplicationLook();

}  // namespace panyon::qt
