/*
 * Implements CKorConst the same way as CGlbConst. One table include is expanded into traced
 * getters and then into type library getters with their dispids. Class() registers before looking
 * the class up, and gKorConst holds the one shared instance. This class has no help strings.
 */
#include <memory>

#include "constants/constants.h"
#include "trace/trace.h"
#include "platform/settings.h"

namespace lodrin4 {

namespace {

// The module name under which every getter is traced.
constexpr const char* kModule = "CKorConst";

// The suite's copyright line, beginning with the edition name.
constexpr const char* kCopyRight = "KORVO-Vori Copyright \u00A9 VENTEK Software AG, Bern";

}  // namespace

// Each table entry becomes a const getter whose value is fetched through the trace wrapper.
#define KOR_CONST(dispid, T, NAME, LABEL, VALUE)                                        \
    CKorConst::T CKorConst::NAME() const {                                              \
        return trace::TracedGetFrom<T>(kModule, LABEL, [&]() -> T { return VALUE; });     \
    }
#include "lodrin4/korconst_table.inc"
#undef KOR_CONST

struct CKorConst::State {};

CKorConst::CKorConst() = default;
CKorConst::~CKorConst() = default;

// Registration must come first, or TypeLib().Get would not find the class.
const automation::ClassInfo& CKorConst::Class() const {
    RegisterTypeLibrary();
    static const automation::ClassInfo& info = automation::TypeLib().Get("CKorConst");
    return info;
}

// Created on the first call and kept until the program ends.
CKorConst& gKorConst() {
    static const std::shared_ptr<CKorConst> instance = std::make_shared<CKorConst>();
    return *instance;
}

void DefineCKorConst() {
    using automation::Args;
    using automation::Dispatchable;
    using automation::Variant;
    using automation::VarType;
    automation::ClassDef d("CKorConst");
    d.factory = [] { return std::make_shared<CKorConst>(); };
// The second expansion of the table registers each member as a getter under its dispid.
#define KOR_CONST(dispid, T, NAME, LABEL, VALUE)                                   \
    d.Get(#NAME, dispid, VarType::T, [](Dispatchable& o, Args&) {                 \
        return Variant(static_cast<CKorConst&>(o).NAME());                        \
    });
#include "lodrin4/korconst_table.inc"
#undef KOR_CONST
    // d is moved into the type library and not used afterwards.
    automation::TypeLib().Define(std::move(d));
}

}  // namespace lodrin4
