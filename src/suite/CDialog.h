// The dialog-text object as Lodrin4's own code uses it: the published class
// (lodrin4/CDialog.h) and the program's shared instance.
#pragma once
#include "lodrin4/CDialog.h"

namespace lodrin4 {

// The shared dialog-text object of the program, created on first use and kept
// until the program ends (its end closes what is open).
CDialog& gDialog();
// Tests: end the shared object (closing its databases); the next use creates a new one.
void ResetgDialog();

}  // namespace lodrin4
