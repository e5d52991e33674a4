// CKorConst: the 267 application constants. Expected counts, positions and the
// values of the rows most easily spoiled are written out here from the class's
// published description, not taken from the class's table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include "constants/constants.h"
#include "platform/automation/automation.h"
#include "platform/rterror.h"
#include "platform/settings.h"

using namespace lodrin4;

using automation::Args;
using automation::MemberKind;
using automation::TypeLib;
using automation::Variant;
using automation::VarType;

namespace {

// Dense DISPIDs counting down to 0x68030000 for the last of the 267 members,
// the rule of the library's other classes.
constexpr int32_t KorDispid(int p) { return 0x68030000 + 266 - p; }

const automation::ClassInfo& Info() {
    lodrin4::RegisterTypeLibrary();
    return TypeLib().Get("CKorConst");
}

int IndexOf(const std::string& name) {
    const auto& c = Info();
    for (size_t i = 0; i < c.members.size(); ++i)
        if (c.members[i].name == name) return static_cast<int>(i);
    return -1;
}

// The member groups in interface order, with their sizes and the types their
// descriptions give (strings, longs, integers, singles).
struct Group {
    const char* first;
    const char* last;
    int size, strings, longs, integers, singles;
};
const Group kGroups[] = {
    {"DOKSTAT_KEIN", "ADR_UEBERNAHME_SESAM", 24, 10, 14, 0, 0},   // class and general suite values
    {"MDB_EXT", "SYSTEM_TBL", 24, 24, 0, 0, 0},                   // file and database names
    {"OBJ_NEU", "BISPOS_F", 37, 36, 1, 0, 0},                     // entry states, kinds, catalogue codes
    {"SAVE_POS", "GEBERIT_AB97", 31, 6, 25, 0, 0},                // position modes, print, suppliers
    {"STD_RES_POS", "MAX_ANZ_SPRACHE", 33, 12, 21, 0, 0},         // staff, entry, calculation, chapters
    {"TEXT_TABLE", "DOK_TYPVENTEK_RN", 34, 34, 0, 0, 0},          // table and field names, document types
    {"LV_AUFBAUEN", "WG_CODE_DEFAULT", 42, 14, 25, 2, 1},         // document building ... display values
    {"DATA_NEW", "BKP_ID_LAENGE", 42, 14, 21, 7, 0},              // data modes ... text modes
};

class TempFolder {
public:
    TempFolder() {
        std::string t = (std::filesystem::temp_directory_path() / "korconst-XXXXXX").string();
        if (::mkdtemp(t.data())) path_ = t;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

TEST(CKorConst, Identity) {
    const auto& c = Info();
    EXPECT_TRUE(c.defined);
    EXPECT_EQ(c.clsid, "48466243-6104-49F2-8A75-B6AF478704AF");
    EXPECT_EQ(c.flags, 0x0Bu);
    EXPECT_EQ(c.defaultInterface.name, "_CKorConst");
    EXPECT_EQ(c.defaultInterface.iid, "E0311791-AAF9-4B97-81BC-0B5B55B0C2F2");
    EXPECT_EQ(c.defaultInterface.flags, 0x11D0u);
    EXPECT_TRUE(c.eventInterface.name.empty());
    EXPECT_TRUE(c.events.empty());
}

TEST(CKorConst, GroupsJoinInInterfaceOrderWithTheirTypes) {
    const auto& c = Info();
    ASSERT_EQ(c.members.size(), 267u);
    int start = 0;
    for (const Group& g : kGroups) {
        SCOPED_TRACE(g.first);
        EXPECT_EQ(IndexOf(g.first), start);
        EXPECT_EQ(IndexOf(g.last), start + g.size - 1);
        int s = 0, l = 0, i = 0, f = 0;
        for (int p = start; p < start + g.size && p < 267; ++p) {
            switch (c.members[p].type) {
                case VarType::String: ++s; break;
                case VarType::Long: ++l; break;
                case VarType::Integer: ++i; break;
                case VarType::Single: ++f; break;
                default: ADD_FAILURE() << c.members[p].name;
            }
        }
        EXPECT_EQ(s, g.strings);
        EXPECT_EQ(l, g.longs);
        EXPECT_EQ(i, g.integers);
        EXPECT_EQ(f, g.singles);
        start += g.size;
    }
    EXPECT_EQ(start, 267);
}

TEST(CKorConst, TypesOfTheSingleAndIntegerMembers) {
    const auto& c = Info();
    std::set<std::string> integers, singles;
    for (const auto& m : c.members) {
        if (m.type == VarType::Integer) integers.insert(m.name);
        if (m.type == VarType::Single) singles.insert(m.name);
        EXPECT_EQ(m.kind, MemberKind::PropertyGet) << m.name;
    }
    EXPECT_EQ(integers, (std::set<std::string>{"DOK_VERKALK_SSIV", "DOK_VERKALK_ZOVO", "LDP_KAP", "LDP_HP", "LDP_UP",
                                               "LDP_KUERZEL", "ZOVO_KG06", "EBKP_ID_LAENGE", "BKP_ID_LAENGE"}));
    EXPECT_EQ(singles, (std::set<std::string>{"TWIPS_TO_MM"}));
    const CKorConst& k = gKorConst();
    static_assert(std::is_same_v<decltype(k.LDP_KUERZEL()), int16_t>);
    static_assert(std::is_same_v<decltype(k.DOK_VERKALK_ZOVO()), int16_t>);
    static_assert(std::is_same_v<decltype(k.TWIPS_TO_MM()), float>);
    static_assert(std::is_same_v<decltype(k.INEX_FARB()), int32_t>);
    static_assert(std::is_same_v<decltype(k.KAT_JAHR_DIR()), std::string>);
}

TEST(CKorConst, DispidsAreDenseAndUnique) {
    const auto& c = Info();
    ASSERT_EQ(c.members.size(), 267u);
    std::set<int32_t> ids;
    for (const auto& m : c.members) ids.insert(m.dispid);
    EXPECT_EQ(ids.size(), 267u);
    EXPECT_EQ(c.members.front().name, "DOKSTAT_KEIN");
    EXPECT_EQ(c.members.front().dispid, 0x6803010A);
    EXPECT_EQ(c.members.back().name, "BKP_ID_LAENGE");
    EXPECT_EQ(c.members.back().dispid, 0x68030000);
    EXPECT_EQ(*ids.begin(), 0x68030000);
    EXPECT_EQ(*ids.rbegin(), 0x6803010A);
    EXPECT_EQ(c.FindMember("KAT_JAHR_DIR", MemberKind::PropertyGet)->dispid, KorDispid(IndexOf("KAT_JAHR_DIR")));
}

// Spot checks of the rows that a slip in the table would most easily spoil:
// leading backslashes where neighbours have none, blanks at either end, texts
// that look like numbers, letters outside ASCII, negative and hexadecimal
// values, the same letter in unrelated families, and the built values.
TEST(CKorConst, RiskyRows) {
    auto obj = automation::Predeclared("CKorConst");
    const std::pair<const char*, Variant> rows[] = {
        {"ST_UP_30_MDB", Variant("\\st_up_30.mdb")},
        {"KV_RAP1_EXE", Variant("\\kv_rap1.exe")},
        {"KV_BUCH_EXE", Variant("kvbuch.exe")},
        {"KVADR_DTB", Variant("\\kvadr.mdb")},
        {"KVDEBI_DTB", Variant("kvdebi.mdb")},
        {"MDB_EXT", Variant(".MDB")},
        {"GL_LEER", Variant("")},
        {"MGL_UNDEF", Variant(" dummy")},
        {"GL_LEER_SIGN", Variant(" -1")},
        {"MGL_LEER", Variant("------")},
        {"TEAM_BEZ", Variant("TEAM ")},
        {"SAN_TROESCH_BEZ", Variant("Sanitas Troesch ")},
        {"PUB_BHB", Variant("02")},
        {"DOK_TYPVENTEK_PA", Variant("0")},
        {"WG_CODE_DEFAULT", Variant("00")},
        {"ZOVO_MATERIAL", Variant("792")},             // a text, while ELEKTRO_TEAM_NR is a number
        {"ELEKTRO_TEAM_NR", Variant(int32_t{791})},
        {"BISPOS_F", Variant("\xC3\xA0 .")},           // U+00E0, a blank, a full stop
        {"NoPassWord", Variant("Kein Passwort ben\xC3\xB6tigt")},
        {"WIN_EXPERT_FORMAT", Variant(int32_t{-2})},
        {"DATA_NEW", Variant(int32_t{-1})},
        {"INEX_FARB", Variant(int32_t{0x808080})},
        {"OBJ_POSERF", Variant("E")},
        {"FAKT_KEINER", Variant("E")},
        {"LDP_KUERZEL", Variant(int16_t{5})},
        {"TWIPS_TO_MM", Variant(5.5f)},
    };
    for (const auto& [name, value] : rows) EXPECT_EQ(obj->GetProperty(name), value) << name;
    EXPECT_EQ(gKorConst().KORVO_COPY_RIGHT().rfind("KORVO", 0), 0u);   // begins with the edition name
    EXPECT_EQ(Info().FindMember("NoPassWord", MemberKind::PropertyGet)->name, "NoPassWord");   // mixed case kept
    // Members that stand in a fixed order within their group.
    EXPECT_EQ(IndexOf("BISPOS_I") + 1, IndexOf("BISPOS_F"));   // German, Italian, French
    EXPECT_EQ(IndexOf("DOK_TYPVENTEK_QU") + 1, IndexOf("DOK_TYPNVK_KB"));
    EXPECT_EQ(IndexOf("DOK_TYPNVK_KS") + 1, IndexOf("DOK_TYPVENTEK_RN"));
}

TEST(CKorConst, DocumentTypesAreSingleDistinctLetters) {
    // The 29 document types: one character each, none twice; A, I, J, S to V name none.
    auto obj = automation::Predeclared("CKorConst");
    std::set<std::string> codes;
    int count = 0;
    for (const auto& m : Info().members) {
        if (m.name.rfind("DOK_TYPNVK_", 0) != 0 && m.name.rfind("DOK_TYPVENTEK_", 0) != 0) continue;
        ++count;
        std::string v = obj->GetProperty(m.name).AsString();
        EXPECT_EQ(v.size(), 1u) << m.name;
        codes.insert(v);
    }
    EXPECT_EQ(count, 29);
    EXPECT_EQ(codes.size(), 29u);
    for (const char* none : {"A", "I", "J", "S", "T", "U", "V", "", "a"}) EXPECT_EQ(codes.count(none), 0u) << none;
}

TEST(CKorConst, EachAccessPathForEachType) {
    auto obj = automation::Predeclared("CKorConst");
    Args none;
    auto byId = [&](const char* name) {
        Args a;
        return obj->Invoke(KorDispid(IndexOf(name)), MemberKind::PropertyGet, a);
    };
    // String
    EXPECT_EQ(obj->GetProperty("kat_jahr_dir"), Variant("ka_"));
    EXPECT_EQ(byId("KAT_JAHR_DIR"), Variant("ka_"));
    EXPECT_EQ(byId("DOKSTAT_KEIN"), Variant(int32_t{0}));
    // Long
    EXPECT_EQ(obj->GetProperty("Inex_Farb"), Variant(int32_t{8421504}));
    EXPECT_EQ(byId("INEX_FARB"), Variant(int32_t{8421504}));
    // Integer: comes back as a 16-bit variant
    EXPECT_EQ(obj->GetProperty("ldp_kuerzel"), Variant(int16_t{5}));
    EXPECT_EQ(byId("LDP_KUERZEL"), Variant(int16_t{5}));
    EXPECT_EQ(obj->Invoke(0x68030000, MemberKind::PropertyGet, none), Variant(int16_t{6}));   // BKP_ID_LAENGE
    // Single
    EXPECT_EQ(obj->GetProperty("TWIPS_TO_MM"), Variant(5.5f));
    EXPECT_EQ(byId("TWIPS_TO_MM"), Variant(5.5f));
    // A client's own object answers like the predeclared one.
    auto own = automation::CreateObject("Lodrin4.CKorConst");
    EXPECT_EQ(own->GetProperty("BISPOS_F"), obj->GetProperty("BISPOS_F"));
    // Out of range DISPIDs
    auto err = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const plat::RtError& e) {
            return e.number;
        }
        return 0;
    };
    EXPECT_EQ(err([&] { Args a; obj->Invoke(0x6803010B, MemberKind::PropertyGet, a); }), 438);
    EXPECT_EQ(err([&] { Args a; obj->Invoke(0x67FFFFFF, MemberKind::PropertyGet, a); }), 438);
    EXPECT_EQ(err([&] { obj->GetProperty("KAT_JAHR_DIR", {Variant("x")}); }), 450);
}

// The workgroup password comes from the deployment settings; the test uses a
// made-up value and never prints it (comparisons with EXPECT_TRUE only).
TEST(CKorConst, KorvoPasswordComesFromTheDeploymentSettings) {
    TempFolder dir;
    const std::string file = dir.path() + "/" + plat::kDeploymentFileName;
    {
        std::ofstream f(file);
        f << "[Deployment]\nWorkgroupPassword=QXZ47\n";
    }
    ::chmod(file.c_str(), 0600);
    plat::SetDeploymentFolder(dir.path());
    const std::string expected = "QX" "Z47";
    EXPECT_TRUE(gKorConst().KORVO_PASSWORD() == expected);
    EXPECT_TRUE(gKorConst().KORVO_PASSWORD() == expected);   // every read the same
    EXPECT_TRUE(automation::Predeclared("CKorConst")->GetProperty("KORVO_PASSWORD").AsString() == expected);

    TempFolder empty;
    plat::SetDeploymentFolder(empty.path());
    EXPECT_TRUE(gKorConst().KORVO_PASSWORD().empty());
    plat::SetDeploymentFolder("");
}
