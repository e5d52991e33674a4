// TestInhalt_C.cpp: the content test of the condition records, the conditions
// total (C0), the conditions (C1) and their assignments (C5), through the
// whole check of small files.
#include <functional>

#include "checker/inhalt/TestInhalt_C.h"
#include "checker/orvalis_test.h"

using namespace content_test;
using namespace orvalis;

namespace {

// N builds an expected finding from a number and a column only. The line, chapter and position
// stay 0; Pruefe_ fills in the line later. A column of 0 is what a finding about the whole record
// carries.
Befund N(int32_t nummer, int32_t spalte = 0) { return Befund{nummer, 0, spalte, 0, 0}; }

using Felder = std::vector<std::pair<const char*, const char*>>;

// The pairs are applied in order after the defaults of C1 or C5, so a pair that names a field
// already filled replaces it. The case "Art 6" uses this to replace the kind "1" that C1 sets.
Record Mit(Record r, const Felder& felder) {
    for (const auto& f : felder) r.Field(f.first, f.second);
    return r;
}

// A condition: id, kind, level, calculation kind "P", and further fields.
Record C1(const char* id, const char* stufe, Felder felder = {}) {
    // The id, kind "1", level and calculation kind "P" make a condition that draws no finding on
    // its own, as the case "Bezugsstufe leer" shows.
    Record r('C', '1');
    r.Field("C1:2a", id).Field("C1:2b", "1").Field("C1:2c", stufe).Field("C1:13", "P");
    return Mit(r, felder);
}
// Each C5 built here for one condition has the same C5:24d value of 1. Two of them for one
// condition therefore give 5371 in "Gleiche Reihenfolge".
Record C5(const char* id, Felder felder = {}) {
    Record r('C', '5');
    r.Field("C5:2a", id).Number("C5:24d", 1);
    return Mit(r, felder);
}

// Uses Pruefe and lauf from the Inhalt fixture, so the run state of the last check can be
// inspected after each call.
class CRecords : public Inhalt {
protected:
    // All structures declared with their codes, chapters 211 and 241, the
    // conditions total and the condition 001 at level 01.
    static ExchangeFile Basis(bool mitC0 = true) {
        // Declares the structures whose codes the C5 cases match against. The chapters added below
        // give the chapter codes that "2*" matches and "3*" misses.
        ExchangeFile d = sia451::RealisticFile(11);
        sia451::Kapitel(d, 211, 12, "Aushub");
        sia451::Kapitel(d, 241, 5, "Beton");
        // C0:2a is written here as a number and in the C0 cases below as the text "000". Passing
        // mitC0 as false lets those cases supply the only C0 record themselves.
        if (mitC0) d.Add('C', '0').Number("C0:2a", 0);
        // Condition 001 at level 01 is the record the duplicate-id, duplicate-level and
        // reference-level cases collide with.
        d.Add(C1("001", "01"));
        return d;
    }

    // Describes one case: its name, the records appended after the base file, and the expected
    // findings with number and column.
    struct Fall {
        const char* name;
        std::vector<Record> records;  // the last one carries the findings
        std::vector<Befund> befunde;
    };
    // Each case starts from a fresh base file, so no case sees the records of another. The
    // expected findings get their line from the last appended record.
    void Pruefe_(const std::vector<Fall>& faelle, bool mitC0 = true) {
        for (const Fall& f : faelle) {
            ExchangeFile d = Basis(mitC0);
            for (const Record& r : f.records) d.Add(r);
            // back() requires every case to have at least one record. The target is found by
            // comparing the whole text of each record.
            const std::string ziel = f.records.back().Text();
            const int32_t z = d.LineOf([&](const std::string& r) { return r == ziel; });
            std::vector<Befund> erwartet = f.befunde;
            // Every expected finding of a case lies on the same line, that of its last record.
            for (Befund& e : erwartet) e.zeile = z;
            // The comparison covers order as well as content, so the cases also fix the order in
            // which findings are reported.
            EXPECT_EQ(Pruefe(d), erwartet) << f.name;
        }
    }
};

// Checks the C0 record alone, without the C0 of the base file.
TEST_F(CRecords, KonditionenTotal) {
    // Without the C0 record of the base file.
    auto c0 = [](Felder felder) { return Mit(Record('C', '0').Field("C0:2a", "000"), felder); };
    // One record can give several findings. A wrong sign without an amount gives both 5102 and
    // 5103. A letter inside the amount gives 3001 at the field's start column 46, plus the same
    // 5104 that a readable amount without a sign gives. A blank id gives 3002 at column 2.
    Pruefe_(
        {
            {"Ohne Betrag", {c0({})}, {}},
            {"Betrag mit Vorzeichen", {c0({{"C0:14", "+"}, {"C0:15-16", "0000012345000"}})}, {}},
            {"Kondition nicht 000", {Record('C', '0').Field("C0:2a", "001")}, {N(5101)}},
            {"Kondition leer", {Record('C', '0')}, {N(3002, 2)}},
            {"Vorzeichen falsch", {c0({{"C0:14", "x"}, {"C0:15-16", "0000012345000"}})}, {N(5102)}},
            {"Vorzeichen ohne Betrag", {c0({{"C0:14", "-"}})}, {N(5103)}},
            {"Falsches Vorzeichen ohne Betrag", {c0({{"C0:14", "x"}})}, {N(5102), N(5103)}},
            {"Betrag ohne Vorzeichen", {c0({{"C0:15-16", "0000012345000"}})}, {N(5104)}},
            // Only the first 13 of the 15 columns are read.
            {"Buchstaben in Spalte 59 und 60", {c0({{"C0:14", "+"}, {"C0:15-16", "0000012345000XY"}})}, {}},
            {"Betrag mit Buchstabe", {c0({{"C0:15-16", "00000123X5000"}})}, {N(3001, 46), N(5104)}},
        },
        false);
}

// Each case adds one C1 beside condition 001 at level 01 and expects findings only on that C1.
TEST_F(CRecords, Kondition) {
    // A reference level (C1:5) equal to or after the level gives 5213; a blank one is accepted at
    // level 02, yet level 00 still gives 5213. Kind "3" needs C1:10 (5224 without it), and kind
    // "2" refuses it (5225). The combined case shows that reader findings come first, then content
    // findings in ascending number. The last case shows that reader findings follow the order in
    // which fields are read, not their columns: column 5 comes after 6 and 16, and 76 before 63.
    // Its unreadable id also draws the 5202 of the case with id 000.
    Pruefe_({
        {"Zweite Kondition", {C1("002", "02", {{"C1:5", "01"}})}, {}},
        {"Kondition 000", {C1("000", "02")}, {N(5202)}},
        // A blank id sorts before the conditions total.
        {"Kondition leer", {C1("", "02")}, {N(3002, 2), N(5201), N(5202)}},
        {"Gleiche Kondition", {C1("001", "02", {{"C1:5", "01"}})}, {N(5203)}},
        {"Gleiche Kondition und Stufe", {C1("001", "01", {{"C1:5", "01"}})}, {N(5203), N(5212), N(5213)}},
        {"Gleiche Stufe", {C1("002", "01")}, {N(5212)}},
        {"Stufe 00", {C1("002", "00")}, {N(5211), N(5213)}},
        {"Bezugsstufe gleich der Stufe", {C1("002", "02", {{"C1:5", "02"}})}, {N(5213)}},
        {"Bezugsstufe danach", {C1("002", "02", {{"C1:5", "03"}})}, {N(5213)}},
        {"Bezugsstufe leer", {C1("002", "02")}, {}},
        {"Art 6", {C1("002", "02", {{"C1:2b", "6"}})}, {N(5221)}},
        {"Art leer", {C1("002", "02", {{"C1:2b", ""}})}, {N(3002, 5), N(5221)}},
        {"Rechenart leer", {C1("002", "02", {{"C1:13", ""}})}, {N(3002, 44), N(5222)}},
        {"Beruecksichtigung falsch", {C1("002", "02", {{"C1:17", "x"}})}, {N(5223)}},
        {"Beruecksichtigung +", {C1("002", "02", {{"C1:17", "+"}})}, {}},
        {"Skonto ohne Zahlungsfrist", {C1("002", "02", {{"C1:2b", "3"}})}, {N(5224)}},
        {"Skonto mit Zahlungsfrist", {C1("002", "02", {{"C1:2b", "3"}, {"C1:10", "000030"}})}, {}},
        {"Zahlungsfrist ohne Skonto", {C1("002", "02", {{"C1:2b", "2"}, {"C1:10", "000030"}})}, {N(5225)}},
        {"Zahlungsfrist mit Buchstabe", {C1("002", "02", {{"C1:2b", "3"}, {"C1:10", "00003X"}})}, {N(3001, 36)}},
        {"Basis mit Vorzeichen", {C1("002", "02", {{"C1:14", "+"}, {"C1:15-16", "000000012345678"}})}, {}},
        {"Basisvorzeichen falsch", {C1("002", "02", {{"C1:14", "x"}, {"C1:15-16", "000000012345678"}})},
         {N(5231)}},
        {"Basisvorzeichen ohne Basis", {C1("002", "02", {{"C1:14", "x"}})}, {N(5231), N(5232)}},
        {"Basis ohne Vorzeichen", {C1("002", "02", {{"C1:15-16", "000000012345678"}})}, {N(5233)}},
        {"Prozent mit Vorzeichen", {C1("002", "02", {{"C1:20a", "-"}, {"C1:20b", "000500"}})}, {}},
        {"Prozentvorzeichen ohne Prozent", {C1("002", "02", {{"C1:20a", "-"}})}, {N(5242)}},
        {"Prozentvorzeichen falsch", {C1("002", "02", {{"C1:20a", "*"}, {"C1:20b", "000500"}})}, {N(5241)}},
        {"Prozent ohne Vorzeichen", {C1("002", "02", {{"C1:20b", "000500"}})}, {N(5243)}},
        {"Betrag mit Vorzeichen", {C1("002", "02", {{"C1:18", "-"}, {"C1:19", "000000010000"}})}, {}},
        {"Betragsvorzeichen falsch", {C1("002", "02", {{"C1:18", "x"}})}, {N(5251), N(5252)}},
        {"Betrag ohne Vorzeichen", {C1("002", "02", {{"C1:19", "000000010000"}})}, {N(5253)}},
        {"Alles falsch, in dieser Reihenfolge",
         {C1("001", "01",
             {{"C1:5", "05"},
              {"C1:2b", "9"},
              {"C1:13", ""},
              {"C1:17", "x"},
              {"C1:10", "000030"},
              {"C1:14", "x"},
              {"C1:20a", "x"},
              {"C1:18", "x"}})},
         {N(3002, 44), N(5203), N(5212), N(5213), N(5221), N(5222), N(5223), N(5225), N(5231), N(5232), N(5241),
          N(5242), N(5251), N(5252)}},
        {"Felder in der Reihenfolge ihrer Tabelle gelesen",
         {Mit(Record('C', '1'), {{"C1:2a", "00X"},
                                 {"C1:2b", "X"},
                                 {"C1:2c", "0X"},
                                 {"C1:5", "X"},
                                 {"C1:10", "X"},
                                 {"C1:15-16", "X"},
                                 {"C1:20b", "X"},
                                 {"C1:19", "X"}})},
         {N(3001, 2), N(3001, 6), N(3001, 16), N(3001, 5), N(3002, 44), N(3001, 36), N(3001, 46), N(3001, 76),
          N(3001, 63), N(5202), N(5211), N(5213), N(5221), N(5222), N(5225), N(5233), N(5243), N(5253)}},
    });
}

// Checks a file whose conditions exist but whose conditions total is missing.
TEST_F(CRecords, OhneKonditionenTotal) {
    // Each condition gives 5201; its assignments are still attached to it.
    ExchangeFile d = Basis(false);
    d.Add(C1("002", "02"));
    d.Add(C5("002"));
    // There is one 5201 for each of the two C1 records, 001 and 002, and none for the C5.
    const std::vector<int32_t> erwartet = {5201, 5201};
    EXPECT_EQ(orvalis_test::Nummern(Pruefe(d)), erwartet);
    // Both conditions are kept despite 5201. Index 1 is the one read from "002", stored as the
    // integer 2.
    ASSERT_EQ(lauf.Konditionsliste.size(), 2u);
    EXPECT_EQ(lauf.Konditionsliste[1].Kondition, 2);
    EXPECT_EQ(lauf.Konditionsliste[1].Zuordnungen.size(), 1u);
    EXPECT_FALSE(lauf.KonditionenTotalVorhanden);
}

// Each case adds assignments to condition 001 of the base. Known codes come from the structures
// that RealisticFile declares.
TEST_F(CRecords, Konditionszuordnung) {
    // Wraps one C5 for condition 001 so that a case only lists its fields.
    auto c5 = [](Felder felder) { return std::vector<Record>{C5("001", felder)}; };
    // An assignment to a missing condition gives only 5301, and its unknown codes are not checked
    // further. A joker is accepted only at the end of a code; one inside it, as in "G*1", gives
    // 3001 at the field's column 18. For a chapter, a leading blank gives 5361 rather than 3001. A
    // repeated C5:24d gives 5371 only within one condition. The last case lists the reader's 3001
    // findings in reading order, ending with the unreadable C5:24d at column 136.
    Pruefe_({
        {"Alle Codes bekannt",
         c5({{"C5:6", "GEB1"},
             {"C5:7", "EG"},
             {"C5:21", "211"},
             {"C5:22", "C1"},
             {"C5:24b", "HZ01"},
             {"C5:8", "MAT"},
             {"C5:9", "BET"},
             {"C5:3a", "211"}}),
         {}},
        {"Codes mit Joker", c5({{"C5:6", "*"}, {"C5:21", "2*"}, {"C5:22", "E*"}, {"C5:8", "F*"}, {"C5:3a", "2*"}}),
         {}},
        {"Kondition fehlt", {C5("002", {{"C5:6", "GEB9"}, {"C5:3a", "999"}})}, {N(5301)}},
        {"OGL unbekannt", c5({{"C5:6", "GEB9"}}), {N(5311)}},
        {"Standort ohne OGL", c5({{"C5:7", "EG"}}), {N(5312)}},
        {"Standort mit Joker-OGL", c5({{"C5:6", "GEB*"}, {"C5:7", "EG"}}), {N(5313)}},
        {"Standort unbekannt", c5({{"C5:6", "GEB2"}, {"C5:7", "OG"}}), {N(5314)}},
        {"KAG unbekannt", c5({{"C5:21", "311"}}), {N(5321)}},
        {"EKG unbekannt", c5({{"C5:22", "Z9"}}), {N(5331)}},
        {"Gruppe unbekannt", c5({{"C5:8", "ABC"}}), {N(5341)}},
        {"Variante ohne Gruppe", c5({{"C5:9", "BET"}}), {N(5342)}},
        {"Variante mit Joker-Gruppe", c5({{"C5:8", "M*"}, {"C5:9", "BET"}}), {N(5343)}},
        {"Variante unbekannt", c5({{"C5:8", "MAT"}, {"C5:9", "WEI"}}), {N(5344)}},
        {"Einrichtung unbekannt", c5({{"C5:24b", "XX01"}}), {N(5351)}},
        {"Kapitel 2*", c5({{"C5:3a", "2*"}}), {}},
        {"Kapitel 3*", c5({{"C5:3a", "3*"}}), {N(5361)}},
        {"Kapitel 999", c5({{"C5:3a", "999"}}), {N(5361)}},
        {"Kapitel *", c5({{"C5:3a", "*"}}), {}},
        {"Kapitel mit fuehrendem Blank", c5({{"C5:3a", " 21"}}), {N(5361)}},
        {"Joker in der Mitte", c5({{"C5:6", "G*1"}}), {N(3001, 18)}},
        {"Gleiche Reihenfolge",
         {C5("001", {{"C5:21", "211"}}), C5("001", {{"C5:21", "221"}})},
         {N(5371)}},
        {"Gleiche Reihenfolge einer anderen Kondition",
         {C1("002", "02"), C5("001", {{"C5:21", "211"}}), C5("002", {{"C5:21", "221"}})},
         {}},
        {"Alles falsch, in dieser Reihenfolge",
         c5({{"C5:6", "GEB9"},
             {"C5:7", "EG"},
             {"C5:21", "311"},
             {"C5:22", "Z9"},
             {"C5:24b", "XX"},
             {"C5:8", "ABC"},
             {"C5:9", "X"},
             {"C5:3a", "999"}}),
         {N(5311), N(5314), N(5321), N(5331), N(5341), N(5344), N(5351), N(5361)}},
        {"Felder in der Reihenfolge ihrer Tabelle gelesen",
         c5({{"C5:6", "A*B"},
             {"C5:7", "**"},
             {"C5:21", "*1"},
             {"C5:22", "E**"},
             {"C5:24b", "H*Z"},
             {"C5:8", "**"},
             {"C5:9", "*X"},
             {"C5:24d", "X"}}),
         {N(3001, 18), N(3001, 24), N(3001, 82), N(3001, 87), N(3001, 129), N(3001, 30), N(3001, 33),
          N(3001, 136), N(5311), N(5313), N(5343)}},
    });
}

// Uses a file with no structure declarations at all, only the conditions total, one condition and
// one assignment.
TEST_F(CRecords, OhneDeklarationPasstKeinCode) {
    // "*" matches nothing of a structure that no B0 record declared.
    ExchangeFile d;
    d.Add('C', '0').Number("C0:2a", 0);
    d.Add(C1("001", "01"));
    d.Add(C5("001", {{"C5:6", "*"}, {"C5:21", "*"}, {"C5:22", "*"}, {"C5:24b", "*"}, {"C5:8", "*"}}));
    // Looks up the line of the C5 record for condition 001 to give the expected findings their
    // line.
    const int32_t z = LineOfRecord(d, 'C', '5', 2, "001");
    // Gives one finding per code field, in the order the fields are checked, even though each
    // holds only "*".
    EXPECT_EQ(Pruefe(d), (std::vector<Befund>{B(5311, z), B(5321, z), B(5331, z), B(5341, z), B(5351, z)}));
}

// Checks that an assignment goes to the first condition whose id matches, even when a second
// condition repeats that id.
TEST_F(CRecords, ZuordnungZurErstenKonditionDerNummer) {
    ExchangeFile d = Basis();
    // This second condition 001 repeats the id, which gives 5203 in the Kondition test; only the
    // list state is checked here.
    d.Add(C1("001", "02", {{"C1:5", "01"}}));
    d.Add(C5("001", {{"C5:21", "211"}}));
    Pruefe(d);
    ASSERT_EQ(lauf.Konditionsliste.size(), 2u);
    // The assignment lands on index 0, the condition from the base file.
    EXPECT_EQ(lauf.Konditionsliste[0].Zuordnungen.size(), 1u);
    EXPECT_TRUE(lauf.Konditionsliste[1].Zuordnungen.empty());
    EXPECT_TRUE(lauf.KonditionenTotalVorhanden);
    // A new content test starts from an empty list.
    Pruefe(Basis());
    // A second run does not keep the two conditions of the first; it holds only the one condition
    // of the base file.
    EXPECT_EQ(lauf.Konditionsliste.size(), 1u);
}

}  // namespace
