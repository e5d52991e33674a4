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
#include <memory>
#include <string>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class LODRIN4_API CGlbConst : public automation::Dispatchable {
public:
    using Long = int32_t;
    using String = std::string;

    // The getters, one a row of the table.
#define GLB_CONST(dispid, T, NAME, LABEL, VALUE) T NAME() const;
#include "lodrin4/glbconst_table.inc"
#undef GLB_CONST

    CGlbConst();
    ~CGlbConst() override;
    CGlbConst(const CGlbConst&) = delete;
    CGlbConst& operator=(const CGlbConst&) = delete;
    const automation::ClassInfo& Class() const override;

private:
    // Room for state that a later version may need, defined by the library
    // alone (none today): adding it changes nothing that a program built
    // against the library relies on.
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace lodrin4
