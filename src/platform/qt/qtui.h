// The Qt 6 Widgets implementation of the user-interface seam.
#pragma once
#include <memory>

#include "platform/ui.h"

namespace plat {

// Makes the Qt interface; creates the QApplication when the process has none.
std::shared_ptr<Ui> MakeQtUi();
// Registers MakeQtUi with the seam (also done when this layer is linked in).
void RegisterQtUi();
// True when a QApplication (not only a core application) exists.
bool QtApplicationPresent();

// Mapping of the original's pointer values to Qt cursor shapes (exposed for tests).
int QtCursorShapeOf(int pointer);

}  // namespace plat
