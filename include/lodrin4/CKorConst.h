// CKorConst: the suite's application constants, a global class of the type
// library (automation::Predeclared("CKorConst") is its shared instance; clients
// may also create their own). Each member is a row of korconst_table.inc: the
// typed getters below, the dispatch entries and the trace labels come from that row.
//
// Every getter reports its entry and exit to the error trace with the module
// file name "CKorConst" and the label "Property (Get) " plus the member name,
// and never lets an error reach its caller.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "lodrin4/automation.h"
#include "lodrin4/export.h"

namespace lodrin4 {

class LODRIN4_API CKorConst : public automation::Dispatchable {
public:
    using Long = int32_t;
    using Integer = int16_t;
    using Single = float;
    using String = std::string;

    // The getters, one a row of the table.
#define KOR_CONST(dispid, T, NAME, LABEL, VALUE) T NAME() const;
#include "lodrin4/korconst_table.inc"
#undef KOR_CONST

    CKorConst();
    ~CKorConst() override;
    CKorConst(const CKorConst&) = delete;
    CKorConst& operator=(const CKorConst&) = delete;
    const automation::ClassInfo& Class() const override;

private:
    // Room for state that a later version may need, defined by the library
    // alone (none today): adding it changes nothing that a program built
    // against the library relies on.
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace lodrin4
