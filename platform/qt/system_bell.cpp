/*
 * Hands each ring to Qt's static beep and keeps no state.
 */
#include "platform/qt/system_bell.h"

#include <QApplication>

namespace panyon::qt {

void SystemBell::ring() { QApplication::beep(); }

}  // namespace panyon::qt
