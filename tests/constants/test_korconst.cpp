// CKorConst: the 267 application constants. Expected values, counts and
// positions are written out here from the class's published description, not
// taken from the class's table.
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
    constants::RegisterTypeLibrary();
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

TEST(CKorConst, ClassAndGeneralSuiteValues) {
    const CKorConst& k = gKorConst();
    EXPECT_EQ(k.KAT_JAHR_DIR(), "ka_");
    EXPECT_EQ(k.KAT_JAHR_DIR(), "ka_");   // a second read, the same text
    EXPECT_EQ(k.PROJ_DIR(), "pr_");
    EXPECT_EQ(k.STAMM_JAHR_DIR(), "st_");
    EXPECT_EQ(k.ST_UP_30_MDB(), "\\st_up_30.mdb");
    EXPECT_EQ(k.UP_30_MDB(), "\\up_30.mdb");
    EXPECT_EQ(k.ST_UP_20_MDB(), "\\st_up_20.mdb");
    EXPECT_EQ(k.KV_RAP1_EXE(), "\\kv_rap1.exe");
    EXPECT_EQ(k.KV_BUCH_EXE(), "kvbuch.exe");
    EXPECT_EQ(k.DOKSTAT_KEIN(), 0);
    EXPECT_EQ(k.DOKSTAT_GEDRUCKT(), 8);
    EXPECT_EQ(k.DOKSTAT_GELOESCHT(), 128);
    EXPECT_EQ(k.PROG_KORVO(), 1);
    EXPECT_EQ(k.SESAMNT_EXPORT_FIBU(), 1);
    EXPECT_EQ(k.KORVO_USER(), "KORVO");
    EXPECT_EQ(k.AKT_DOKLIST_DB_VER(), 3);
    EXPECT_EQ(k.KORVO_COPY_RIGHT().rfind("KORVO", 0), 0u);   // begins with the edition name
    const int32_t sesam[] = {k.SESAMNT_EXPORT_FIBU(),  k.SESAMNT_SHOW_KONTO_DLG(), k.SESAMNT_IMPORT_KREDI(),
                             k.SESAMNT_IMPKREDI_MAT(), k.SESAMNT_BELEGLISTE(),     k.SESAMNT_SHOWOPBROWSER(),
                             k.SESAMNT_IMPKREDI_PER(), k.TEXT_DATEI_EXPORT(),      k.ADR_UEBERNAHME_SESAM()};
    const int32_t expected[] = {1, 11, 111, 112, 121, 124, 125, 4, 91};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(sesam[i], expected[i]) << i;
}

TEST(CKorConst, FileAndDatabaseNames) {
    const CKorConst& k = gKorConst();
    EXPECT_EQ(k.MDB_EXT(), ".MDB");
    EXPECT_EQ(k.KVADR_DTB(), "\\kvadr.mdb");
    EXPECT_EQ(k.KVADRESS_DTB(), "\\kvadress.mdb");
    EXPECT_EQ(k.KVDEBI_DTB(), "kvdebi.mdb");
    EXPECT_EQ(k.PROJ_INFO_DTB(), "proinfo.mdb");
    EXPECT_EQ(k.JAHRSTAMM_DTB(), "stamm_");
    EXPECT_EQ(k.MONTAGE_DB(), "mont_");
    EXPECT_EQ(k.JAHR_AFPG_DTB(), "vizer");
    EXPECT_EQ(k.SIA_EXT(), ".01s");
    EXPECT_EQ(k.SIA_EXT_SSIV(), ".01l");
    EXPECT_EQ(k.KVVORLAGE_DTB(), "kvvorlag.mdb");
    EXPECT_EQ(k.ZOVO_KUERZEL_DB(), "zovo_kue.mdb");
    EXPECT_EQ(k.SYSTEM_TBL(), "System");
    EXPECT_EQ(k.GRUND_OBJ_DTB(), "dok_v2_0.mdb");
    EXPECT_EQ(k.SIA_IMP_ERROR(), "siaimp.err");
}

TEST(CKorConst, EntryStatesKindsAndCatalogueCodes) {
    const CKorConst& k = gKorConst();
    EXPECT_EQ(k.GL_LEER(), "");
    EXPECT_EQ(k.MGL_UNDEF(), " dummy");
    EXPECT_EQ(k.GL_LEER_SIGN(), " -1");
    EXPECT_EQ(k.GL_JOKER_SIGN(), " -2");
    EXPECT_EQ(k.GL_SORT_TYP(), " sort");
    EXPECT_EQ(k.MGL_LEER(), std::string(6, '-'));
    EXPECT_EQ(k.GL_JOKER(), "*");
    EXPECT_EQ(k.PUB_BHB(), "02");
    EXPECT_EQ(k.PUB_BHL(), "03");
    EXPECT_EQ(k.PUB_BH_BL(), "07");
    EXPECT_EQ(k.PREIS_NETTO(), 1);
    EXPECT_EQ(gGlbConst().Netto(), 0);   // a separate value
    // Letters shared by unrelated families.
    EXPECT_EQ(k.OBJ_POSERF(), "E");
    EXPECT_EQ(k.FAKT_KEINER(), "E");
    EXPECT_EQ(k.OBJ_IMPORT(), "I");
    EXPECT_EQ(k.FAKT_EIGEN_VERAVUV(), "I");
    EXPECT_EQ(k.FAKT_VERAVUV(), "K");
    EXPECT_EQ(k.PREIS_KALKULIERT(), "K");
    EXPECT_EQ(k.PREIS_FEST(), "F");
    EXPECT_EQ(k.KAT_VZKFENSTER(), "F");
    EXPECT_EQ(k.OBJ_GLIEDER(), "L");
    EXPECT_EQ(k.KAT_LIEFERANT(), "L");
    EXPECT_EQ(k.KAT_VZK(), "N");
    EXPECT_EQ(k.BISPOS_D(), "bis .");
    EXPECT_EQ(k.BISPOS_I(), "fino a .");
    EXPECT_EQ(k.BISPOS_F(), "\xC3\xA0 .");   // U+00E0, a blank, a full stop
    EXPECT_EQ(IndexOf("BISPOS_I") + 1, IndexOf("BISPOS_F"));   // German, Italian, French
}

TEST(CKorConst, PositionModesPrintAndSupplierCatalogues) {
    const CKorConst& k = gKorConst();
    EXPECT_EQ(k.TEAM_BEZ(), "TEAM ");
    EXPECT_EQ(k.SAN_TROESCH_BEZ(), "Sanitas Troesch ");
    EXPECT_EQ(k.SAN_TROESCH_BEZ().size(), 16u);
    EXPECT_EQ(k.SANICO_BEZ(), "Sanico ");
    EXPECT_EQ(k.ELEKTRO_TEAM_BEZ(), "Elektro Team");
    EXPECT_EQ(k.STEIGER_BEZ(), "STEIGER-ELEKTRO-Kalkulation");
    EXPECT_EQ(k.STEIGER_BEZ().size(), 27u);
    EXPECT_EQ(k.ZOVO_MATERIAL(), "792");
    EXPECT_EQ(k.ELEKTRO_TEAM_NR(), 791);
    EXPECT_EQ(k.WIN_EXPERT_FORMAT(), -2);
    EXPECT_EQ(k.WIN_EXPERT_IMPORT(), 299);
    EXPECT_EQ(k.LV_MAX(), 0);
    EXPECT_EQ(k.LV_MIN(), 2);
    EXPECT_EQ(k.SAN_TROESCH_AB97(), 313);
    EXPECT_EQ(k.SANICO_AB97(), 314);
    EXPECT_EQ(k.TEAM_APPARATE(), 211);
    EXPECT_EQ(k.TEAM_APPARATE_AB97(), 311);
    EXPECT_EQ(k.GEBERIT_AB97(), 372);
    EXPECT_EQ(k.NEUE_NUM_JAHR(), 1997);
    EXPECT_EQ(k.CP_POS(), 3);
    EXPECT_EQ(k.PR_TEXT_LAENGE_60(), 1);
}

TEST(CKorConst, StaffEntryCalculationAndChapterValues) {
    const CKorConst& k = gKorConst();
    EXPECT_EQ(k.MITARB_LISTE(), -1);
    EXPECT_EQ(k.MITARB_EDIT_FORM(), 1);
    EXPECT_EQ(k.MITARB_SEL_FORM(), 2);
    EXPECT_EQ(k.STUNDEN_EINHEIT(), "h");
    EXPECT_EQ(k.NoPassWord(), "Kein Passwort ben\xC3\xB6tigt");
    EXPECT_EQ(k.KAP_VERS_JAHR_STR(), "(V");
    EXPECT_EQ(k.MAX_USER_PROJ_NR(), 99900);
    EXPECT_EQ(k.NMK601(), "394");
    EXPECT_EQ(k.NMK602(), "395");
    EXPECT_EQ(k.APPARATELIEF_KAP(), "491");
    EXPECT_EQ(k.SPENGLER_REZ_KAP(), 359);
    EXPECT_EQ(k.DACHDECKER_REZ_KAP(), 369);
    EXPECT_EQ(k.MONTAGE_KAP(), 492);
    EXPECT_EQ(k.ABZUG(), "A");
    EXPECT_EQ(k.KOND_C0(), "Z");
    EXPECT_EQ(k.SPESEN(), 20);
    EXPECT_EQ(k.POS_FORM(), "frmPos");
    EXPECT_EQ(k.MAX_ANZ_SPRACHE(), 5);
    EXPECT_EQ(Info().FindMember("NoPassWord", MemberKind::PropertyGet)->name, "NoPassWord");   // mixed case kept
}

TEST(CKorConst, TableFieldNamesAndDocumentTypes) {
    const CKorConst& k = gKorConst();
    EXPECT_EQ(k.ARTIKELTEXT_TABLE(), "Artikeltext");
    EXPECT_EQ(k.WEXARTIKELTXT_TBL(), "tblArtikelText");
    EXPECT_EQ(k.KURZTEXT_FLD(), "fldKt");
    EXPECT_EQ(k.DOK_TYPVENTEK_PA(), "0");
    EXPECT_EQ(k.DOK_TYPNVK_OA(), "O");
    EXPECT_EQ(k.DOK_TYPNVK_AU(), "B");
    EXPECT_EQ(k.DOK_TYPNVK_VB(), "L");
    EXPECT_EQ(k.DOK_TYPVENTEK_QU(), "Z");
    EXPECT_EQ(k.DOK_TYPVENTEK_RN(), "W");
    EXPECT_EQ(IndexOf("DOK_TYPVENTEK_QU") + 1, IndexOf("DOK_TYPNVK_KB"));
    EXPECT_EQ(IndexOf("DOK_TYPNVK_KS") + 1, IndexOf("DOK_TYPVENTEK_RN"));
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

TEST(CKorConst, DocumentBuildingAndDisplayValues) {
    const CKorConst& k = gKorConst();
    EXPECT_EQ(k.DOK_VERKALK_SSIV(), int16_t{0});
    EXPECT_EQ(k.DOK_VERKALK_ZOVO(), int16_t{1});
    EXPECT_EQ(k.TWIPS_TO_MM(), 5.5f);
    EXPECT_EQ(k.BEN_KAT_TRUE(), 1);
    EXPECT_EQ(k.BEN_KAT_FALSE(), 0);
    EXPECT_EQ(k.ZOVO_KAT_EXT(), "mdb");
    EXPECT_EQ(k.ZOVO_KAT_NAM(), "zovo_");
    EXPECT_EQ(k.KVRPT_DTB(), "kvrpt.mdb");
    EXPECT_EQ(k.KALKART_SSIV_VSHL(), "SSIV_VSHL");
    EXPECT_EQ(k.WG_CODE_DEFAULT(), "00");
    EXPECT_EQ(k.ZOVO_BEARB_ZEIT_KURZ(), "K");
    EXPECT_EQ(k.ZOVO_ZEITGRFAKT_C(), "C");
    EXPECT_EQ(k.DRAG_DIFF_X(), 10);
    EXPECT_EQ(k.DRAG_DIFF_Y(), 10);
    EXPECT_EQ(k.ZOVO_KAP_MIN(), 500);
    EXPECT_EQ(k.ZOVO_KAP_MAX(), 600);
    EXPECT_EQ(k.NVK_NL_STR(), ".");
    EXPECT_EQ(k.VENTEK_NL_STR(), "-");
}

TEST(CKorConst, DataModesPartnerCodesAndTextModes) {
    const CKorConst& k = gKorConst();
    EXPECT_EQ(k.DATA_NEW(), -1);
    EXPECT_EQ(static_cast<uint32_t>(k.DATA_NEW()), 0xFFFFFFFFu);
    EXPECT_EQ(k.DATA_EDIT(), 0);
    EXPECT_EQ(k.L_VOLLT(), 0);
    EXPECT_EQ(k.L_ZOVO_KT(), 1);
    EXPECT_EQ(k.L_ZOVO_LT(), 3);
    EXPECT_EQ(k.L_KV_HP(), 2);
    EXPECT_EQ(k.LDP_KAP(), int16_t{1});
    EXPECT_EQ(k.LDP_HP(), int16_t{2});
    EXPECT_EQ(k.LDP_UP(), int16_t{4});
    EXPECT_EQ(k.LDP_KUERZEL(), int16_t{5});
    EXPECT_EQ(k.FLEX_KAP_NR(), "998");
    EXPECT_EQ(k.DOKVERGL_DTB(), "verListe.mdb");
    EXPECT_EQ(k.BCV_DTB(), "bcv.mdb");
    EXPECT_EQ(k.SCHULUNGS_DATEINAME(), "KORVO_Schulung_");
    EXPECT_EQ(k.ZOVO_KG06(), int16_t{2006});
    EXPECT_EQ(k.EBKP_ID_LAENGE(), int16_t{20});
    EXPECT_EQ(k.BKP_ID_LAENGE(), int16_t{6});
    EXPECT_EQ(k.HOLZ_2000_JAHR(), 1997);
    EXPECT_EQ(k.TEXT_SPALTEN_BREITE(), 4700);
    EXPECT_EQ(k.INEX_FARB(), 0x808080);
    EXPECT_EQ(k.DOKSTATUS_NVK_GUELTIG(), "C");
    EXPECT_EQ(k.KUERZEL_VENTEK(), "KO");
    EXPECT_EQ(k.KUERZEL_WZ(), "WZ");
    EXPECT_EQ(k.KC_BEZ_RICHT(), "R");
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
