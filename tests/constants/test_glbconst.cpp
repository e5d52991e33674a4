// CGlbConst: the 77 general constants, as the class's table drives them: each
// member in the type library, by its DISPID in interface order, reached every
// way Lodrin4 and a client reach it, answers the value the listing of every
// constant holds for it (listing.h) with its declared type; and the class's
// identity, the help strings of its group headings and its dispatch errors.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>

#include "constants/constants.h"
#include "listing.h"
#include "platform/automation/automation.h"
#include "platform/rterror.h"

using namespace lodrin4;

using constants_test::Lower;
using constants_test::Upper;

using automation::Args;
using automation::MemberInfo;
using automation::MemberKind;
using automation::TypeLib;
using automation::Variant;
using automation::VarType;

namespace {

// The member at position p (from 0) has DISPID 0x6803004C - p.
constexpr int32_t GlbDispid(int p) { return 0x6803004C - p; }

const automation::ClassInfo& Info() {
    lodrin4::RegisterTypeLibrary();
    return TypeLib().Get("CGlbConst");
}

// The typed getters by member name, as Lodrin4's own readers call them.
using Getter = std::function<Variant(const CGlbConst&)>;
const std::map<std::string, Getter>& TypedGetters() {
    static const std::map<std::string, Getter> getters = {
#define GLB_CONST(dispid, T, NAME, LABEL, VALUE) {#NAME, [](const CGlbConst& g) { return Variant(g.NAME()); }},
#include "lodrin4/glbconst_table.inc"
#undef GLB_CONST
    };
    return getters;
}

static_assert(std::is_same_v<CGlbConst::Long, int32_t>);
static_assert(std::is_same_v<CGlbConst::String, std::string>);

}  // namespace

TEST(CGlbConst, IdentityAndMemberCounts) {
    const auto& c = Info();
    EXPECT_TRUE(c.defined);
    EXPECT_EQ(c.clsid, "AED81928-80BC-4B9C-A60D-4855022868B4");
    EXPECT_EQ(c.defaultInterface.iid, "BFCC58F0-522D-49C1-90AB-CF1FF702721A");
    EXPECT_EQ(c.flags, automation::FAPPOBJECT | automation::FCANCREATE | automation::FPREDECLID);
    EXPECT_TRUE(c.events.empty());
    ASSERT_EQ(c.members.size(), 77u);
    int longs = 0, texts = 0;
    for (const auto& m : c.members) {
        EXPECT_EQ(m.kind, MemberKind::PropertyGet) << m.name;   // read-only properties only
        EXPECT_TRUE(m.params.empty()) << m.name;
        if (m.type == VarType::Long) ++longs;
        if (m.type == VarType::String) ++texts;
    }
    EXPECT_EQ(longs, 47);
    EXPECT_EQ(texts, 30);
}

TEST(CGlbConst, HelpStringsOfTheGroupHeadings) {
    const auto& c = Info();
    auto help = [&](const char* n) { return c.FindMember(n, MemberKind::PropertyGet)->helpString; };
    EXPECT_EQ(help("HWND_BOTTOM"), " Konstanten zur Funktion SetWindowPos");
    EXPECT_EQ(help("TXT_ENABNEIN_BGCOL"), "Farben");
    EXPECT_EQ(help("B_OK"), "Command Buttons");
    EXPECT_EQ(help("MDI_TOPOFFSET"), "Screen Platzierungswerte");
    EXPECT_EQ(help("OBJ_EXT"), " Endungen von Dateinamen");
    EXPECT_EQ(help("KORVO_VODA"), " Programm Namen");
    EXPECT_EQ(help("SPR_DEUTSCH"), "Sprachen");
    EXPECT_EQ(help("MAX_30CHAR"), "Text 30 oder 60 Zeichen lang");
}

// Every member, each way it is read: the same value on every path and every
// read, of the member's declared type, as the listing holds it.
TEST(CGlbConst, EveryMemberOnEveryPathAsTheListingHoldsIt) {
    const auto& c = Info();
    const std::vector<std::string> listing = constants_test::Abschnitt("class CGlbConst:");
    ASSERT_EQ(listing.size(), 77u);
    ASSERT_EQ(c.members.size(), listing.size());
    ASSERT_EQ(TypedGetters().size(), c.members.size());
    CGlbConst eigenes;
    const automation::ObjectRef vordeklariert = automation::Predeclared("CGlbConst");
    const automation::ObjectRef erzeugt = automation::CreateInstance("CGlbConst");
    Args keine;
    struct Weg {
        const char* name;
        std::function<Variant(const MemberInfo&)> lies;
    };
    const Weg wege[] = {
        {"typed getter of the shared instance", [](const MemberInfo& m) { return TypedGetters().at(m.name)(gGlbConst()); }},
        {"typed getter of an object of its own", [&](const MemberInfo& m) { return TypedGetters().at(m.name)(eigenes); }},
        {"by name", [&](const MemberInfo& m) { return vordeklariert->GetProperty(m.name); }},
        {"by name in lower case", [&](const MemberInfo& m) { return vordeklariert->GetProperty(Lower(m.name)); }},
        {"by name in upper case", [&](const MemberInfo& m) { return vordeklariert->GetProperty(Upper(m.name)); }},
        {"by DISPID", [&](const MemberInfo& m) { return vordeklariert->Invoke(m.dispid, MemberKind::PropertyGet, keine); }},
        {"by name, an object the client creates", [&](const MemberInfo& m) { return erzeugt->GetProperty(m.name); }},
        {"by DISPID, an object the client creates",
         [&](const MemberInfo& m) { return erzeugt->Invoke(m.dispid, MemberKind::PropertyGet, keine); }},
    };
    for (size_t p = 0; p < c.members.size(); ++p) {
        const MemberInfo& m = c.members[p];
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.kind, MemberKind::PropertyGet);  // read-only properties only
        EXPECT_TRUE(m.params.empty());
        EXPECT_EQ(m.dispid, GlbDispid(static_cast<int>(p)));
        for (const Weg& w : wege) {
            for (int lesung = 0; lesung < 2; ++lesung) {
                const Variant wert = w.lies(m);
                EXPECT_EQ(wert.type(), m.type) << w.name;
                EXPECT_EQ(constants_test::Klassenzeile(m, wert), listing[p]) << w.name;
            }
        }
    }
}

TEST(CGlbConst, DispatchErrors) {
    auto obj = automation::CreateInstance("CGlbConst");
    Args one{Variant(int32_t{1})};
    auto err = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const plat::RtError& e) {
            return e.number;
        }
        return 0;
    };
    EXPECT_EQ(err([&] { obj->GetProperty("NO_SUCH"); }), 438);
    EXPECT_EQ(err([&] { Args a; obj->Invoke(0x6803004D, MemberKind::PropertyGet, a); }), 438);   // one past the first
    EXPECT_EQ(err([&] { Args a; obj->Invoke(0x67FFFFFF, MemberKind::PropertyGet, a); }), 438);   // one below the last
    EXPECT_EQ(err([&] { obj->Invoke("FLAGS", MemberKind::PropertyGet, one); }), 450);
    EXPECT_EQ(err([&] { obj->PutProperty("FLAGS", Variant(int32_t{4})); }), 438);   // read-only
    // An object that a client creates answers like the predeclared one.
    EXPECT_EQ(obj->GetProperty("SPR_ITAL"), automation::Predeclared("CGlbConst")->GetProperty("SPR_ITAL"));
}
