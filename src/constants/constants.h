// The constants classes as Lodrin4's own code uses them: the published classes
// (lodrin4/CGlbConst.h, lodrin4/CKorConst.h), the shared instances of the
// library's own readers and the registration in the type library. Clients of
// the automation layer use the predeclared instances instead
// (automation::Predeclared("CKorConst")) or create their own.
#pragma once
#include "lodrin4/CGlbConst.h"
#include "lodrin4/CKorConst.h"

namespace lodrin4 {

// The shared instances of Lodrin4's own readers, created on first use and kept
// until the program ends.
CGlbConst& gGlbConst();
CKorConst& gKorConst();

// Puts CGlbConst, CKorConst and the public enumerations into the type library.
// Runs by itself when the library is loaded; calling it again does nothing.
void RegisterTypeLibrary();

}  // namespace lodrin4
