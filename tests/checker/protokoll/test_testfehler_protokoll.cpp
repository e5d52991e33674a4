// TestFehler_Protokoll.cpp: the XML error file, golden files compared byte
// for byte under a fixed clock, and the sort, position numbers and field
// designations by themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "checker/basis/OS_API.h"
#include "checker/basis/Zusatzfunktionen.h"
#include "checker/protokoll/TestFehler_Protokoll.h"
#include "checker/technisch/TestTechnisch.h"
#include "checker/orvalis_test.h"
#include "platform/progenv.h"
#include "platform/unicode.h"
#include "support/fixed_clock.h"

namespace {

using namespace orvalis;
using sia451::Record;
namespace fs = std::filesystem;

// Compares with the golden file; ORVALIS_GOLDEN_SCHREIBEN=1 writes it instead
// (to be looked through before it is kept).
void VergleicheGolden(const std::string& name, const std::string& ist) {
    orvalis_test::VergleicheMitGolden(orvalis_test::GoldenOrdner() / (name + ".xml"), ist);
}

std::string Ersetze(std::string s, int spalte, const std::string& wert) {
    return Record::Raw(std::move(s)).Set(spalte, wert);
}

class XmlDatei : public orvalis_test::Lauf {
protected:
    void SetUp() override {
        Lauf::SetUp();
        lauf.Programmversion = "3.5";
        lauf.Sprache = 1;
        uhr.now = {2026, 12, 14, 9, 5, 0};
        plat::SetClock(&uhr);
        lauf.Fehlerdateipfad = tmp / "fehler.xml";
    }
    // The technical test on the bytes, then the error file; its bytes.
    std::string Pruefe(const std::string& bytes) {
        const std::string pfad = tmp / "datei.01s";
        orvalis_test::WriteBytes(pfad, bytes);
        lauf.Austauschdateipfad = pfad;
        TechnischerTest(lauf);
        SchreibeFehlerprotokoll(lauf);
        return orvalis_test::ReadBytes(lauf.Fehlerdateipfad);
    }
    // The run state of a file of records, as the technical test leaves it.
    void SetzeRecords(const std::vector<std::string>& records) {
        lauf.Zeilen.clear();
        lauf.Zeilennummern.clear();
        for (size_t i = 0; i < records.size(); ++i) {
            lauf.Zeilen.push_back(ZeileAusBytes(records[i]));
            lauf.Zeilennummern.push_back(static_cast<int32_t>(i));
        }
        lauf.Zeilenanzahl = static_cast<int32_t>(records.size());
    }
    void Melde(int32_t nummer, int32_t zeile, int32_t spalte, int32_t kapitel = 0, int32_t position = 0) {
        lauf.AktuelleZeile = zeile;
        lauf.AktuellesKapitel = kapitel;
        lauf.AktuellePosition = position;
        MeldeFehlerSpalte(lauf, nummer, spalte);
    }
    std::vector<std::vector<int32_t>> Liste() const {
        std::vector<std::vector<int32_t>> v;
        for (const FehlerEintrag& e : lauf.Fehlereintraege) v.push_back({e.Nummer, e.Zeile, e.Spalte});
        return v;
    }
    // Number, line, column, chapter and position of every entry, in order.
    std::vector<std::vector<int32_t>> Eintraege() const {
        std::vector<std::vector<int32_t>> v;
        for (const FehlerEintrag& e : lauf.Fehlereintraege)
            v.push_back({e.Nummer, e.Zeile, e.Spalte, e.Kapitel, e.Position});
        return v;
    }
    // The entries in the order the plain quicksort gives them by the keys the
    // function builds of each (with whether it has a position number).
    template <class Schluessel>
    std::vector<std::vector<int32_t>> NachDemSchlichtenQuicksort(const Schluessel& schluessel) const {
        std::vector<decltype(schluessel(std::declval<const FehlerEintrag&>(), true))> keys;
        for (const FehlerEintrag& e : lauf.Fehlereintraege)
            keys.push_back(schluessel(e, !Positionsnummer(lauf, e.Zeile, e.Kapitel, e.Position).empty()));
        std::vector<std::vector<int32_t>> items = Eintraege();
        orvalis_test::SchlichterQuicksort(keys, 0, static_cast<int32_t>(keys.size()) - 1, items);
        return items;
    }
    testutil::FixedClock uhr;
};

std::vector<std::string> Minimal(long long n = 2) { return sia451::SampleRecords(n); }

// ---- Golden files ---------------------------------------------------------------------

struct GoldenFall {
    const char* name;
    std::function<std::string()> datei;
    plat::LocalTime uhr = {2026, 12, 14, 9, 5, 0};
    int32_t sprache = 1;
};

std::vector<GoldenFall> GoldenFaelle() {
    std::vector<GoldenFall> f;
    f.push_back({"ohne_befund", [] { return sia451::JoinRecords(Minimal()); }});
    f.push_back({"leer_2001", [] { return std::string(); }});
    f.push_back({"version_2002", [] {
                     auto r = Minimal();
                     r[0] = Ersetze(r[0], 8, "451-93");
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"sprache_2003", [] {
                     auto r = Minimal();
                     r[0] = Ersetze(r[0], 42, "4");
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"kopf_2011", [] {
                     auto r = Minimal();
                     r[0] = Ersetze(r[0], 1, "a");
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"schluss_2012", [] { return sia451::JoinRecords(Minimal(), "\n"); }});
    f.push_back({"teildatei_2013", [] {
                     auto r = Minimal();
                     r[1] = Ersetze(r[1], 62, "1");
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"teildatei_2013_fr", [] {
                     auto r = Minimal();
                     r[1] = Ersetze(r[1], 62, "1");
                     return sia451::JoinRecords(r);
                 }, {2026, 12, 14, 9, 5, 0}, 2});
    f.push_back({"datentraeger_2014", [] {
                     auto r = Minimal();
                     r[1] = Ersetze(r[1], 63, "000000000002");
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"anzahl_2015", [] {
                     auto r = Minimal();
                     r[1] = Ersetze(r[1], 46, "0000000000003");
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"doppelt_2021", [] {
                     auto r = Minimal(5);
                     r[3] = r[2];
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"reihenfolge_2022", [] {
                     auto r = Minimal(5);
                     std::swap(r[2], r[3]);
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"zeichen_2031", [] {
                     auto r = Minimal(4);
                     r[2] = Ersetze(r[2], 100, "\xB0");
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"luecke_2032", [] {
                     auto r = Minimal(4);
                     r[1] = Ersetze(r[1], 5, "x");
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"recordtyp_2041", [] {
                     auto r = Minimal(4);
                     r[2] = Ersetze(r[2], 42, "7");
                     return sia451::JoinRecords(r);
                 }});
    f.push_back({"gemischte_zeilenenden", [] {
                     auto r = Minimal(6);
                     return r[0] + "\r\n" + r[1] + "\r" + r[2] + "\n" + r[3] + "\r\n" + r[4] + "\n" + r[5] + "\r";
                 }});
    auto utf8 = [] {
        auto r = Minimal(4);
        // The project name in UTF-8, padded to 30 characters (not bytes), so
        // that the columns after it stay in place.
        const std::string name = "Gr\xC3\xBCnfl\xC3\xA4" "che \xE2\x82\xAC <\xC5\x81\xC3\xB3" "d\xC5\xBA>";
        r[0].replace(92, 30, name + std::string(30 - 19, ' '));
        r[2] = sia451::G2(101, 20, "Stra\xC3\x9F" "e \xC5\x82\xC3\xB3" "d\xC5\xBA");
        return "\xEF\xBB\xBF" + sia451::JoinRecords(r);
    };
    f.push_back({"utf8_vor_stichtag", utf8});
    f.push_back({"utf8_nach_stichtag", utf8, {2099, 6, 15, 23, 59, 59}});
    return f;
}

TEST_F(XmlDatei, GoldenDateien) {
    for (const GoldenFall& g : GoldenFaelle()) {
        SCOPED_TRACE(g.name);
        lauf.Zuruecksetzen();
        lauf.Programmversion = "3.5";
        lauf.Sprache = g.sprache;
        uhr.now = g.uhr;
        lauf.Fehlerdateipfad = tmp / (std::string(g.name) + ".xml");
        VergleicheGolden(g.name, Pruefe(g.datei()));
    }
}

TEST_F(XmlDatei, OhneBefundKopfOhneFehlerliste) {
    const std::string x = Pruefe(sia451::JoinRecords(Minimal()));
    EXPECT_NE(x.find("<Errors>0</Errors><Warnings>0</Warnings>"), std::string::npos);
    EXPECT_NE(x.find("</Test></SIA451>"), std::string::npos);
    EXPECT_EQ(x.substr(x.size() - 9), "</SIA451>");
    EXPECT_EQ(x.find('\n'), std::string::npos);
    EXPECT_EQ(x.find('\r'), std::string::npos);
    EXPECT_NE(x.find("<Fileformat Version=\"451-92.11\">01s</Fileformat>"), std::string::npos);
    EXPECT_NE(x.find("<Testprogram Version=\"3.5\">ORVALIS</Testprogram>"), std::string::npos);
    EXPECT_NE(x.find("<Date>2026-12-14</Date><Time>09:05</Time>"), std::string::npos);
}

TEST_F(XmlDatei, LeereKopfwerteUndVersion0) {
    sia451::HeaderValues k;
    k.projectId = "";
    k.projectName = "";
    k.formatversion = "00";
    const std::string x = Pruefe(sia451::JoinRecords({sia451::Kopfrecord(k), sia451::Schlussrecord(2)}));
    // Taken untrimmed: blank columns are a value, not an empty one.
    EXPECT_NE(x.find("<Project ID=\"           \">" + std::string(30, ' ') + "</Project>"), std::string::npos);
    EXPECT_NE(x.find("<Fileformat Version=\"451-92.00\">"), std::string::npos);

    // Empty values (as before the first record was taken apart).
    lauf.ProjektID.clear();
    lauf.Projektname.clear();
    const std::u16string d = BaueFehlerprotokoll(lauf);
    EXPECT_NE(d.find(u"<Project ID=\"\">?</Project>"), std::u16string::npos);
}

TEST_F(XmlDatei, LeereDatei2001) {
    const std::string x = Pruefe(std::string());
    EXPECT_NE(x.find("<Error L=\"1\" N=\"2001\" E=\"A\" T=\"Die Austauschdatei kann nicht eingelesen werden\"/>"),
              std::string::npos)
        << x;
    EXPECT_NE(x.find("<Errors>1</Errors><Warnings>0</Warnings>"), std::string::npos);
}

TEST_F(XmlDatei, GleicheSchluesselInDerFolgeDesQuicksort) {
    SetzeRecords(Minimal(5));
    Melde(2031, 3, 40);
    Melde(2031, 3, 20);
    SortiereFehler(lauf);
    // Two equal keys come out reversed.
    EXPECT_EQ(Liste(), (std::vector<std::vector<int32_t>>{{2031, 3, 20}, {2031, 3, 40}}));

    // Three equal keys: the quicksort's own order.
    lauf.Fehlereintraege.clear();
    Melde(2031, 3, 1);
    Melde(2031, 3, 2);
    Melde(2031, 3, 3);
    SortiereFehler(lauf);
    EXPECT_EQ(Liste(), (std::vector<std::vector<int32_t>>{{2031, 3, 3}, {2031, 3, 2}, {2031, 3, 1}}));
}

// The error list sorted as the error file's steps say, against the plain
// quicksort of their keys, one row a kind of key, each over random lists:
// lists whose equal keys always hold alike entries (no order among them to be
// seen) and lists whose equal keys differ in their columns.
// - text keys: line, position value and number as text, padded on the left;
//   some lists with lines far beyond the records (keys too wide to carry an
//   index beside them);
// - wide keys: lines, position values and numbers too far apart to be packed
//   into one number, compared as numbers.
TEST_F(XmlDatei, SortierungWieDerSchlichteQuicksort) {
    std::vector<std::string> records = {sia451::Kopfrecord()};
    for (int k = 1; k < 30; ++k)
        records.push_back(k % 4 == 0 ? Record('B').Set(42, "1").Text() : sia451::G2(241, 100000 + 10 * k, "x"));
    records.push_back(sia451::Schlussrecord(static_cast<int64_t>(records.size()) + 1));

    const auto textschluessel = [](const FehlerEintrag& e, bool mitPosition) {
        return PadLeft(std::to_string(e.Zeile < 0 ? 99999 : e.Zeile), 5) +
               PadLeft(std::to_string(mitPosition ? e.Kapitel * 1000000LL + e.Position : 999999999LL), 9) +
               PadLeft(std::to_string(e.Nummer), 4);
    };
    const auto weiterSchluessel = [](const FehlerEintrag& e, bool mitPosition) {
        return std::tuple<int64_t, int64_t, int64_t>(e.Zeile < 0 ? INT64_MAX : e.Zeile,
                                                     mitPosition ? e.Kapitel * 1000000LL + e.Position : 999999999LL,
                                                     e.Nummer);
    };
    // The entries of the list numbered fall, drawn from zufall.
    const auto textlisten = [this](int fall, bool alike, std::mt19937& zufall) {
        const int32_t nummern[] = {2031, 2032, 3001, 4001, 4221, 5001};
        const size_t n = 1 + zufall() % (fall < 200 ? 40 : 3000);
        for (size_t k = 0; k < n; ++k) {
            int32_t zeile = static_cast<int32_t>(zufall() % 36) - 1;  // -1, lines with and without records
            if (fall % 3 == 2 && zeile > 30) zeile += 1000000;
            const int32_t nummer = nummern[zufall() % 6];
            // Alike: everything follows from line and number.
            const uint32_t x = alike ? static_cast<uint32_t>(zeile * 7 + nummer) : static_cast<uint32_t>(zufall());
            const int32_t kapitel = x % 3 == 0 ? 0 : 241;
            Melde(nummer, zeile, static_cast<int32_t>(x % 5), kapitel, kapitel ? 100000 + static_cast<int32_t>(x % 4) * 10 : 0);
        }
    };
    const auto weiteListen = [this](int, bool alike, std::mt19937& zufall) {
        const int32_t zeilen[] = {-1, 0, 3, 2000000000, 2100000000};
        const int32_t nummern[] = {-2000000000, 2031, 2000000000};
        for (int k = 0; k < 200; ++k) {
            const int32_t zeile = zeilen[zufall() % 5];
            const int32_t nummer = nummern[zufall() % 3];
            const uint32_t x = alike ? static_cast<uint32_t>(zeile % 1000 + nummer % 1000) : static_cast<uint32_t>(zufall());
            Melde(nummer, zeile, static_cast<int32_t>(x % 3), x % 2 ? 2000 : 1, static_cast<int32_t>(x % 7) * 1000);
        }
    };

    struct Fall {
        const char* name;
        std::vector<std::string> records;
        int listen;
        uint32_t saat;
        std::function<void(int fall, bool alike, std::mt19937& zufall)> melde;
        std::function<std::vector<std::vector<int32_t>>()> erwartet;
    };
    const Fall faelle[] = {
        {"text keys", records, 300, 26, textlisten, [&] { return NachDemSchlichtenQuicksort(textschluessel); }},
        {"wide keys", Minimal(5), 40, 2026, weiteListen, [&] { return NachDemSchlichtenQuicksort(weiterSchluessel); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        SetzeRecords(f.records);
        std::mt19937 zufall(f.saat);
        for (int fall = 0; fall < f.listen; ++fall) {
            lauf.Fehlereintraege.clear();
            f.melde(fall, fall % 2 == 0, zufall);
            const std::vector<std::vector<int32_t>> erwartet = f.erwartet();
            SortiereFehler(lauf);
            ASSERT_EQ(Eintraege(), erwartet) << "case " << fall;
        }
    }
}

TEST_F(XmlDatei, SortierungNachZeilePositionNummer) {
    // Line 1 a B record (no position number), line 2 and 3 G records.
    SetzeRecords({sia451::Kopfrecord(), Record('B').Set(42, "1"), sia451::G2(241, 111100, "x"),
                  sia451::G2(241, 111200, "y"), sia451::Schlussrecord(5)});
    Melde(2041, -1, 0);
    Melde(5001, 3, 0, 241, 111200);
    Melde(4001, 2, 0, 241, 111100);
    Melde(2032, 1, 50);
    Melde(2031, 1, 5);
    Melde(3001, 2, 0);  // chapter and position 0, at a G record: position value 0
    Melde(2031, 0, 3);
    SortiereFehler(lauf);
    EXPECT_EQ(Liste(), (std::vector<std::vector<int32_t>>{{2031, 0, 3},
                                                          {2031, 1, 5},
                                                          {2032, 1, 50},
                                                          {3001, 2, 0},
                                                          {4001, 2, 0},
                                                          {5001, 3, 0},
                                                          {2041, -1, 0}}));
}

TEST_F(XmlDatei, ZeilenAb100000SortierenRichtig) {
    // No records: no position numbers; only the lines decide.
    Melde(2031, 100000, 1);
    Melde(2031, -1, 1);
    Melde(2031, 99999, 1);
    Melde(2031, 5, 1);
    Melde(2031, 1234567, 1);
    SortiereFehler(lauf);
    EXPECT_EQ(Liste(), (std::vector<std::vector<int32_t>>{
                           {2031, 5, 1}, {2031, 99999, 1}, {2031, 100000, 1}, {2031, 1234567, 1}, {2031, -1, 1}}));
}

TEST_F(XmlDatei, Positionsnummer) {
    SetzeRecords({sia451::Kopfrecord(), sia451::G2(241, 111100, "x"), Record('G').Set(2, "2 4").Set(8, "1 2"),
                  sia451::Schlussrecord(4)});
    EXPECT_EQ(Positionsnummer(lauf, -1, 0, 5), u"");
    EXPECT_EQ(Positionsnummer(lauf, -1, 241, 111100), u"241.111.100");
    EXPECT_EQ(Positionsnummer(lauf, -1, 7, 30), u"007.000.030");
    EXPECT_EQ(Positionsnummer(lauf, -1, 5000, 1), u"");  // overflows: no number
    EXPECT_EQ(Positionsnummer(lauf, 1, 999, 999), u"241.111.100");  // from the record, not the entry
    EXPECT_EQ(Positionsnummer(lauf, 2, 0, 0), u"024.000.012");     // blanks skipped wherever they stand
    EXPECT_EQ(Positionsnummer(lauf, 0, 241, 111100), u"");          // an A record
    EXPECT_EQ(Positionsnummer(lauf, 9, 241, 111100), u"");          // no such line
    // A line held twice: its first record counts; a line held by none: no number.
    lauf.Zeilennummern.Setze({0, 2, 1, 1});
    EXPECT_EQ(Positionsnummer(lauf, 1, 0, 0), u"024.000.012");
    EXPECT_EQ(Positionsnummer(lauf, 3, 0, 0), u"");
    // Only the first Zeilenanzahl records are looked at.
    lauf.Zeilenanzahl = 2;
    EXPECT_EQ(Positionsnummer(lauf, 1, 0, 0), u"");
    EXPECT_EQ(Positionsnummer(lauf, 2, 0, 0), u"241.111.100");
    lauf.Zeilenanzahl = 4;
    lauf.Zeilennummern.clear();                                    // before the sort
    EXPECT_EQ(Positionsnummer(lauf, 1, 241, 111100), u"");
}

TEST_F(XmlDatei, Feldbezeichnung) {
    SetzeRecords({sia451::Kopfrecord(), sia451::G2(241, 111100, "x"), sia451::Schlussrecord(3)});
    EXPECT_EQ(Feldbezeichnung(lauf, 0, 5), u"A:2");
    EXPECT_EQ(Feldbezeichnung(lauf, 0, 256), u"A:24i");
    EXPECT_EQ(Feldbezeichnung(lauf, 1, 93), u"G2:23");
    EXPECT_EQ(Feldbezeichnung(lauf, 1, 50), u"50");
    EXPECT_EQ(Feldbezeichnung(lauf, 2, 43), u"43");
    EXPECT_EQ(Feldbezeichnung(lauf, 2, 46), u"Z:15");
    EXPECT_EQ(Feldbezeichnung(lauf, 3, 5), u"");
    // Records in key order after a stop: the line numbers find the record.
    lauf.Zeilen.Ordne({0, 2, 1});
    lauf.Zeilennummern.Setze({0, 2, 1});
    EXPECT_EQ(Feldbezeichnung(lauf, 1, 93), u"G2:23");
}

TEST_F(XmlDatei, AttributeIUndF) {
    SetzeRecords({sia451::Kopfrecord(), sia451::G2(241, 111100, "x"), sia451::Schlussrecord(3)});
    Melde(2032, -1, 5);              // column at no line: the column
    Melde(3001, 1, 0, 241, 111100);  // 3001: no I
    Melde(4504, 7, 3);               // column at a line without record: no F at all
    Melde(4504, 1, 0);               // the table's field, the ’ of its text as &apos;
    Melde(9876, 1, 0);               // not in the table
    const std::u16string d = BaueFehlerprotokoll(lauf);
    const std::string x = plat::Utf16ToUtf8(d);
    EXPECT_NE(x.find("<Error N=\"2032\" E=\"B\" F=\"5\" T="), std::string::npos) << x;
    EXPECT_NE(x.find("<Error L=\"2\" N=\"3001\" E=\"A\" T=\"Ungültiger Feldtyp\"/>"), std::string::npos) << x;
    EXPECT_NE(x.find("<Error L=\"8\" N=\"4504\" E=\"A\" T="), std::string::npos) << x;
    EXPECT_NE(x.find("<Error L=\"2\" I=\"241.111.100\" N=\"4504\" E=\"A\" F=\"G5:16\" T=\"Mengeneinheit ist nicht "
                     "zulässig gemäss IfA&apos;92"),
              std::string::npos)
        << x;
    EXPECT_NE(x.find("<Error L=\"2\" I=\"241.111.100\" N=\"9876\" E=\"\" T=\"\"/>"), std::string::npos) << x;
    EXPECT_NE(x.find("<Errors>4</Errors><Warnings>1</Warnings>"), std::string::npos) << x;
}

class ZaehlendeUhr : public plat::Clock {
public:
    mutable int lesungen = 0;
    plat::LocalTime Now() const override {
        ++lesungen;
        // Each reading a minute later: date and time must come from one.
        return lesungen == 1 ? plat::LocalTime{2026, 12, 31, 23, 59, 30} : plat::LocalTime{2027, 1, 1, 0, 0, 30};
    }
};

TEST_F(XmlDatei, UhrEinmalGelesen) {
    ZaehlendeUhr z;
    plat::SetClock(&z);
    const std::string x = plat::Utf16ToUtf8(BaueFehlerprotokoll(lauf));
    EXPECT_EQ(z.lesungen, 1);
    EXPECT_NE(x.find("<Date>2026-12-31</Date><Time>23:59</Time>"), std::string::npos);
}

TEST_F(XmlDatei, AnsiBytesUndNichtSchreibbar) {
    lauf.Projektname = u"Gr\u00FCnfl\u00E4che \u0141\u00F3d\u017A \u2018x\u2019";
    SpeichereFehlerdatei(BaueFehlerprotokoll(lauf), lauf.Fehlerdateipfad);
    const std::string x = orvalis_test::ReadBytes(lauf.Fehlerdateipfad);
    // ä, ü in Windows-1252; what it cannot hold becomes "?"; ‘ ’ stay in content.
    EXPECT_NE(x.find("Gr\xFCnfl\xE4" "che ?\xF3" "d? \x91x\x92</Project>"), std::string::npos);

    // A folder that is gone: nothing written, nothing thrown.
    const std::string weg = tmp / "fehlt/fehler.xml";
    EXPECT_NO_THROW(SpeichereFehlerdatei(u"<x/>", weg));
    EXPECT_FALSE(fs::exists(weg));
}

// ---- The program itself ---------------------------------------------------------------

std::string ProgrammOrdner() {
    if (const char* b = std::getenv("LODRIN_TEST_BIN")) return b;
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

TEST_F(XmlDatei, ProgrammSchreibtFehlerdatei) {
    const std::string orvalis = ProgrammOrdner() + "/ORVALIS";
    if (!fs::exists(orvalis)) GTEST_SKIP() << "ORVALIS not built";
    auto r = Minimal();
    r[0] = Ersetze(r[0], 8, "451-93");
    const std::string datei = tmp / "a b.01s";
    orvalis_test::WriteBytes(datei, sia451::JoinRecords(r));
    const std::string fehler = tmp / "fehler.xml";
    const int rc = plat::StartProcess(
        {orvalis, "file=" + datei, "dialog=de-", "errorfile=" + fehler, "catalog=" + tmp.path()}, true);
    EXPECT_EQ(rc, 0);
    std::string x = orvalis_test::ReadBytes(fehler);
    // The clock is the real one: compare all but date and time.
    const size_t d = x.find("<Date>");
    const size_t t = x.find("</Time>");
    ASSERT_NE(d, std::string::npos);
    ASSERT_NE(t, std::string::npos);
    x.replace(d, t - d, "<Date>2026-12-14</Date><Time>09:05");
    VergleicheGolden("version_2002", x);
}

}  // namespace
