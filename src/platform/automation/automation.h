// The automation layer as the platform and the rest of the library name it: the
// published layer (lodrin4/automation.h) under its short namespace name.
#pragma once
#include "lodrin4/automation.h"

namespace automation = lodrin4::automation;

namespace lodrin4::automation {

// Tests: drop every predeclared instance. Not part of the library's
// interface: hidden like the rest of what only the library and its tests use.
void ResetPredeclared();

}  // namespace lodrin4::automation
