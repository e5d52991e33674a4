// Registration of the constants classes and the public enumerations in the
// type library.
#include "constants/constants.h"
#include "lodrin4/enums.h"

namespace lodrin4 {

// Each in the file of its class.
void DefineCGlbConst();
void DefineCKorConst();

namespace {

void AddEnums() {
    automation::EnumInfo e;
#define ENUM_BEGIN(E) e = automation::EnumInfo{#E, {}};
#define ENUM_MEMBER(E, M, V) e.members.push_back({#M, static_cast<int32_t>(E::M)});
#define ENUM_END(E) automation::TypeLib().AddEnum(std::move(e));
#include "lodrin4/enum_table.inc"
#undef ENUM_BEGIN
#undef ENUM_MEMBER
#undef ENUM_END
}

}  // namespace

void RegisterTypeLibrary() {
    static const bool done = [] {
        DefineCGlbConst();
        DefineCKorConst();
        AddEnums();
        return true;
    }();
    (void)done;
}

namespace {
// Registers when the library is loaded, so that the type library is complete
// before any client looks at it.
const automation::Registrar registrar([] { RegisterTypeLibrary(); });
}  // namespace

}  // namespace lodrin4
