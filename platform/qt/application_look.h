// The look of the whole program: the classic desktop widget style, the Japanese default
// user-interface font, and the model deciding when the program ends.
#pragma once

namespace panyon::qt {

// Call before the QApplication is made: settings Qt reads when it starts.
void prepareQtEnvironment();

// Call once, after the QApplication is made and before any window is shown.
void applyApplicationLook();

}  // namespace panyon::qt
