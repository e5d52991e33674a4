// The realistic exchange file with chapters, positions and conditions
// through the whole check: no content finding, single-field changes of its G
// and C records that each give exactly their one finding, and the error files
// compared byte for byte with golden files.
#include <filesystem>
#include <functional>

#include "platform/progenv.h"
#include "checker/orvalis_test.h"

using namespace content_test;
using namespace orvalis;
namespace fs = std::filesystem;

namespace {

// Whether the record holds the text from the column (from 1).
bool Hat(const std::string& r, int32_t spalte, const std::string& text) {
    return r.size() >= static_cast<size_t>(spalte) - 1 + text.size() &&
           r.compare(static_cast<size_t>(spalte) - 1, text.size(), text) == 0;
}

// A record of the letter and subtype whose columns hold the texts.
struct Merkmal {
    char buchstabe;
    char subtyp;
    std::vector<std::pair<int32_t, std::string>> spalten;
    bool operator()(const std::string& r) const {
        if (r.size() < 42 || r[0] != buchstabe || r[41] != subtyp) return false;
        for (const auto& s : spalten)
            if (!Hat(r, s.first, s.second)) return false;
        return true;
    }
};

Record& Finde(ExchangeFile& d, const Merkmal& m) {
    for (Record& r : d.records)
        if (m(r.Text())) return r;
    throw std::runtime_error("no such record in the fixture");
}

struct Mutation {
    const char* name;
    Merkmal record;  // the record changed, and found again after the change
    std::function<void(Record&)> aendere;
    Merkmal danach;
    Befund befund;   // its line is that of the changed record, or -1 as given
};

// G2 and G6 records by chapter and position.
Merkmal G(char subtyp, const char* kapitel, const char* position,
          std::vector<std::pair<int32_t, std::string>> weitere = {}) {
    Merkmal m{'G', subtyp, {{2, kapitel}, {8, position}}};
    for (auto& w : weitere) m.spalten.push_back(w);
    return m;
}

std::vector<Mutation> Mutationen() {
    return {
        {"Jahr des Kapitels fehlt", G('1', "211", "      "), [](Record& r) { r.Blank("G1:2c"); },
         G('1', "211", "      "), Befund{3002, 0, 6, 0, 0}},
        {"Alternativcode falsch", G('3', "211", "111102", {{14, "0101"}}), [](Record& r) { r.Field("G3:24c", "x"); },
         G('3', "211", "111102", {{14, "0101"}}), Befund{4305, 0, 0, 0, 0}},
        {"Element unbekannt", G('4', "211", "112000", {{87, "E1"}}), [](Record& r) { r.Field("G4:22", "E9"); },
         G('4', "211", "112000", {{87, "E9"}}), Befund{4431, 0, 0, 0, 0}},
        {"Einheit gross geschrieben", G('5', "211", "111101"), [](Record& r) { r.Field("G5:16", "M2"); },
         G('5', "211", "111101"), Befund{4504, 0, 0, 0, 0}},
        {"Pruefziffer falsch", G('6', "211", "111101", {{75, "0000017"}}),
         [](Record& r) { r.Field("G6:20", "0000018"); },
         G('6', "211", "111101", {{75, "0000018"}}), Befund{4681, 0, 0, 0, 0}},
        {"Primaervariante mit Q", G('6', "211", "111102", {{44, "K"}}), [](Record& r) { r.Field("G6:13", "Q"); },
         G('6', "211", "111102", {{44, "Q"}}), Befund{4612, 0, 0, 0, 0}},
        {"Bemerkungsposition fehlt", G('6', "241", "211101"), [](Record& r) { r.Number("G6:24a", 200100); },
         G('6', "241", "211101"), Befund{4741, -1, 0, 241, 211101}},
        {"Vorzeichen des Totals", Merkmal{'C', '0', {}}, [](Record& r) { r.Field("C0:14", "x"); },
         Merkmal{'C', '0', {}}, Befund{5102, 0, 0, 0, 0}},
        {"Skonto ohne Zahlungsfrist", Merkmal{'C', '1', {{2, "002"}}}, [](Record& r) { r.Blank("C1:10"); },
         Merkmal{'C', '1', {{2, "002"}}}, Befund{5224, 0, 0, 0, 0}},
        {"Kapitel der Zuordnung fehlt", Merkmal{'C', '5', {{2, "002"}}}, [](Record& r) { r.Field("C5:3a", "212"); },
         Merkmal{'C', '5', {{2, "002"}}}, Befund{5361, 0, 0, 0, 0}},
    };
}

// The finding of a mutation in the changed file.
Befund Erwartet(const Mutation& m, const ExchangeFile& d) {
    Befund b = m.befund;
    if (b.zeile != -1) b.zeile = d.LineOf(m.danach);
    return b;
}

TEST_F(Inhalt, GUndCMutationenGebenGenauIhrenBefund) {
    for (int32_t version : {0, 11}) {
        for (const Mutation& m : Mutationen()) {
            ExchangeFile d = sia451::RealisticFullFile(version);
            m.aendere(Finde(d, m.record));
            const Befund b = Erwartet(m, d);
            ASSERT_NE(b.zeile, 0) << m.name;
            EXPECT_EQ(Pruefe(d), std::vector<Befund>{b}) << m.name << ", format version " << version;
        }
    }
}

// ---- Golden error files ----------------------------------------------------------------

class GFehlerdatei : public Fehlerdatei {};

TEST_F(GFehlerdatei, RealistischeGesamtdatei) {
    VergleicheGolden("realistisch_gesamt", sia451::RealisticFullFile(0));
}

TEST_F(GFehlerdatei, GUndCMutationenZusammen) {
    // The ten changes in one file: the findings sorted by line, the one of the
    // position tree (line -1) first, with its chapter and position.
    ExchangeFile d = sia451::RealisticFullFile(0);
    for (const Mutation& m : Mutationen()) m.aendere(Finde(d, m.record));
    VergleicheGolden("g_c_mutationen", d);
}

TEST_F(GFehlerdatei, PositionsbaumUndKonditionen) {
    // Findings of the tree on no line, and those of the condition records
    // after it, which keep the chapter and position of the last one.
    ExchangeFile d(11, 1);
    sia451::Kapitel(d, 211, 12, "Aushub");
    sia451::Position(d, 211, 110000, "Titel");
    sia451::Position(d, 211, 111101, "Leistung");
    sia451::Positionsdaten(d, 211, 111101, "m2");
    sia451::Teilmenge(d, 211, 111101, "A").Number("G6:24a", 500);
    sia451::Position(d, 211, 119001, "Reserve");
    sia451::Positionsdaten(d, 211, 119001, "");
    d.Add('C', '1').Number("C1:2a", 1).Number("C1:2b", 3).Number("C1:2c", 1).Field("C1:13", "P");
    d.Add('C', '5').Number("C5:2a", 1).Field("C5:6", "GEB1").Field("C5:3a", "3*");
    VergleicheGolden("positionsbaum_konditionen", d);
}

}  // namespace
