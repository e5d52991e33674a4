// CGlbConst: the 77 general constants. Expected values are written out here
// from the class's published description, not taken from the class's table.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <type_traits>
#include <string>

#include "constants/constants.h"
#include "platform/automation/automation.h"
#include "platform/rterror.h"

using namespace lodrin4;

using automation::Args;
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

int IndexOf(const automation::ClassInfo& c, const std::string& name) {
    for (size_t i = 0; i < c.members.size(); ++i)
        if (c.members[i].name == name) return static_cast<int>(i);
    return -1;
}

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

TEST(CGlbConst, OrderAndDispids) {
    const auto& c = Info();
    ASSERT_EQ(c.members.size(), 77u);
    EXPECT_EQ(c.members.front().name, "ZEILEN_DELIM");
    EXPECT_EQ(c.members.front().dispid, 0x6803004C);
    EXPECT_EQ(c.members.back().name, "KORVO_INI_DAT");
    EXPECT_EQ(c.members.back().dispid, 0x68030000);
    // Landmarks along the table.
    const std::pair<const char*, int> at[] = {{"FMSIZE", 3},      {"SWP_NOSIZE", 8},     {"FLAGS", 12},
                                              {"SWP_SHOWWINDOW", 13}, {"B_OK", 21},      {"Netto", 47},
                                              {"pub", 51},        {"KAT_EXT", 61},       {"SPR_ITAL", 67},
                                              {"WAEHRUNG_FR", 74}};
    for (const auto& [name, pos] : at) {
        EXPECT_EQ(IndexOf(c, name), pos) << name;
        EXPECT_EQ(c.FindMember(name, MemberKind::PropertyGet)->dispid, GlbDispid(pos)) << name;
    }
    std::set<int32_t> ids;
    for (const auto& m : c.members) ids.insert(m.dispid);
    EXPECT_EQ(ids.size(), 77u);
    EXPECT_EQ(*ids.begin(), 0x68030000);
    EXPECT_EQ(*ids.rbegin(), 0x6803004C);   // dense: 77 distinct values in a range of 77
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

TEST(CGlbConst, TypedGettersOfTheReadersInsideLodrin4) {
    const CGlbConst& g = gGlbConst();
    EXPECT_EQ(g.KORVO_INI_DAT(), "korvo.ini");
    EXPECT_EQ(g.FMSIZE(), 128);
    EXPECT_EQ(g.HWND_TOPMOST(), -1);
    EXPECT_EQ(g.HWND_NOTOPMOST(), -2);
    EXPECT_EQ(g.SWP_NOSIZE(), 1);
    EXPECT_EQ(g.SWP_NOMOVE(), 2);
    EXPECT_EQ(g.SWP_SHOWWINDOW(), 64);
    EXPECT_EQ(g.SWP_HIDEWINDOW(), 128);
    EXPECT_EQ(g.KAT_EXT(), "ka1");
    EXPECT_EQ(g.FLAGS(), 3);
    static_assert(std::is_same_v<decltype(g.FLAGS()), int32_t>);
    static_assert(std::is_same_v<decltype(g.KAT_EXT()), std::string>);
}

// Spot checks of the rows that a slip in the table would most easily spoil:
// blanks and backslashes that are part of a text, colours with the high bit
// set, a numbering with gaps, and the copyright sign.
TEST(CGlbConst, RiskyRows) {
    const CGlbConst& g = gGlbConst();
    EXPECT_EQ(g.ZEILEN_DELIM(), "; ");
    EXPECT_EQ(g.DATE2000SQL_MMDDYYYY(), "mm\\/dd\\/yyyy");
    EXPECT_EQ(g.DATE2000SQL_MMDDYYYY().size(), 12u);
    EXPECT_EQ(g.REG_KEY_VENTEK_SOFTWARE(), "Software\\Ventek");
    EXPECT_EQ(g.TXT_ENABNEIN_BGCOL(), g.TXT_RDONLY_BGCOL());
    EXPECT_EQ(static_cast<uint32_t>(g.TXT_ENABNEIN_BGCOL()), 0x8000000Fu);
    EXPECT_LT(g.TXT_ENABNEIN_BGCOL(), 0);
    EXPECT_EQ(static_cast<uint32_t>(g.TXT_ENABJA_BGCOL()), 0x80000005u);
    // Command buttons leave gaps.
    EXPECT_EQ(g.B_AENDERN(), 4);
    EXPECT_EQ(g.B_DRUCKEN(), 6);
    EXPECT_EQ(g.B_KOPIEREN(), 12);
    EXPECT_EQ(g.Netto(), 0);
    EXPECT_FALSE(g.pub().empty());
    EXPECT_NE(g.pub().find("\u00A9"), std::string::npos);   // the copyright sign
}

TEST(CGlbConst, TwoObjectsAndTwoReadsAnswerTheSame) {
    CGlbConst a, b;
    EXPECT_EQ(a.FLAGS(), b.FLAGS());
    EXPECT_EQ(a.FLAGS(), a.FLAGS());
    EXPECT_EQ(a.pub(), b.pub());
    EXPECT_EQ(a.MAX_YEAR(), gGlbConst().MAX_YEAR());
}

TEST(CGlbConst, EachAccessPathForEachType) {
    auto obj = automation::Predeclared("CGlbConst");
    Args none;
    // Long
    EXPECT_EQ(obj->GetProperty("fmsize"), Variant(int32_t{128}));
    EXPECT_EQ(obj->Invoke(GlbDispid(3), MemberKind::PropertyGet, none), Variant(int32_t{128}));
    EXPECT_EQ(obj->GetProperty("FLAGS"), Variant(int32_t{3}));
    EXPECT_EQ(obj->Invoke(GlbDispid(12), MemberKind::PropertyGet, none), Variant(int32_t{3}));
    // String
    EXPECT_EQ(obj->GetProperty("Kat_Ext"), Variant("ka1"));
    EXPECT_EQ(obj->Invoke(GlbDispid(61), MemberKind::PropertyGet, none), Variant("ka1"));
    EXPECT_EQ(obj->Invoke(GlbDispid(0), MemberKind::PropertyGet, none), Variant("; "));
    EXPECT_EQ(obj->Invoke(GlbDispid(76), MemberKind::PropertyGet, none), Variant("korvo.ini"));
    // pub is reached by its own name, in any case.
    EXPECT_EQ(obj->GetProperty("PUB").AsString(), gGlbConst().pub());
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
