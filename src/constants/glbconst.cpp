/*
 * Implements CGlbConst from one table include expanded twice. The first expansion defines each
 * getter, which returns its value through trace::TracedGetFrom under this module name and the
 * entry's label. The second expansion, in DefineCGlbConst, registers the same entries in the type
 * library as getters with their dispid and variant type, then attaches the group headings as help
 * strings. Class() makes sure registration has run before looking the class up. gGlbConst holds
 * one shared instance for the library's own use.
 */
#include <memory>

#include "constants/constants.h"
#include "trace/trace.h"

namespace lodrin4 {

namespace {

// The module name under which every getter is traced.
constexpr const char* kModule = "CGlbConst";

// The suite's copyright notice (member pub).
constexpr const char* kPub =
    "Copyright \u00A9 VENTEK Software AG, Bern, 2004; Autoren: KORVO-Entwicklungsteam";

}  // namespace

// Each table entry becomes a const getter. The lambda captures by reference, so VALUE may name
// anything in scope here.
#define GLB_CONST(dispid, T, NAME, LABEL, VALUE)                                        \
    CGlbConst::T CGlbConst::NAME() const {                                              \
        return trace::TracedGetFrom<T>(kModule, LABEL, [&]() -> T { return VALUE; });     \
    }
#include "lodrin4/glbconst_table.inc"
#undef GLB_CONST

// The class keeps no per-object data, so its state is empty.
struct CGlbConst::State {};

CGlbConst::CGlbConst() = default;
CGlbConst::~CGlbConst() = default;

// Registration must come first, or TypeLib().Get would not find the class; the reference is then
// bound once.
const automation::ClassInfo& CGlbConst::Class() const {
    RegisterTypeLibrary();
    static const automation::ClassInfo& info = automation::TypeLib().Get("CGlbConst");
    return info;
}

// Created on the first call, with thread-safe initialisation of the local static, and destroyed
// when the program ends.
CGlbConst& gGlbConst() {
    static const std::shared_ptr<CGlbConst> instance = std::make_shared<CGlbConst>();
    return *instance;
}

void DefineCGlbConst() {
    using automation::Args;
    using automation::Dispatchable;
    using automation::Variant;
    using automation::VarType;
    automation::ClassDef d("CGlbConst");
    // Objects made for automation clients come from this factory and are separate from the shared
    // instance.
    d.factory = [] { return std::make_shared<CGlbConst>(); };
// The same table again, now as type library getters named after each member, with the entry's
// dispid and a VarType named like its C++ type.
#define GLB_CONST(dispid, T, NAME, LABEL, VALUE)                                   \
    d.Get(#NAME, dispid, VarType::T, [](Dispatchable& o, Args&) {                 \
        return Variant(static_cast<CGlbConst&>(o).NAME());                        \
    });
#include "lodrin4/glbconst_table.inc"
#undef GLB_CONST
    // The headings of the member groups, as the type library carries them.
    static const struct { const char* member; const char* help; } kHelp[] = {
        {"HWND_BOTTOM", " Konstanten zur Funktion SetWindowPos"},
        {"TXT_ENABNEIN_BGCOL", "Farben"},
        {"B_OK", "Command Buttons"},
        {"MDI_TOPOFFSET", "Screen Platzierungswerte"},
        {"OBJ_EXT", " Endungen von Dateinamen"},
        {"KORVO_VODA", " Programm Namen"},
        {"SPR_DEUTSCH", "Sprachen"},
        {"MAX_30CHAR", "Text 30 oder 60 Zeichen lang"},
    };
    // Each heading goes to the first member of its group, matched by name. A name not among the
    // members sets nothing.
    for (const auto& h : kHelp)
        for (auto& m : d.members)
            if (m.name == h.member) m.helpString = h.help;
    // Define receives the definition by move, so d is not used afterwards.
    automation::TypeLib().Define(std::move(d));
}

}  // namespace lodrin4
