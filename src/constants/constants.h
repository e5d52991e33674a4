// The suite's constants as Lodrin4 publishes them: the global classes CGlbConst
// (general constants) and CKorConst (application constants). Each class is
// expanded from its one table (glbconst_table.inc, korconst_table.inc): the
// typed getters below, the dispatch entries of the automation layer and the
// trace labels all come from the same row.
//
// Every getter reports its entry and exit to the error trace with the module
// file name "CGlbConst" / "CKorConst" and the label "Property (Get) " plus the
// member name, and never lets an error reach its caller.
//
// Lodrin4's own readers use the shared instances gGlbConst() and gKorConst();
// clients of the automation layer use the predeclared instances
// (automation::Predeclared("CKorConst")) or create their own.
#pragma once
#include <cstdint>
#include <string>

#include "platform/automation/automation.h"

class CGlbConst : public automation::Dispatchable {
public:
    using Long = int32_t;
    using String = std::string;

#define GLB_CONST(dispid, T, NAME, LABEL, VALUE) T NAME() const;
#include "constants/glbconst_table.inc"
#undef GLB_CONST

    const automation::ClassInfo& Class() const override;
};

class CKorConst : public automation::Dispatchable {
public:
    using Long = int32_t;
    using Integer = int16_t;
    using Single = float;
    using String = std::string;

#define KOR_CONST(dispid, T, NAME, LABEL, VALUE) T NAME() const;
#include "constants/korconst_table.inc"
#undef KOR_CONST

    const automation::ClassInfo& Class() const override;
};

// The shared instances of Lodrin4's own readers, created on first use and kept
// until the program ends.
CGlbConst& gGlbConst();
CKorConst& gKorConst();

namespace constants {
// Puts CGlbConst, CKorConst and the public enumerations into the type library.
// Runs by itself when the library is loaded; calling it again does nothing.
void RegisterTypeLibrary();
}  // namespace constants
