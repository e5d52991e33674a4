// A realistic exchange file through the whole check: no content finding, and
// single-field changes that each give exactly their one finding; the error
// files compared byte for byte with golden files.
#include <filesystem>
#include <functional>

#include "platform/progenv.h"
#include "orvalis_test.h"

using namespace content_test;
using namespace orvalis;
namespace fs = std::filesystem;

namespace {

// The record that the predicate picks among those between A and Z.
Record& Finde(Austauschdatei& d, const std::function<bool(const Record&)>& passt) {
    // Returns the first matching record by reference, so a mutation edits the fixture in place. If
    // the fixture lacks the record, it throws and the test fails rather than editing some other
    // record.
    for (Record& r : d.records)
        if (passt(r)) return r;
    throw std::runtime_error("no such record in the fixture");
}

// Compares letter and subtype, then the text starting at the 1-based column. The length check
// keeps compare inside the record. Example: column 82 with "221" needs at least 81+3 = 84
// characters.
bool Hat(const Record& r, char buchstabe, char subtyp, int32_t spalte, const std::string& text) {
    const std::string& t = r.Text();
    return r.Buchstabe() == buchstabe && r.Subtyp() == subtyp && t.size() >= spalte - 1 + text.size() &&
           t.compare(static_cast<size_t>(spalte) - 1, text.size(), text) == 0;
}

// One change of one field, and the finding it gives.
struct Mutation {
    const char* name;
    std::function<void(Austauschdatei&)> aendere;
    // The expected finding number, and its column, with 0 where the finding has none.
    int32_t nummer;
    int32_t spalte;
    // The line of the finding in the changed file.
    std::function<int32_t(const Austauschdatei&)> zeile;
};

int32_t KopfZeile(const Austauschdatei&) { return 0; }
int32_t SchlussZeile(const Austauschdatei& d) { return static_cast<int32_t>(d.records.size()) + 1; }
// text is captured by copy because the returned function outlives this call. For mutations that
// rewrite the searched field, the text is the new value, as "FAXGRA" after B6:8 becomes "FAX".
std::function<int32_t(const Austauschdatei&)> ZeileVon(char b, char s, int32_t spalte, std::string text) {
    return [=](const Austauschdatei& d) { return Zeile(d, b, s, spalte, text); };
}

std::vector<Mutation> Mutationen() {
    return {
        {"Dokumentcode", [](Austauschdatei& d) { d.kopf.Feld("A:13", "X"); }, 3101, 0, KopfZeile},
        {"Dokumentstatus", [](Austauschdatei& d) { d.kopf.Feld("A:14", "F"); }, 3102, 0, KopfZeile},
        {"Herstellerfehlt", [](Austauschdatei& d) { d.kopf.Leeren("A:24f"); }, 3002, 168, KopfZeile},
        {"lauf.Projektname", [](Austauschdatei& d) { d.schluss.Feld("Z:23", "Turnhalle Riedmatt"); }, 3105, 0,
         SchlussZeile},
        {"NormbeiOGL",
         [](Austauschdatei& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '0', 2, "002"); }).Feld("B0:2c", "05");
         },
         3202, 0, ZeileVon('B', '0', 2, "002")},
        {"KostenartStruktur",
         [](Austauschdatei& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '1', 82, "221"); }).Zahl("B1:2a", 2);
         },
         3221, 0, ZeileVon('B', '1', 82, "221")},
        {"GleicheReihenfolge",
         [](Austauschdatei& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '2', 18, "GEB2  "); }).Zahl("B2:20", 1);
         },
         3219, 0, ZeileVon('B', '2', 18, "GEB2        ")},
        {"Primaervariante",
         [](Austauschdatei& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '5', 30, "MAT"); }).Feld("B5:24c-d", "STA");
         },
         3291, 0, ZeileVon('B', '5', 30, "MAT")},
        {"VarianteOhneGruppe",
         [](Austauschdatei& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '6', 30, "FARGRA"); }).Feld("B6:8", "FAX");
         },
         3252, 0, ZeileVon('B', '6', 30, "FAXGRA")},
        {"KostenkontoKostenart",
         [](Austauschdatei& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '9', 82, "211"); }).Feld("B9:21", "311");
         },
         3275, 0, ZeileVon('B', '9', 82, "311")},
        {"KostenkontoMengenzeichen",
         [](Austauschdatei& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '9', 18, "GEB1  EG"); }).Feld("B9:14", "x");
         },
         3281, 0, ZeileVon('B', '9', 18, "GEB1  EG")},
        {"KostenkontoJokerInDerMitte",
         [](Austauschdatei& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '9', 82, "2*"); }).Feld("B9:22", "C*1");
         },
         3001, 87, ZeileVon('B', '9', 82, "2*")},
    };
}

// Every mutation starts from a fresh realistic file and must yield exactly one finding, with the
// expected number, line and column and zeros in the last two fields.
TEST_F(Inhalt, JedeMutationGibtGenauIhrenBefund) {
    for (const Mutation& m : Mutationen()) {
        Austauschdatei d = sia451::RealistischeDatei(0);
        m.aendere(d);
        const std::vector<Befund> erwartet = {Befund{m.nummer, m.zeile(d), m.spalte, 0, 0}};
        EXPECT_EQ(Pruefe(d), erwartet) << m.name;
    }
}

// ---- Golden error files ----------------------------------------------------------------

TEST_F(Fehlerdatei, RealistischeDatei) {
    // No finding, and the header values right-trimmed.
    VergleicheGolden("realistisch", sia451::RealistischeDatei(0));
}

// All mutations go into one file at once, and the combined error file is compared with its golden
// file.
TEST_F(Fehlerdatei, AlleMutationenZusammen) {
    Austauschdatei d = sia451::RealistischeDatei(0);
    for (const Mutation& m : Mutationen()) m.aendere(d);
    VergleicheGolden("mutationen", d);
}

TEST_F(Fehlerdatei, KopfUndSchluss) {
    // Several findings on the same line: readers' findings with their field,
    // the record's own without.
    Austauschdatei d(11, 2);
    d.kopf.Feld("A:21-22", "").Feld("A:13", "A").Feld("A:24a-d", "k1234567").Feld("A:14", "").Feld("A:2", "x");
    d.schluss.Feld("Z:23", "").Feld("Z:2", "");
    VergleicheGolden("kopf_schluss", d);
}

TEST_F(Fehlerdatei, BRecords) {
    // New B records appended to the realistic file, each with values chosen to give findings in
    // the golden B-record error file.
    Austauschdatei d = sia451::RealistischeDatei(0);
    d.Neu('B', '1').Zahl("B1:2a", 2).Feld("B1:21", "9");
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB3").Zahl("B2:20", 1);
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB9").Feld("B2:7", "UG");
    d.Neu('B', '6').Zahl("B6:2a", 5).Feld("B6:8", "XYZ").Feld("B6:9", "A");
    d.Neu('B', '9')
        .Feld("B9:6", "X1")
        .Feld("B9:7", "P")
        .Feld("B9:21", "9")
        .Feld("B9:22", "9")
        .Feld("B9:8", "Q")
        .Feld("B9:9", "R")
        .Feld("B9:15", "1")
        .Feld("B9:19", "1");
    VergleicheGolden("b_records", d);
}

}  // namespace
