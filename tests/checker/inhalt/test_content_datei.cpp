// A realistic exchange file through the whole check: no content finding, and
// single-field changes that each give exactly their one finding; the error
// files compared byte for byte with golden files.
#include <filesystem>
#include <functional>

#include "platform/progenv.h"
#include "checker/orvalis_test.h"

using namespace content_test;
using namespace orvalis;
namespace fs = std::filesystem;

namespace {

// The record that the predicate picks among those between A and Z.
Record& Finde(ExchangeFile& d, const std::function<bool(const Record&)>& passt) {
    // Searches the records in file order and returns the first that the predicate accepts, so if
    // two records fit, the earlier one is changed. The result is a reference into d.records, so a
    // change made through it is a change to the file itself.
    for (Record& r : d.records)
        if (passt(r)) return r;
    // A fixture that lacks the record fails the test with this exception, instead of some other
    // record being changed.
    throw std::runtime_error("no such record in the fixture");
}

// Checks the letter and subtype, then the text at a column counted from 1. The length check comes
// first, so the compare never starts past the end: for column 82 and "221", the record needs at
// least 84 characters.
bool Hat(const Record& r, char buchstabe, char subtyp, int32_t spalte, const std::string& text) {
    const std::string& t = r.Text();
    return r.Letter() == buchstabe && r.Subtype() == subtyp && t.size() >= spalte - 1 + text.size() &&
           t.compare(static_cast<size_t>(spalte) - 1, text.size(), text) == 0;
}

// One change of one field, and the finding it gives.
struct Mutation {
    const char* name;
    std::function<void(ExchangeFile&)> aendere;
    // The finding number expected, and its column; 0 stands where the cases expect the finding
    // without a column.
    int32_t nummer;
    int32_t spalte;
    // The line of the finding in the changed file.
    std::function<int32_t(const ExchangeFile&)> zeile;
};

int32_t KopfZeile(const ExchangeFile&) { return 0; }
int32_t SchlussZeile(const ExchangeFile& d) { return static_cast<int32_t>(d.records.size()) + 1; }
std::function<int32_t(const ExchangeFile&)> ZeileVon(char b, char s, int32_t spalte, std::string text) {
    // The lambda looks the record up in the file as it is after the change. So the text given here
    // is the one the change left, as "FAXGRA" after B6:8 became "FAX", or "311" after B9:21 became
    // "311".
    return [=](const ExchangeFile& d) { return LineOfRecord(d, b, s, spalte, text); };
}

std::vector<Mutation> Mutationen() {
    return {
        {"Dokumentcode", [](ExchangeFile& d) { d.header.Field("A:13", "X"); }, 3101, 0, KopfZeile},
        {"Dokumentstatus", [](ExchangeFile& d) { d.header.Field("A:14", "F"); }, 3102, 0, KopfZeile},
        {"Herstellerfehlt", [](ExchangeFile& d) { d.header.Blank("A:24f"); }, 3002, 168, KopfZeile},
        {"lauf.Projektname", [](ExchangeFile& d) { d.trailer.Field("Z:23", "Turnhalle Riedmatt"); }, 3105, 0,
         SchlussZeile},
        {"NormbeiOGL",
         [](ExchangeFile& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '0', 2, "002"); }).Field("B0:2c", "05");
         },
         3202, 0, ZeileVon('B', '0', 2, "002")},
        {"KostenartStruktur",
         [](ExchangeFile& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '1', 82, "221"); }).Number("B1:2a", 2);
         },
         3221, 0, ZeileVon('B', '1', 82, "221")},
        {"GleicheReihenfolge",
         [](ExchangeFile& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '2', 18, "GEB2  "); }).Number("B2:20", 1);
         },
         3219, 0, ZeileVon('B', '2', 18, "GEB2        ")},
        {"Primaervariante",
         [](ExchangeFile& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '5', 30, "MAT"); }).Field("B5:24c-d", "STA");
         },
         3291, 0, ZeileVon('B', '5', 30, "MAT")},
        {"VarianteOhneGruppe",
         [](ExchangeFile& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '6', 30, "FARGRA"); }).Field("B6:8", "FAX");
         },
         3252, 0, ZeileVon('B', '6', 30, "FAXGRA")},
        {"KostenkontoKostenart",
         [](ExchangeFile& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '9', 82, "211"); }).Field("B9:21", "311");
         },
         3275, 0, ZeileVon('B', '9', 82, "311")},
        {"KostenkontoMengenzeichen",
         [](ExchangeFile& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '9', 18, "GEB1  EG"); }).Field("B9:14", "x");
         },
         3281, 0, ZeileVon('B', '9', 18, "GEB1  EG")},
        {"KostenkontoJokerInDerMitte",
         [](ExchangeFile& d) {
             Finde(d, [](const Record& r) { return Hat(r, 'B', '9', 82, "2*"); }).Field("B9:22", "C*1");
         },
         3001, 87, ZeileVon('B', '9', 82, "2*")},
    };
}

TEST_F(Inhalt, JedeMutationGibtGenauIhrenBefund) {
    for (const Mutation& m : Mutationen()) {
        // Each mutation gets a new file, so its finding is not mixed with those of the mutations
        // before it.
        ExchangeFile d = sia451::RealisticFile(0);
        m.aendere(d);
        const std::vector<Befund> erwartet = {Befund{m.nummer, m.zeile(d), m.spalte, 0, 0}};
        // Pruefe gives every finding of the file, so comparing with a one-element vector requires
        // exactly this finding and no other.
        EXPECT_EQ(Pruefe(d), erwartet) << m.name;
    }
}

// ---- Golden error files ----------------------------------------------------------------

TEST_F(Fehlerdatei, RealistischeDatei) {
    // No finding, and the header values right-trimmed.
    VergleicheGolden("realistisch", sia451::RealisticFile(0));
}

TEST_F(Fehlerdatei, AlleMutationenZusammen) {
    ExchangeFile d = sia451::RealisticFile(0);
    // The changes are made in list order on one file, and each Finde searches the file that the
    // earlier changes have already altered. So each predicate must still match after the changes
    // before it.
    for (const Mutation& m : Mutationen()) m.aendere(d);
    VergleicheGolden("mutationen", d);
}

TEST_F(Fehlerdatei, KopfUndSchluss) {
    // Several findings on the same line: readers' findings with their field,
    // the record's own without.
    ExchangeFile d(11, 2);
    // The Field calls chain on the header, each one setting a field and returning the same record.
    d.header.Field("A:21-22", "").Field("A:13", "A").Field("A:24a-d", "k1234567").Field("A:14", "").Field("A:2", "x");
    d.trailer.Field("Z:23", "").Field("Z:2", "");
    VergleicheGolden("kopf_schluss", d);
}

TEST_F(Fehlerdatei, BRecords) {
    ExchangeFile d = sia451::RealisticFile(0);
    // Each Add appends a record after those of the realistic file and returns it, so the calls
    // chain on the new record.
    d.Add('B', '1').Number("B1:2a", 2).Field("B1:21", "9");
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "GEB3").Number("B2:20", 1);
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "GEB9").Field("B2:7", "UG");
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "XYZ").Field("B6:9", "A");
    d.Add('B', '9')
        .Field("B9:6", "X1")
        .Field("B9:7", "P")
        .Field("B9:21", "9")
        .Field("B9:22", "9")
        .Field("B9:8", "Q")
        .Field("B9:9", "R")
        .Field("B9:15", "1")
        .Field("B9:19", "1");
    VergleicheGolden("b_records", d);
}

}  // namespace
