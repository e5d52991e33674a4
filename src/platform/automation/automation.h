// The automation layer as the platform and the rest of the library name it: the
// published layer (lodrin4/automation.h) under its short namespace name.
#pragma once
#include "lodrin4/automation.h"

namespace automation = lodrin4::automation;
