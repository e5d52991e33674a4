// typelib.cpp: the public enumerations in the type library, as their table
// drives them: each member, reached every way a client and Lodrin4 reach it,
// has the name and value the listing of every constant holds for it
// (listing.h), in published order; the values that two tables give alike;
// and every published name unique when case is ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "constants/constants.h"
#include "listing.h"
#include "lodrin4/enums.h"
#include "platform/automation/automation.h"

using namespace lodrin4;

using constants_test::Lower;
using constants_test::Upper;

using automation::TypeLib;

namespace {

int32_t ValueOf(const char* en, const char* member) {
    const automation::EnumInfo* e = TypeLib().FindEnum(en);
    const automation::EnumMember* m = e ? e->Find(member) : nullptr;
    return m ? m->value : 0x7fffffff;
}

// Every member of the table as the C++ enumerations of lodrin4/enums.h hold
// it: enumeration, member and value, in published order.
struct Zeile {
    std::string aufzaehlung, name;
    int32_t wert;
};
const std::vector<Zeile>& Tabelle() {
    static const std::vector<Zeile> zeilen = {
#define ENUM_BEGIN(E)
#define ENUM_MEMBER(E, M, V) {#E, #M, static_cast<int32_t>(E::M)},
#define ENUM_END(E)
#include "lodrin4/enum_table.inc"
#undef ENUM_BEGIN
#undef ENUM_MEMBER
#undef ENUM_END
    };
    return zeilen;
}

// Each enumeration's values are 32-bit signed, as the type library's.
#define ENUM_BEGIN(E) static_assert(std::is_same_v<std::underlying_type_t<E>, int32_t> && sizeof(E) == 4);
#define ENUM_MEMBER(E, M, V)
#define ENUM_END(E)
#include "lodrin4/enum_table.inc"
#undef ENUM_BEGIN
#undef ENUM_MEMBER
#undef ENUM_END

}  // namespace

// Every member, each way it is reached: the name and value the listing holds
// for it, at its place in its enumeration.
TEST(PublicEnums, EveryMemberOnEveryPathAsTheListingHoldsIt) {
    lodrin4::RegisterTypeLibrary();
    const auto& alle = TypeLib().Enums();
    ASSERT_EQ(alle.size(), 54u);
    struct Weg {
        const char* name;
        // The member at the place in its enumeration, as this way finds it.
        std::function<std::pair<std::string, int32_t>(const Zeile&, size_t aufzaehlung, size_t platz)> finde;
    };
    const auto gesucht = [](const std::string& aufzaehlung, const std::string& name) {
        const automation::EnumInfo* e = TypeLib().FindEnum(aufzaehlung);
        const automation::EnumMember* m = e ? e->Find(name) : nullptr;
        return m ? std::make_pair(m->name, m->value) : std::make_pair(std::string("<none>"), 0);
    };
    const Weg wege[] = {
        {"the C++ enumeration", [](const Zeile& z, size_t, size_t) { return std::make_pair(z.name, z.wert); }},
        {"the type library in published order",
         [&](const Zeile& z, size_t a, size_t platz) {
             const automation::EnumInfo& e = alle.at(a);
             EXPECT_EQ(e.name, z.aufzaehlung);
             return platz < e.members.size() ? std::make_pair(e.members[platz].name, e.members[platz].value)
                                             : std::make_pair(std::string("<none>"), 0);
         }},
        {"looked up by name", [&](const Zeile& z, size_t, size_t) { return gesucht(z.aufzaehlung, z.name); }},
        {"looked up in lower case",
         [&](const Zeile& z, size_t, size_t) { return gesucht(Lower(z.aufzaehlung), Lower(z.name)); }},
        {"looked up in upper case",
         [&](const Zeile& z, size_t, size_t) { return gesucht(Upper(z.aufzaehlung), Upper(z.name)); }},
    };
    std::map<std::string, std::vector<std::string>> listing;
    size_t aufzaehlung = 0, platz = 0, gezaehlt = 0;
    for (size_t i = 0; i < Tabelle().size(); ++i) {
        const Zeile& z = Tabelle()[i];
        if (i > 0 && z.aufzaehlung != Tabelle()[i - 1].aufzaehlung) {
            EXPECT_EQ(platz, alle.at(aufzaehlung).members.size()) << Tabelle()[i - 1].aufzaehlung;
            ++aufzaehlung;
            platz = 0;
        }
        SCOPED_TRACE(z.aufzaehlung + "." + z.name);
        auto& zeilen = listing[z.aufzaehlung];
        if (zeilen.empty()) {
            zeilen = constants_test::Abschnitt("enum " + z.aufzaehlung + ":");
            gezaehlt += zeilen.size();
        }
        ASSERT_LT(platz, zeilen.size());
        for (const Weg& w : wege) {
            const auto [name, wert] = w.finde(z, aufzaehlung, platz);
            EXPECT_EQ(constants_test::Enumzeile(name, wert), zeilen[platz]) << w.name;
        }
        ++platz;
    }
    EXPECT_EQ(aufzaehlung + 1, alle.size());
    EXPECT_EQ(listing.size(), alle.size());
    EXPECT_EQ(gezaehlt, Tabelle().size());  // the listing holds no member the table lacks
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
