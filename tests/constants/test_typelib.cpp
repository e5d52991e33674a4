// The public enumerations and the names the library publishes. Expected
// members (counts, and the members most easily spoiled) are written out here
// from the published lists, not taken from the enumeration table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "constants/constants.h"
#include "lodrin4/enums.h"
#include "platform/automation/automation.h"

using namespace lodrin4;

using automation::TypeLib;
using Members = std::vector<std::pair<std::string, int32_t>>;

namespace {

Members Of(const char* name) {
    lodrin4::RegisterTypeLibrary();
    Members r;
    const automation::EnumInfo* e = TypeLib().FindEnum(name);
    if (!e) return r;
    for (const auto& m : e->members) r.emplace_back(m.name, m.value);
    return r;
}

int32_t ValueOf(const char* en, const char* member) {
    const automation::EnumInfo* e = TypeLib().FindEnum(en);
    const automation::EnumMember* m = e ? e->Find(member) : nullptr;
    return m ? m->value : 0x7fffffff;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TEST(PublicEnums, FiftyFourInLibraryOrder) {
    lodrin4::RegisterTypeLibrary();
    const auto& all = TypeLib().Enums();
    ASSERT_EQ(all.size(), 54u);
    // Places 1, 5, 24, 25, 42 and 54 of the library's list.
    EXPECT_EQ(all[0].name, "EAnzeigeModus");
    EXPECT_EQ(all[4].name, "PosOrt");
    EXPECT_EQ(all[23].name, "EKonditionen");
    EXPECT_EQ(all[24].name, "EMengenAuswahl");
    EXPECT_EQ(all[41].name, "EAdrFarbWerte");
    EXPECT_EQ(all[53].name, "RabattArt");
    EXPECT_EQ(all[2].name, "eOutSyncZustand");
    EXPECT_EQ(all[20].name, "KG");
}

TEST(PublicEnums, PosOrt) {
    Members pos = Of("PosOrt");
    ASSERT_EQ(pos.size(), 6u);
    EXPECT_EQ(pos.front(), (std::pair<std::string, int32_t>{"posMitte", 0}));
    EXPECT_EQ(pos.back(), (std::pair<std::string, int32_t>{"posBezParent", 5}));
    static_assert(static_cast<int32_t>(PosOrt::posBezParent) == 5);
    static_assert(sizeof(PosOrt) == 4);
}

TEST(PublicEnums, DuplicateValuesStay) {
    Members kol = Of("ELVKolNr");
    ASSERT_EQ(kol.size(), 23u);
    EXPECT_EQ(kol[15], (std::pair<std::string, int32_t>{"C_FILL_KEY", 16}));
    EXPECT_EQ(kol[16], (std::pair<std::string, int32_t>{"C_TIT1", 16}));
    EXPECT_EQ(kol.back(), (std::pair<std::string, int32_t>{"C_UTOTALE", 25}));   // after a gap
    Members kond = Of("EKonditionen");
    ASSERT_EQ(kond.size(), 18u);
    EXPECT_EQ(kond[0], (std::pair<std::string, int32_t>{"KOND_C0_NR", 0}));
    EXPECT_EQ(kond[6], (std::pair<std::string, int32_t>{"KOND_ZW_TOTAL", 0}));
    EXPECT_EQ(kond[7], (std::pair<std::string, int32_t>{"KOND_KLEINDOK_ZWITOT", 6}));
    EXPECT_EQ(kond[17], (std::pair<std::string, int32_t>{"KOND_ZUSCHLAG", 16}));
    EXPECT_EQ(ValueOf("ESuchZeileGroessen", "TEXT_SUCHEN_TOP"), 30);
    EXPECT_EQ(ValueOf("ESuchZeileGroessen", "TEXT_SUCHEN_LEFT"), 30);
    EXPECT_EQ(static_cast<int32_t>(ELVKolNr::C_TIT1), static_cast<int32_t>(ELVKolNr::C_FILL_KEY));
}

TEST(PublicEnums, MemberOrderIsNotValueOrder) {
    Members vorkalk = Of("EVSEIVorkalk");
    ASSERT_EQ(vorkalk.size(), 7u);
    EXPECT_EQ(vorkalk[2], (std::pair<std::string, int32_t>{"ZOVO_KAGI", 6}));
    EXPECT_EQ(vorkalk[3], (std::pair<std::string, int32_t>{"ZOVO_KAP", 3}));
    Members baum = Of("EBaumBilder");
    ASSERT_EQ(baum.size(), 12u);
    EXPECT_EQ(baum[2], (std::pair<std::string, int32_t>{"BAUM_POSS", 10}));
    EXPECT_EQ(baum[4], (std::pair<std::string, int32_t>{"BAUM_BAUF", 2}));
    EXPECT_EQ(baum.back(), (std::pair<std::string, int32_t>{"BAUM_BZUSELS", 9}));
}

TEST(PublicEnums, NegativeValuesAndColours) {
    EXPECT_EQ(Of("ERechStatus").front(), (std::pair<std::string, int32_t>{"OP_STATUS_UNBEKANNT", -1}));
    EXPECT_EQ(Of("EPosColor"),
              (Members{{"DEL_COL", 8421504}, {"UNMARK_COL", -2147483640}, {"PREIS_FIX_COL", 16711680}}));
    EXPECT_EQ(ValueOf("EKleinPosArt", "KELIN_POS_UNDEF"), -1);
    Members farben = Of("EAdrFarbWerte");
    ASSERT_EQ(farben.size(), 16u);
    EXPECT_EQ(farben[0], (std::pair<std::string, int32_t>{"KvAdrFarbeRot", 255}));
    EXPECT_EQ(farben[4], (std::pair<std::string, int32_t>{"KvAdrFarbeText", -2147483630}));
    EXPECT_EQ(static_cast<uint32_t>(farben[4].second), 0x80000012u);
    EXPECT_EQ(farben[5], (std::pair<std::string, int32_t>{"KvAdrFarbeGesperrt", 0x00C6C9F4}));
    EXPECT_EQ(farben[15], (std::pair<std::string, int32_t>{"KvAdrFarbeViolett", 0x00A343FB}));
    EXPECT_EQ(static_cast<int32_t>(EPosColor::UNMARK_COL), -2147483640);
}

TEST(PublicEnums, GapsAndBits) {
    Members detail = Of("EDetail");
    ASSERT_EQ(detail.size(), 8u);
    EXPECT_EQ(detail[3], (std::pair<std::string, int32_t>{"DET_MAT_LIEFERANT", 5}));   // no bit among bits
    EXPECT_EQ(detail.back(), (std::pair<std::string, int32_t>{"DET_REZEPTUREN", 64}));
    EXPECT_EQ(ValueOf("EOPListe", "GU_VERRECHNET"), 4);
    EXPECT_EQ(ValueOf("EOPListe", "MWST_BUCHUNG"), 9);
    EXPECT_EQ(ValueOf("EPosDragDrop", "DRAG_TARGET_ZPK_TXT"), 4);
    EXPECT_EQ(ValueOf("EPosDragDrop", "DRAG_TARGET_LPK_POS"), 6);
    EXPECT_EQ(ValueOf("EFaktor", "FAKTMODE_EIGENFAKT"), 4);
    EXPECT_EQ(Of("EKostenZuordnung").back(), (std::pair<std::string, int32_t>{"KvKzFremdkostenLohn", 150}));
    EXPECT_EQ(ValueOf("EKostenZuordnung", "KvKzEigenkostenLohn"), 50);
    EXPECT_EQ(ValueOf("EDokSperrtyp", "KvDsDokGueltig"), 8);
    for (const char* e : {"EGlAufbau", "EGliederungsNr", "EPosTyp", "ELVKolNr"})
        for (const auto& m : Of(e)) EXPECT_NE(m.second, 0) << e << "." << m.first;
}

TEST(PublicEnums, IrregularNamesStandAsPublished) {
    // Names are compared exactly: the library's own look-up ignores case.
    auto nameAt = [](const char* e, size_t i) {
        Members m = Of(e);
        return i < m.size() ? m[i].first : std::string();
    };
    EXPECT_EQ(nameAt("EMaAuswahlTyp", 0), "kvAtAlle");
    EXPECT_EQ(nameAt("EMaAuswahlTyp", 2), "kvATMitrarbeiter");
    EXPECT_EQ(nameAt("eOutSyncZustand", 2), "eOutNeusync");
    EXPECT_EQ(nameAt("EDruckBereich", 2), "deckblatt");
    EXPECT_EQ(nameAt("EDruckBereich", 4), "Gliederungen");
    EXPECT_EQ(Of("ETextArt").back().first, "PR_ZOVO_LPText");
    EXPECT_EQ(nameAt("EKleinPosArt", 6), "KLEIN_POS_Titel");
    EXPECT_EQ(nameAt("EKAGArt", 2), "KvKArteBKP");
    EXPECT_EQ(nameAt("EMatKorrFaktEink", 0), "KvKFE_Keiner");
    EXPECT_EQ(Of("KG").back(), (std::pair<std::string, int32_t>{"FF_KEIN_LIEFERANT_EINTRAG", 4}));
    EXPECT_EQ(Of("RabattArt").size(), 8u);
}

// Values that the published descriptions give twice, once in a class and once
// in an enumeration (or in both classes).
TEST(PublicEnums, JoinsWithTheConstantsClasses) {
    const CKorConst& k = gKorConst();
    EXPECT_EQ(k.INEX_FARB(), ValueOf("EPosColor", "DEL_COL"));
    EXPECT_EQ(k.KATPOS_VZK(), ValueOf("EKatRegister", "KP_VZK"));
    EXPECT_EQ(k.KATPOS_LPK(), ValueOf("EKatRegister", "KP_LPK"));
    EXPECT_EQ(k.LDP_KAP(), ValueOf("ELVDarstPosWahl", "LV_DARST_POSWAHL_KAP"));
    EXPECT_EQ(k.LDP_HP(), ValueOf("ELVDarstPosWahl", "LV_DARST_POSWAHL_HP"));
    EXPECT_EQ(k.LDP_UP(), ValueOf("ELVDarstPosWahl", "LV_DARST_POSWAHL_UP"));
    EXPECT_EQ(k.DW_KALK(), k.DET_WERTE_KALK());
    EXPECT_EQ(k.DW_EINST(), k.DET_WERTE_EINST());
    EXPECT_EQ(k.L_VOLLT(), k.LV_TEXTMODUS_VOLLTEXT());
    EXPECT_EQ(k.L_ZOVO_KT(), k.LV_TEXTMODUS_ZOVO_KT());
    EXPECT_EQ(ValueOf("EKonditionen", "KOND_C0_NR"), 0);
    EXPECT_EQ(gGlbConst().KEIN_TEXT_VORHANDEN(), "Kein Text vorhanden");
    // Same values in two enumerations.
    const char* aw[] = {"AW_KAT", "AW_REG", "AW_ALP", "AW_PRO"};
    const char* hr[] = {"AUSWAHL_VERAVUV", "AUSWAHL_REGISTER", "AUSWAHL_ALPHAB", "AUSWAHL_PRODUKT"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ValueOf("EKatAuswahlRegister", aw[i]), ValueOf("EHauptRegister", hr[i])) << aw[i];
    const char* kf[] = {"KF_ZUSATZKAT", "KF_ZOVO", "KF_POS"};
    const char* pk[] = {"KATPOSF_ZUSATZKAT", "KATPOSF_ZOVO", "KATPOSF_POS"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ValueOf("EKatFenster", kf[i]), ValueOf("EPosKatF", pk[i])) << kf[i];
}

// Every name the library publishes (classes, members of both constants classes,
// enumerations and their members) is unique when case is ignored, so a client
// that looks a name up finds exactly one thing.
TEST(PublishedNames, UniqueIgnoringCase) {
    lodrin4::RegisterTypeLibrary();
    std::map<std::string, std::string> seen;   // lower-case name -> where
    auto add = [&](const std::string& name, const std::string& where) {
        auto [it, fresh] = seen.emplace(Lower(name), where);
        EXPECT_TRUE(fresh) << name << " in " << where << " and " << it->second;
    };
    for (const auto& c : TypeLib().Classes()) {
        add(c.name, "library");
        if (c.name != "CGlbConst" && c.name != "CKorConst") continue;
        for (const auto& m : c.members) add(m.name, c.name);
    }
    for (const auto& e : TypeLib().Enums()) {
        add(e.name, "library");
        for (const auto& m : e.members) add(m.name, e.name);
    }
    EXPECT_GE(seen.size(), 8u + 77u + 267u + 54u);
}
