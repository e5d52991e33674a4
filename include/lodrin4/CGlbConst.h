// CGlbConst: the suite's general constants, a global class of the type library
// (automation::Predeclared("CGlbConst") is its shared instance; clients may
// also create their own). Each member is a row of glbconst_table.inc: the typed
// getters below, the dispatch entries and the trace labels come from that row.
//
// Every getter reports its entry and exit to the error trace with the module
// file name "CGlbConst" and the label "Property (Get) " plus the member name,
// and never lets an error reach its caller.
#pragma once
#include <cstdint>
#include <string>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class LODRIN4_API CGlbConst : public automation::Dispatchable {
public:
    using Long = int32_t;
    using String = std::string;

#define GLB_CONST(dispid, T, NAME, LABEL, VALUE) T NAME() const;
#include "lodrin4/glbconst_table.inc"
#undef GLB_CONST

    const automation::ClassInfo& Class() const override;
};

}  // namespace lodrin4
