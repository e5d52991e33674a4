// TestInhalt_G.cpp, TestInhalt_Strukturcodes.cpp: the content test of the G
// records, chapters (G1), positions (G2), variable lines (G3), structure
// assignments (G4) with the checks of their codes, position data (G5) and
// partial quantities (G6), through the whole check of small files, and on
// single records where the technical test would refuse the file first (a
// second record with the same key).
#include <functional>

#include "checker/inhalt/TestInhalt.h"
#include "checker/inhalt/TestInhalt_G.h"
#include "checker/orvalis_test.h"

using namespace content_test;
using namespace orvalis;
using sia451::Kapitel;
using sia451::Position;
using sia451::Positionsdaten;
using sia451::Teilmenge;
using sia451::Variablenzeile;

namespace {

// One case: adds records to the base file and answers the text of the record
// whose line the findings carry.
struct Fall {
    // The name is printed when a case fails.
    const char* name;
    // Adds the case's records to the base file and returns the text of the record whose line the
    // findings must carry; that need not be the last record added.
    std::function<std::string(ExchangeFile&)> baue;
    std::vector<Befund> befunde;  // number and column; the line is filled in
    // The format version and language go into the base file. Some chapter numbers and units are
    // judged differently under other values.
    int32_t formatversion = 11;
    int32_t sprache = 1;
};

// Same as N for the C records: the line is filled in by Pruefe_.
Befund N(int32_t nummer, int32_t spalte = 0) { return Befund{nummer, 0, spalte, 0, 0}; }

class GRecords : public Inhalt {
protected:
    // All five structures declared with their codes; chapter 211 with the
    // service position 111101 (with position data, without price sign) and
    // the title position 112000; chapter 505 with the title position 100000.
    static ExchangeFile Basis(int32_t formatversion, int32_t sprache) {
        // The format version is passed on, so the same base file can be built for version 0 and
        // 11.
        ExchangeFile d = sia451::RealisticFile(formatversion);
        // A:11 is the language the unit cases vary: 1, 2 or 3.
        d.header.Field("A:11", std::to_string(sprache));
        Kapitel(d, 211, 12, "Baugrubenaushub");
        Position(d, 211, 111101, "Installationsplatz");
        // Only 111101 has position data in the base file, so a G6 on another position first needs
        // a G5, or it gives 4602.
        Positionsdaten(d, 211, 111101, "m2");
        Position(d, 211, 112000, "Vorbemerkungen");
        Kapitel(d, 505, 10, "Heizungsanlagen");
        Position(d, 505, 100000, "Waermeerzeugung");
        return d;
    }

    // Builds a fresh base file per case from the case's own format version and language.
    void Pruefe_(const std::vector<Fall>& faelle) {
        for (const Fall& f : faelle) {
            ExchangeFile d = Basis(f.formatversion, f.sprache);
            const std::string ziel = f.baue(d);
            // Takes the line of the record whose text baue returned. Every expected finding of the
            // case is put on that line.
            const int32_t z = d.LineOf([&](const std::string& r) { return r == ziel; });
            std::vector<Befund> erwartet = f.befunde;
            for (Befund& e : erwartet) e.zeile = z;
            EXPECT_EQ(Pruefe(d), erwartet) << f.name;
        }
    }
};

// The text of a record, as the cases answer it.
std::string Text(const Record& r) { return r.Text(); }

// Checks the realistic file under both format versions, 0 and 11, and inspects the chapter list
// that the check builds.
TEST_F(Inhalt, RealistischeGesamtdateiOhneBefund) {
    for (int32_t version : {0, 11}) {
        const ExchangeFile d = sia451::RealisticFullFile(version);
        EXPECT_EQ(Pruefe(d), std::vector<Befund>()) << "format version " << version;
        ASSERT_EQ(lauf.Kapitelliste.size(), 3u);
        const KapitelEintrag& k = lauf.Kapitelliste[0];
        EXPECT_EQ(k.Nummer, 211);
        EXPECT_EQ(k.Jahr, 2012);
        EXPECT_EQ(k.Titel, u"Baugrubenaushub");
        EXPECT_EQ(k.Titel2, u"Ausgabe 2012");
        // Index 2 of chapter 211's positions is 111101, the one with position data and two partial
        // quantities.
        ASSERT_EQ(k.Positionen.size(), 6u);
        const PositionEintrag& p = k.Positionen[2];
        EXPECT_EQ(p.Nummer, 111101);
        EXPECT_TRUE(p.HatPositionsdaten);
        EXPECT_EQ(p.Mengeneinheit(), u"m2");
        EXPECT_TRUE(p.PreisVorzeichen);
        ASSERT_EQ(p.Teilmengen().size(), 2u);
        const PositionEintrag& v = k.Positionen[3];
        ASSERT_EQ(v.Variablen.size(), 2u);
        EXPECT_EQ(v.Variablen[1].Textzeilen, (std::vector<std::u16string>{u"Tiefe m:", u"bis Fundamentsohle"}));
        // The last line has neither insertion point nor alternative code.
        EXPECT_EQ(v.Variablen[1].Einfuegespalte, 0);
        EXPECT_EQ(v.Variablen[1].Einfuegezeile, 2);
        EXPECT_EQ(v.Variablen[1].Alternativcode, u"");
        // Positionen[4] holds the two structure assignments of the full file.
        EXPECT_EQ(k.Positionen[4].Gliederungszuordnungen().size(), 2u);
        EXPECT_EQ(lauf.Kapitelliste[1].Jahr, 2005);
        EXPECT_EQ(lauf.Kapitelliste[2].Nummer, 505);
    }
}

// ---- G1 ---------------------------------------------------------------------------------

TEST_F(GRecords, Kapitel) {
    // g1 returns a builder that adds one G1 and returns its text, so the findings land on that
    // record.
    auto g1 = [](int32_t c, int32_t jahr, const char* titel) {
        return [=](ExchangeFile& d) { return Text(Kapitel(d, c, jahr, titel)); };
    };
    // The fourth value of a case is the format version: 850 gives 4101 under version 11 and 4102
    // under version 0, while 851 passes under version 0 and gives 4101 under version 11. A number
    // below 100 gives 4101, and 999 passes.
    Pruefe_({
        {"Kapitelgruppe 100", g1(100, 12, "Gruppe"), {N(4102)}},
        {"Kapitel 850, Version 11", g1(850, 12, "Alt"), {N(4101)}},
        {"Kapitel 850, Version 0", g1(850, 12, "Alt"), {N(4102)}, 0},
        {"Kapitel 851, Version 0", g1(851, 12, "Alt"), {}, 0},
        {"Kapitel 851, Version 11", g1(851, 12, "Alt"), {N(4101)}},
        {"Kapitel 899, Version 11", g1(899, 12, "Alt"), {N(4101)}},
        {"Kapitel 099", g1(99, 12, "Zu klein"), {N(4101)}},
        {"Kapitel 999", g1(999, 12, "Reserve"), {}},
        {"Reservekapitel ohne Titel",
         [](ExchangeFile& d) {
             // A reserve chapter without a title gives 4104 on the G1 line itself, so the G1 text
             // is kept as the target.
             const std::string z = Kapitel(d, 219, 12, "").Text();
             // Still added: its positions are accepted.
             Position(d, 219, 0, "Reserve");
             // A free text line for position 000000 follows, so the reserve position is complete.
             Variablenzeile(d, 219, 0, 0, 1, "Freier Text");
             return z;
         },
         {N(4104)}},
        {"Kapitelnummer leer",
         [](ExchangeFile& d) { return Text(d.Add('G', '1').Number("G1:2c", 12).Field("G1:23", "Ohne")); },
         {N(3002, 2), N(4101)}},
        {"Kapitelnummer mit Buchstabe",
         [](ExchangeFile& d) {
             // The chapter "21A" cannot be read, which gives 3001 at column 2 and then 4101 for
             // the unusable number.
             return Text(d.Add('G', '1').Field("G1:2a", "21A").Number("G1:2c", 12).Field("G1:23", "X"));
         },
         {N(3001, 2), N(4101)}},
        {"Jahr fehlt", [](ExchangeFile& d) { return Text(Kapitel(d, 221, 12, "X").Blank("G1:2c")); },
         {N(3002, 6)}},
        {"Titel fehlt ausserhalb der Reserve", g1(221, 12, ""), {}},  // 3003 is not recorded
    });
}

// ---- G2 ---------------------------------------------------------------------------------

TEST_F(GRecords, Position) {
    // g2 adds one G2 with a fixed text to chapter c.
    auto g2 = [](int32_t c, int32_t p) {
        return [=](ExchangeFile& d) { return Text(Position(d, c, p, "Text")); };
    };
    // Chapter 212 is not declared in the base file, so a position there gives 4201. A G2 without a
    // chapter gives both 3002 at column 2 and 4201.
    Pruefe_({
        {"Kapitel fehlt", g2(212, 111101), {N(4201)}},
        {"Hauptposition in Unterabschnitt 000", g2(211, 1000), {N(4212)}},
        {"Abschnitt 010000", g2(211, 10000), {}},
        {"Leistungsposition in Kapitel X0X",
         [](ExchangeFile& d) {
             Kapitel(d, 201, 12, "Baustelle");
             // Chapter 201 is added for this case only, so that a service position is tested in a
             // chapter of that form.
             return Text(Position(d, 201, 111111, "Text"));
         },
         {N(4213)}},
        {"Leistungsposition in Abschnitt 000", g2(211, 11111), {N(4214)}},
        {"Leistungsposition ohne Hauptposition", g2(211, 110101), {N(4215)}},
        {"Position 000000", g2(211, 0), {N(4216)}},
        {"Position 000000 im Reservekapitel",
         [](ExchangeFile& d) {
             Kapitel(d, 219, 12, "Reserve");
             const std::string z = Position(d, 219, 0, "Reserve").Text();
             Variablenzeile(d, 219, 0, 0, 1, "Freier Text");
             return z;
         },
         {}},
        {"Positionsnummer mit Buchstabe",
         [](ExchangeFile& d) { return Text(d.Add('G', '2').Number("G2:2a", 211).Field("G2:3", "11110X")); },
         {N(3001, 8), N(4216)}},
        {"Kapitel leer",
         [](ExchangeFile& d) { return Text(d.Add('G', '2').Number("G2:3", 111102)); },
         {N(3002, 2), N(4201)}},
    });
}

// ---- G3 ---------------------------------------------------------------------------------

TEST_F(GRecords, Variablenzeile) {
    // The arguments are chapter, position, variable number, row, insertion column t and
    // alternative code a. A t of 0 leaves the insertion column out.
    auto g3 = [](int32_t c, int32_t p, int32_t v, int32_t r, int32_t t = 0, const char* a = "") {
        return [=](ExchangeFile& d) { return Text(Variablenzeile(d, c, p, v, r, "Text", t, a)); };
    };
    // Row 2 needs row 1 of the same variable (4304). An alternative code is allowed only on row 1
    // (4306), and anything but "+" gives 4305. Rows 1 and 2 with insertion columns 5 and 7 give
    // 4307, but a row with none between them removes the finding. A blank row number gives 3002 at
    // column 16 and also 4304.
    Pruefe_({
        {"Kapitel fehlt", g3(212, 111101, 0, 1), {N(4301)}},
        {"Position fehlt", g3(211, 111102, 0, 1), {N(4302)}},
        {"Variable in einer Hauptposition", g3(211, 112000, 1, 1), {N(4308)}},
        {"Positionstext in einer Hauptposition", g3(211, 112000, 0, 1), {}},
        {"Zeile 2 ohne Zeile 1", g3(211, 111101, 1, 2), {N(4304)}},
        {"Zeile 2 nach Zeile 1",
         [](ExchangeFile& d) {
             Variablenzeile(d, 211, 111101, 1, 1, "Eins");
             return Text(Variablenzeile(d, 211, 111101, 1, 2, "Zwei"));
         },
         {}},
        {"Zeile 1 einer anderen Variablen zaehlt nicht",
         [](ExchangeFile& d) {
             Variablenzeile(d, 211, 111101, 1, 1, "Eins");
             return Text(Variablenzeile(d, 211, 111101, 2, 2, "Zwei"));
         },
         {N(4304)}},
        {"Alternativcode auf Zeile 1", g3(211, 111101, 1, 1, 0, "+"), {}},
        {"Alternativcode falsch", g3(211, 111101, 1, 1, 0, "x"), {N(4305)}},
        {"Alternativcode auf Zeile 2",
         [](ExchangeFile& d) {
             Variablenzeile(d, 211, 111101, 1, 1, "Eins");
             return Text(Variablenzeile(d, 211, 111101, 1, 2, "Zwei", 0, "+"));
         },
         {N(4306)}},
        {"Falscher Code auf Zeile 2 ohne Zeile 1", g3(211, 111101, 1, 2, 0, "x"),
         {N(4304), N(4305), N(4306)}},
        {"Einfuegespalten 5 und 7",
         [](ExchangeFile& d) {
             // Two rows of one variable, each with its own insertion column.
             Variablenzeile(d, 211, 111101, 1, 1, "Eins", 5);
             return Text(Variablenzeile(d, 211, 111101, 1, 2, "Zwei", 7));
         },
         {N(4307)}},
        {"Einfuegespalten 5, 0 und 7",
         [](ExchangeFile& d) {
             // The middle row has no insertion column, which is what lets 5 and 7 pass.
             Variablenzeile(d, 211, 111101, 1, 1, "Eins", 5);
             Variablenzeile(d, 211, 111101, 1, 2, "Zwei");
             return Text(Variablenzeile(d, 211, 111101, 1, 3, "Drei", 7));
         },
         {}},
        {"Zeilennummer leer",
         [](ExchangeFile& d) { return Text(Variablenzeile(d, 211, 111101, 1, 1, "X").Blank("G3:5")); },
         {N(3002, 16), N(4304)}},
        {"Einfuegespalte mit Buchstabe",
         [](ExchangeFile& d) { return Text(Variablenzeile(d, 211, 111101, 1, 1, "X").Field("G3:24d", "1X")); },
         {N(3001, 136)}},
    });
}

// ---- G4 ---------------------------------------------------------------------------------

TEST_F(GRecords, Gliederungszuordnung) {
    // A structure assignment of the title position 112000 in chapter 211 (or
    // 100000 in the installation chapter 505): field reference, value pairs.
    using Felder = std::vector<std::pair<const char*, const char*>>;
    // The defaults put the G4 on the title position 112000 of chapter 211 with sequence 1. The
    // fields are applied after the helper's own.
    auto g4 = [](Felder felder, int32_t c = 211, int32_t p = 112000) {
        return [=](ExchangeFile& d) {
            Record& r = sia451::Gliederungszuordnung(d, c, p, 1);
            for (const auto& f : felder) r.Field(f.first, f.second);
            return r.Text();
        };
    };
    // On service position 111101 only 4403 is reported; its bad codes are not checked. Outside
    // chapter 505, G4:24c "*" refuses codes that 505 accepts (4412, 4422, 4432, 4442), and a
    // G4:24b code without it gives 4452. In the combined case, 4461 for the wrong G4:24c comes
    // before all code findings.
    Pruefe_({
        {"Kapitel fehlt", g4({{"G4:6", "GEB1"}}, 212), {N(4401)}},
        {"Position fehlt", g4({{"G4:6", "GEB1"}}, 211, 113000), {N(4402)}},
        {"Leistungsposition", g4({{"G4:6", "XXX"}, {"G4:24c", "x"}}, 211, 111101), {N(4403)}},
        {"Alle Codes bekannt",
         g4({{"G4:6", "GEB1"}, {"G4:7", "EG"}, {"G4:8", "MAT"}, {"G4:9", "BET"}, {"G4:21", "211"}, {"G4:22", "C1"}}),
         {}},
        {"Codes mit Joker",
         g4({{"G4:6", "GEB*"}, {"G4:8", "M*"}, {"G4:21", "*"}, {"G4:22", "C*"}, {"G4:24b", "HZ*"}, {"G4:24c", "*"}},
            505, 100000),
         {}},
        {"Angabe falsch", g4({{"G4:6", "GEB1"}, {"G4:24c", "x"}}), {N(4461)}},
        {"OGL unbekannt", g4({{"G4:6", "GEB9"}}), {N(4411)}},
        {"OGL mit Angabe", g4({{"G4:6", "GEB1"}, {"G4:24c", "*"}}), {N(4412)}},
        {"OGL mit Angabe in Kapitel 505", g4({{"G4:6", "GEB1"}, {"G4:24c", "*"}}, 505, 100000), {}},
        {"Unbekannte OGL mit Angabe", g4({{"G4:6", "GEB9"}, {"G4:24c", "*"}}), {N(4411), N(4412)}},
        {"Standort ohne OGL", g4({{"G4:7", "EG"}}), {N(4413)}},
        {"Standort mit Joker-OGL", g4({{"G4:6", "GEB*"}, {"G4:7", "EG"}}), {N(4414)}},
        {"Standort unbekannt", g4({{"G4:6", "GEB2"}, {"G4:7", "OG"}}), {N(4415)}},
        {"KAG unbekannt", g4({{"G4:21", "311"}}), {N(4421)}},
        {"KAG mit Angabe", g4({{"G4:21", "2*"}, {"G4:24c", "*"}}), {N(4422)}},
        {"EKG unbekannt", g4({{"G4:22", "Z9"}}), {N(4431)}},
        {"EKG mit Angabe", g4({{"G4:22", "C1"}, {"G4:24c", "*"}}), {N(4432)}},
        {"Gruppe unbekannt", g4({{"G4:8", "ABC"}}), {N(4441)}},
        {"Gruppe mit Angabe", g4({{"G4:8", "MAT"}, {"G4:24c", "*"}}), {N(4442)}},
        {"Variante ohne Gruppe", g4({{"G4:9", "BET"}}), {N(4443)}},
        {"Variante mit Joker-Gruppe", g4({{"G4:8", "MA*"}, {"G4:9", "BET"}}), {N(4444)}},
        {"Variante unbekannt", g4({{"G4:8", "MAT"}, {"G4:9", "WEI"}}), {N(4445)}},
        {"Einrichtung ohne Angabe", g4({{"G4:24b", "HZ01"}}), {N(4452)}},
        {"Einrichtung unbekannt", g4({{"G4:24b", "XX01"}, {"G4:24c", "*"}}), {N(4451)}},
        {"Einrichtung mit Angabe", g4({{"G4:24b", "HZ01"}, {"G4:24c", "*"}}), {}},
        {"Einrichtung ohne Angabe in Kapitel 505", g4({{"G4:24b", "HZ01"}}, 505, 100000), {}},
        {"Joker in der Mitte", g4({{"G4:6", "G*B1"}}), {N(3001, 18)}},
        {"Joker in einer Gruppe", g4({{"G4:8", "**"}}), {N(3001, 30)}},
        {"Alles falsch, in dieser Reihenfolge",
         g4({{"G4:6", "GEB9"},
             {"G4:7", "EG"},
             {"G4:8", "ABC"},
             {"G4:9", "BET"},
             {"G4:21", "311"},
             {"G4:22", "Z9"},
             {"G4:24b", "XX"},
             {"G4:24c", "x"}}),
         {N(4461), N(4411), N(4415), N(4421), N(4431), N(4441), N(4445), N(4451), N(4452)}},
        {"Gleiche Reihenfolge",
         [](ExchangeFile& d) {
             // Both G4 records have sequence 3, so the second gets 4471 and is the target.
             sia451::Gliederungszuordnung(d, 211, 112000, 3).Field("G4:21", "211");
             return sia451::Gliederungszuordnung(d, 211, 112000, 3).Field("G4:21", "221").Text();
         },
         {N(4471)}},
        {"Reihenfolge leer",
         [](ExchangeFile& d) {
             // A blank sequence draws no finding here.
             return sia451::Gliederungszuordnung(d, 211, 112000, 0).Field("G4:21", "211").Blank("G4:24d").Text();
         },
         {}},  // 3003 is not recorded
    });
}

// ---- G5 ---------------------------------------------------------------------------------

TEST_F(GRecords, Positionsdaten) {
    // Position data of a new service position (111102), or of another.
    auto g5 = [](const char* einheit, const char* zeichen = "", int64_t preis = -1, int32_t p = 111102,
                 int32_t c = 211) {
        // A new position is created for any p other than the two that the base file already has in
        // chapter 211. For another chapter no position is created, so those cases test a missing
        // chapter.
        return [=](ExchangeFile& d) {
            if (c == 211 && p != 111101 && p != 112000) Position(d, c, p, "Neu");
            // Only the unit is passed by every case; the sign and price use the defaults of g5
            // unless given.
            return Text(Positionsdaten(d, c, p, einheit, zeichen, preis));
        };
    };
    // Units depend on the language in the fifth value: "St" passes in German (1) but gives 4504 in
    // French (2), and "st" passes in Italian (3) but not in German. A sign without a price passes;
    // a price without a sign gives 4507.
    Pruefe_({
        {"m2 deutsch", g5("m2"), {}},
        {"m2 franzoesisch", g5("m2"), {}, 11, 2},
        {"m2 italienisch", g5("m2"), {}, 11, 3},
        {"St deutsch", g5("St"), {}},
        {"St franzoesisch", g5("St"), {N(4504)}, 11, 2},
        {"st italienisch", g5("st"), {}, 11, 3},
        {"st deutsch", g5("st"), {N(4504)}},
        {"M2", g5("M2"), {N(4504)}},
        {"%o", g5("%o"), {}},
        {"Ohne Einheit", g5(""), {}},
        {"Kapitel fehlt", g5("m2", "", -1, 111101, 212), {N(4501)}},
        {"Kapitel 241 fehlt", g5("m2", "", -1, 111103, 241), {N(4501)}},
        {"Position fehlt im Kapitel",
         [](ExchangeFile& d) { return Text(Positionsdaten(d, 211, 111103, "m2")); },
         {N(4502)}},
        {"Titelposition", g5("m2", "", -1, 112000), {N(4503)}},
        {"Reserveposition ohne Einheit",
         [](ExchangeFile& d) {
             // A position with only a free text line and a G5 without a unit gives 4505.
             Position(d, 211, 119001, "Reserve");
             Variablenzeile(d, 211, 119001, 0, 1, "Frei");
             return Text(Positionsdaten(d, 211, 119001, ""));
         },
         {N(4505)}},
        {"Reservekapitel ohne Einheit",
         [](ExchangeFile& d) {
             // The same holds for the reserve chapter 219 added here.
             Kapitel(d, 219, 12, "Reserve");
             Position(d, 219, 111101, "Reserve");
             Variablenzeile(d, 219, 111101, 0, 1, "Frei");
             return Text(Positionsdaten(d, 219, 111101, ""));
         },
         {N(4505)}},
        {"Preis mit Vorzeichen", g5("m2", "+", 1250), {}},
        {"Vorzeichen ohne Preis", g5("m2", "-"), {}},
        {"Vorzeichen falsch", g5("m2", "x", 1250), {N(4506)}},
        {"Preis ohne Vorzeichen", g5("m2", "", 1250), {N(4507)}},
        {"Preis mit Buchstabe",
         [](ExchangeFile& d) {
             Position(d, 211, 111102, "Neu");
             // A letter in the price gives only 3001 at column 63.
             return Text(Positionsdaten(d, 211, 111102, "m2", "+").Field("G5:19", "00000001250X"));
         },
         {N(3001, 63)}},
    });
}

// ---- G6 ---------------------------------------------------------------------------------

TEST_F(GRecords, Teilmenge) {
    using Felder = std::vector<std::pair<const char*, const char*>>;
    // A partial quantity of the service position 111101 (no price sign in its
    // position data) with the kind and fields.
    auto g6 = [](const char* art, Felder felder, int32_t p = 111101, int32_t c = 211) {
        // The defaults put the G6 on 111101, whose position data has no price sign, so a price on
        // the G6 itself is allowed.
        return [=](ExchangeFile& d) {
            Record& r = Teilmenge(d, c, p, art);
            for (const auto& f : felder) r.Field(f.first, f.second);
            return r.Text();
        };
    };
    // The duplicate cases need a running number that passes the check digit test, so that only
    // 4682 is reported.
    const std::string lnr17 = sia451::WithCheckDigit("000001");
    // Kinds K and R pass, and Q and J give 4612, depending on the variant. Kind W refuses any
    // quantity but zero (4616). A price where the position's own G5 has one gives 4621. Running
    // numbers clash across positions and chapters (4682); sequences clash only within one position
    // (4683). With several G6 on a position, one without reference gives 4603 unless G6:10 or
    // G6:24a is set.
    Pruefe_({
        {"Kapitel fehlt", g6("A", {}, 111101, 212), {N(4601)}},
        {"Position fehlt", g6("A", {}, 111102), {N(4602)}},
        {"Position ohne Positionsdaten",
         [](ExchangeFile& d) {
             // A position without position data gives the same 4602 as a missing position.
             Position(d, 211, 111102, "Ohne G5");
             return Text(Teilmenge(d, 211, 111102, "A"));
         },
         {N(4602)}},
        {"Mengenart falsch", g6("X", {}), {N(4611)}},
        {"Mengenart leer", g6("", {}), {N(3002, 44)}},
        {"Primaervariante mit K", g6("K", {{"G6:8", "MAT"}, {"G6:9", "BET"}}), {}},
        {"Primaervariante mit Q", g6("Q", {{"G6:8", "MAT"}, {"G6:9", "BET"}}), {N(4612)}},
        {"Andere Variante mit R", g6("R", {{"G6:8", "MAT"}, {"G6:9", "HOL"}}), {}},
        {"Andere Variante mit J", g6("J", {{"G6:8", "MAT"}, {"G6:9", "HOL"}}), {N(4612)}},
        {"Primaervariante einer anderen Gruppe", g6("L", {{"G6:8", "FAR"}, {"G6:9", "BET"}}), {N(4612), N(4663)}},
        {"Variante mit A", g6("A", {{"G6:8", "MAT"}, {"G6:9", "HOL"}}), {}},
        {"Menge mit Vorzeichen", g6("A", {{"G6:14", "-"}, {"G6:15", "0000000001000"}}), {}},
        {"Mengenzeichen falsch", g6("A", {{"G6:14", "x"}, {"G6:15", "0000000001000"}}), {N(4613)}},
        {"Mengenzeichen ohne Menge", g6("A", {{"G6:14", "-"}}), {N(4614)}},
        {"Falsches Mengenzeichen ohne Menge", g6("A", {{"G6:14", "x"}}), {N(4613), N(4614)}},
        {"Menge ohne Zeichen", g6("A", {{"G6:15", "0000000001000"}}), {N(4615)}},
        {"Pauschal mit Menge", g6("W", {{"G6:14", "+"}, {"G6:15", "0000000001000"}}), {N(4616)}},
        {"Pauschal mit Menge 0", g6("W", {{"G6:14", "+"}, {"G6:15", "0000000000000"}}), {}},
        {"Preis mit Zeichen", g6("A", {{"G6:18", "+"}, {"G6:19", "000000001250"}}), {}},
        {"Preis ohne Zeichen", g6("A", {{"G6:19", "000000001250"}}), {}},
        {"Preiszeichen falsch", g6("A", {{"G6:18", "x"}, {"G6:19", "000000001250"}}), {N(4622)}},
        {"Preis, wo die Position ihn hat",
         [](ExchangeFile& d) {
             // The position's own G5 has a sign and a price, so any price on its G6 gives 4621.
             Position(d, 211, 111102, "Mit Preis");
             Positionsdaten(d, 211, 111102, "m2", "+", 1250);
             return Text(Teilmenge(d, 211, 111102, "A").Field("G6:19", "000000001250"));
         },
         {N(4621)}},
        {"Falsches Preiszeichen, wo die Position den Preis hat",
         [](ExchangeFile& d) {
             // With the price on the position, even a wrong sign on the G6 gives only 4621, not
             // 4622.
             Position(d, 211, 111102, "Mit Preis");
             Positionsdaten(d, 211, 111102, "m2", "-");
             return Text(Teilmenge(d, 211, 111102, "A").Field("G6:18", "x"));
         },
         {N(4621)}},
        {"Alle Codes bekannt",
         g6("A", {{"G6:6", "GEB1"},
                  {"G6:7", "EG"},
                  {"G6:8", "MAT"},
                  {"G6:9", "BET"},
                  {"G6:21", "211"},
                  {"G6:22", "C1"},
                  {"G6:24b", "HZ01"}}),
         {}},
        {"OGL unbekannt", g6("A", {{"G6:6", "GEB9"}}), {N(4631)}},
        {"Standort ohne OGL", g6("A", {{"G6:7", "EG"}}), {N(4632)}},
        {"Standort unbekannt", g6("A", {{"G6:6", "GEB2"}, {"G6:7", "OG"}}), {N(4633)}},
        {"Standort einer unbekannten OGL", g6("A", {{"G6:6", "GEB9"}, {"G6:7", "EG"}}), {N(4631), N(4633)}},
        {"KAG unbekannt", g6("A", {{"G6:21", "311"}}), {N(4641)}},
        {"EKG unbekannt", g6("A", {{"G6:22", "Z9"}}), {N(4651)}},
        {"Gruppe unbekannt", g6("A", {{"G6:8", "ABC"}}), {N(4661)}},
        {"Variante ohne Gruppe", g6("A", {{"G6:9", "BET"}}), {N(4662)}},
        {"Variante unbekannt", g6("A", {{"G6:8", "MAT"}, {"G6:9", "WEI"}}), {N(4663)}},
        {"Einrichtung unbekannt", g6("A", {{"G6:24b", "XX01"}}), {N(4671)}},
        // No joker in a partial quantity: the reader refuses it, the lookup
        // then takes it as a prefix.
        {"Joker im Code", g6("A", {{"G6:6", "GEB*"}}), {N(3001, 18)}},
        {"Laufnummer gueltig", g6("A", {{"G6:20", "0000017"}}), {}},
        {"Laufnummer ungueltig", g6("A", {{"G6:20", "0000018"}}), {N(4681)}},
        {"Laufnummer mit Buchstabe", g6("A", {{"G6:20", "00000A7"}}), {N(4681)}},
        {"Laufnummer doppelt in einer anderen Position",
         [lnr17](ExchangeFile& d) {
             // The first G6 takes the running number; the second, on another position, gets 4682.
             Teilmenge(d, 211, 111101, "A").Field("G6:20", lnr17);
             Position(d, 211, 111102, "Zweite");
             Positionsdaten(d, 211, 111102, "m2");
             return Text(Teilmenge(d, 211, 111102, "A").Field("G6:20", lnr17));
         },
         {N(4682)}},
        {"Laufnummer doppelt in einem anderen Kapitel",
         [lnr17](ExchangeFile& d) {
             // The clash is also found across chapters, so running numbers are compared over the
             // whole file.
             Teilmenge(d, 211, 111101, "A").Field("G6:20", lnr17);
             Kapitel(d, 241, 5, "Beton");
             Position(d, 241, 211101, "Magerbeton");
             Positionsdaten(d, 241, 211101, "m2");
             return Text(Teilmenge(d, 241, 211101, "A").Field("G6:20", lnr17));
         },
         {N(4682)}},
        {"Gleiche Reihenfolge",
         [](ExchangeFile& d) {
             // Both G6 on 111101 have sequence 5, so the second gets 4683.
             Teilmenge(d, 211, 111101, "A").Field("G6:21", "211").Number("G6:24d", 5);
             return Text(Teilmenge(d, 211, 111101, "A").Field("G6:21", "221").Number("G6:24d", 5));
         },
         {N(4683)}},
        {"Gleiche Reihenfolge in einer anderen Position",
         [](ExchangeFile& d) {
             // The same sequence on another position passes.
             Teilmenge(d, 211, 111101, "A").Field("G6:21", "211").Number("G6:24d", 5);
             Position(d, 211, 111102, "Zweite");
             Positionsdaten(d, 211, 111102, "m2");
             return Text(Teilmenge(d, 211, 111102, "A").Field("G6:21", "211").Number("G6:24d", 5));
         },
         {}},
        {"Mehrere Teilmengen, eine ohne Bezug",
         [](ExchangeFile& d) {
             // The finding goes to the first G6, the one without reference, not to the last record
             // added.
             const std::string z = Teilmenge(d, 211, 111101, "A").Text();
             Teilmenge(d, 211, 111101, "A").Field("G6:21", "211");
             return z;
         },
         {N(4603)}},
        {"Mehrere Teilmengen, mit Feld 10",
         [](ExchangeFile& d) {
             const std::string z = Teilmenge(d, 211, 111101, "A").Field("G6:10", "X").Text();
             Teilmenge(d, 211, 111101, "A").Field("G6:21", "211");
             return z;
         },
         {}},
        {"Mehrere Teilmengen, mit Bemerkungsposition",
         [](ExchangeFile& d) {
             const std::string z = Teilmenge(d, 211, 111101, "A").Field("G6:24a", "112000").Text();
             Teilmenge(d, 211, 111101, "A").Field("G6:21", "211");
             return z;
         },
         {}},
        {"Eine Teilmenge ohne Bezug", g6("A", {}), {}},
        {"Alles falsch, in dieser Reihenfolge",
         g6("X",
            {{"G6:6", "GEB9"},
             {"G6:7", "EG"},
             {"G6:8", "ABC"},
             {"G6:9", "XYZ"},
             {"G6:14", "x"},
             {"G6:18", "x"},
             {"G6:20", "0000018"},
             {"G6:21", "311"},
             {"G6:22", "Z9"},
             {"G6:24b", "XX01"}}),
         {N(4611), N(4613), N(4614), N(4622), N(4631), N(4633), N(4641), N(4651), N(4661), N(4663), N(4671),
          N(4681)}},
        {"Felder in der Reihenfolge ihrer Tabelle gelesen",
         g6("", {{"G6:6", "A*"}, {"G6:10", ""}, {"G6:15", "00000000000X1"}, {"G6:19", "X"}, {"G6:21", "2*"},
                 {"G6:24a", "X"}, {"G6:24b", "E*"}, {"G6:24d", "X"}}),
         {N(3001, 18), N(3002, 44), N(3001, 46), N(3001, 63), N(3001, 82), N(3001, 123), N(3001, 129),
          N(3001, 136), N(4615), N(4631), N(4671)}},
    });
}

// Compares the codes of a G6 with the cost accounts of format version 0.
TEST_F(GRecords, TeilmengeUndKostenkonten) {
    // Format version 0 with one exact cost account only.
    auto mitKonto = [](bool konto) {
        // Removes every B9 of the base file, so at most the one account added below exists.
        ExchangeFile d = GRecords::Basis(0, 1);
        std::vector<Record> ohneB9;
        for (const Record& r : d.records)
            if (!(r.Letter() == 'B' && r.Subtype() == '9')) ohneB9.push_back(r);
        d.records = ohneB9;
        // One account whose codes match exactly those that voll writes.
        if (konto)
            d.Add('B', '9').Field("B9:6", "GEB1").Field("B9:7", "EG").Field("B9:21", "211").Field("B9:22", "C1")
                .Field("B9:8", "MAT").Field("B9:9", "BET");
        return d;
    };
    auto voll = [](Record& r) {
        // voll writes the same six codes as the account.
        r.Field("G6:6", "GEB1").Field("G6:7", "EG").Field("G6:21", "211").Field("G6:22", "C1").Field("G6:8", "MAT")
            .Field("G6:9", "BET");
    };
    {
        ExchangeFile d = mitKonto(true);
        // A G6 that matches the account exactly draws no finding.
        voll(Teilmenge(d, 211, 111101, "A"));
        EXPECT_EQ(Pruefe(d), std::vector<Befund>());
    }
    {
        ExchangeFile d = mitKonto(true);
        Record& r = Teilmenge(d, 211, 111101, "A");
        voll(r);
        // Changing the location alone makes the G6 miss the account, which gives 4691.
        r.Field("G6:7", "OG");
        const std::string z = r.Text();
        EXPECT_EQ(Pruefe(d), std::vector<Befund>{B(4691, d.LineOf([&](const std::string& s) { return s == z; }))});
    }
    {
        // A partial quantity without codes is not covered by an account with codes.
        ExchangeFile d = mitKonto(true);
        const std::string z = Teilmenge(d, 211, 111101, "A").Text();
        EXPECT_EQ(Pruefe(d), std::vector<Befund>{B(4691, d.LineOf([&](const std::string& s) { return s == z; }))});
    }
    {
        // Without any cost account nothing is compared.
        ExchangeFile d = mitKonto(false);
        // With no account at all, even GEB2 draws no 4691.
        Teilmenge(d, 211, 111101, "A").Field("G6:6", "GEB2");
        EXPECT_EQ(Pruefe(d), std::vector<Befund>());
    }
    {
        // Format version 11 keeps no cost accounts.
        ExchangeFile d = GRecords::Basis(11, 1);
        // Under version 11 the same G6 draws nothing, even with the B9 records of the base file.
        Teilmenge(d, 211, 111101, "A").Field("G6:6", "GEB2");
        EXPECT_EQ(Pruefe(d), std::vector<Befund>());
    }
}

// Checks that a refused chapter or position is not added, so the records that refer to it later
// all fail to find it.
TEST_F(GRecords, AbgelehnteRecordsFehlenSpaeter) {
    // A refused G1 and G2 make every later record of them report its chapter
    // or position missing.
    ExchangeFile d = Basis(11, 1);
    // Chapter 850 gives 4101 under version 11, so its position below gives 4201.
    Kapitel(d, 850, 12, "Alt");
    Position(d, 850, 111101, "P");
    // Position 11111 gives 4214, and the G3, G4, G5 and G6 after it give 4302, 4402, 4502 and
    // 4602.
    Position(d, 211, 11111, "Abschnitt 000");
    Variablenzeile(d, 211, 11111, 0, 1, "T");
    sia451::Gliederungszuordnung(d, 211, 11111, 1);
    Positionsdaten(d, 211, 11111, "m2");
    Teilmenge(d, 211, 11111, "A");
    // In sorted order: chapter 211 before 850.
    const std::vector<int32_t> erwartet = {4214, 4302, 4402, 4502, 4602, 4101, 4201};
    EXPECT_EQ(orvalis_test::Nummern(Pruefe(d)), erwartet);
}

// ---- Single records -----------------------------------------------------------------------

// The record tests on one record each, with the chapter list as the records
// before left it. For the findings that two records with the same sort key
// would give: the technical test refuses such a file (2021) before.
class EinRecord : public Inhalt {
protected:
    // Version 11 decides how the chapter test judges chapter numbers.
    void SetUp() override {
        Inhalt::SetUp();
        lauf.Formatversion = 11;
    }
    std::vector<int32_t> Teste(const Record& r, void (*test)(Laufzustand&)) {
        lauf.Fehlereintraege.clear();
        lauf.AktuellerRecord = orvalis_test::AlsRecord(r);
        lauf.AktuelleZeile = 7;
        test(lauf);
        return orvalis_test::Nummern(Befunde());
    }
    static Record G1(int32_t c, int32_t jahr) {
        return Record('G', '1').Number("G1:2a", c).Number("G1:2c", jahr).Field("G1:23", "Titel");
    }
    static Record G2(int32_t c, int32_t p) { return Record('G', '2').Number("G2:2a", c).Number("G2:3", p); }
    static Record G3(int32_t v, int32_t r, int32_t t, const char* text = "Text") {
        Record g('G', '3');
        g.Number("G3:2a", 211).Number("G3:3", 111101).Number("G3:4", v).Number("G3:5", r).Field("G3:23", text);
        // G3:24d is written only for a nonzero t, so t = 0 leaves the insertion column blank.
        if (t) g.Number("G3:24d", t);
        return g;
    }
    using Leer = std::vector<int32_t>;
};

// Checks that a repeated chapter number is refused and that each two-digit year is mapped to a
// full year.
TEST_F(EinRecord, KapitelDoppeltUndJahr) {
    EXPECT_EQ(Teste(G1(211, 89), TesteKapitel), Leer{});
    // The second 211 gives 4103 and is not added, so the list keeps three chapters.
    EXPECT_EQ(Teste(G1(211, 12), TesteKapitel), Leer{4103});
    EXPECT_EQ(Teste(G1(212, 88), TesteKapitel), Leer{});
    EXPECT_EQ(Teste(G1(213, 0), TesteKapitel), Leer{});
    ASSERT_EQ(lauf.Kapitelliste.size(), 3u);
    // 89 maps to 1989, 88 to 2088 and 0 to 2000.
    EXPECT_EQ(lauf.Kapitelliste[0].Jahr, 1989);
    EXPECT_EQ(lauf.Kapitelliste[1].Jahr, 2088);
    EXPECT_EQ(lauf.Kapitelliste[2].Jahr, 2000);
    // SucheKapitel answers the index in the list, here 1 for 212.
    EXPECT_EQ(SucheKapitel(lauf, 212), 1);
    // The finding carries the line set by the driver and no column.
    Teste(G1(211, 12), TesteKapitel);
    // Teste cleared the earlier findings, so this 4103 is the only one.
    ASSERT_EQ(lauf.Fehleranzahl(), 1);
    EXPECT_EQ(lauf.Fehlereintraege[0].Zeile, 7);
    EXPECT_EQ(lauf.Fehlereintraege[0].Spalte, 0);
}

// Checks that a repeated position is refused and that the first one is kept.
TEST_F(EinRecord, PositionDoppelt) {
    Teste(G1(211, 12), TesteKapitel);
    EXPECT_EQ(Teste(G2(211, 111101).Field("G2:23", "Erste"), TestePosition), Leer{});
    // The second 111101 gives 4221; the first title stays.
    EXPECT_EQ(Teste(G2(211, 111101).Field("G2:23", "Zweite"), TestePosition), Leer{4221});
    ASSERT_EQ(lauf.Kapitelliste[0].Positionen.size(), 1u);
    EXPECT_EQ(lauf.Kapitelliste[0].Positionen[0].Titel, u"Erste");
}

// Checks what a variable keeps from its rows and what a repeated or refused row changes.
TEST_F(EinRecord, VariablenzeileDoppeltUndEinfuegespalte) {
    Teste(G1(211, 12), TesteKapitel);
    Teste(G2(211, 111101), TestePosition);
    EXPECT_EQ(Teste(G3(1, 1, 5, "Eins"), TesteVariablenzeile), Leer{});
    EXPECT_EQ(Teste(G3(1, 2, 0, "Zwei"), TesteVariablenzeile), Leer{});
    EXPECT_EQ(Teste(G3(1, 3, 7, "Drei"), TesteVariablenzeile), Leer{});
    // The same line again: refused, nothing changes.
    EXPECT_EQ(Teste(G3(1, 2, 9, "Nochmals"), TesteVariablenzeile), Leer{4303});
    const VariableEintrag& v = lauf.Kapitelliste[0].Positionen[0].Variablen.at(0);
    EXPECT_EQ(v.Textzeilen, (std::vector<std::u16string>{u"Eins", u"Zwei", u"Drei"}));
    EXPECT_EQ(v.Zeilennummern, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(v.Einfuegespalte, 7);
    EXPECT_EQ(v.Einfuegezeile, 3);
    // A refused line still adds its variable.
    EXPECT_EQ(Teste(G3(2, 2, 0), TesteVariablenzeile), Leer{4304});
    EXPECT_EQ(lauf.Kapitelliste[0].Positionen[0].Variablen.size(), 2u);
    // A variable number with a trailing blank gives 3001, like the number field "12  " in the
    // reader tests.
    EXPECT_EQ(Teste(G3(3, 1, 0).Blank("G3:4").Field("G3:4", "1 "), TesteVariablenzeile), Leer{3001});
}

// Checks that partial quantities added by hand are found by the duplicate checks just like those
// the test added.
TEST_F(EinRecord, TeilmengenIndexFolgtDerListe) {
    // The duplicate checks of running numbers and sequences find a partial
    // quantity added to the chapter list by hand as one the test added.
    Teste(G1(211, 12), TesteKapitel);
    Teste(G2(211, 111101), TestePosition);
    // Set by hand, since no G5 record is tested here.
    lauf.Kapitelliste[0].Positionen[0].HatPositionsdaten = true;
    TeilmengeEintrag t;
    t.Laufnummer = u"0000017";
    t.Reihenfolge = 4;
    // Running number and sequence match those of the G6 below, so both clash.
    lauf.Kapitelliste.TeilmengeHinzufuegen(0, 0, t);
    Record g6('G', '6');
    g6.Number("G6:2a", 211).Number("G6:3", 111101).Field("G6:13", "A").Field("G6:20", "0000017").Number("G6:24d", 4);
    // The G6 gives 4682 and 4683. The next call gives them again, this time against the G6 that
    // this call added.
    EXPECT_EQ(Teste(g6, [](Laufzustand& l) { TesteTeilmenge(l, false); }), (Leer{4682, 4683}));
    EXPECT_EQ(Teste(g6, [](Laufzustand& l) { TesteTeilmenge(l, false); }), (Leer{4682, 4683}));
    // Both refused G6 were still added, giving three partial quantities with the one added by
    // hand.
    EXPECT_EQ(lauf.Kapitelliste[0].Positionen[0].Teilmengen().size(), 3u);
    // A new run with an empty chapter list forgets them.
    lauf.Zuruecksetzen();
    lauf.Formatversion = 11;
    Teste(G1(211, 12), TesteKapitel);
    Teste(G2(211, 111101), TestePosition);
    lauf.Kapitelliste[0].Positionen[0].HatPositionsdaten = true;
    // The same G6 now draws no finding, since the earlier partial quantities are gone.
    EXPECT_EQ(Teste(g6, [](Laufzustand& l) { TesteTeilmenge(l, false); }), Leer{});
}

// Only 501 to 509 count as chapters with installations; 500 and 510 do not.
TEST_F(EinRecord, KapitelMitEinrichtung) {
    EXPECT_FALSE(KapitelMitEinrichtung(500));
    EXPECT_TRUE(KapitelMitEinrichtung(501));
    EXPECT_TRUE(KapitelMitEinrichtung(509));
    EXPECT_FALSE(KapitelMitEinrichtung(510));
}

}  // namespace
