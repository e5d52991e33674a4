/*
 * Builds pairs of a sia451 exchange file and a vzk chapter catalogue for the comparison tests, and
 * writes such a pair to disk. MatchingSample fills the file and the catalogue side by side so that
 * they agree. Each change in CasesByNumber then edits one side of such a sample in place, either
 * by appending records to the file or by editing the catalogue through references such as
 * Unterposition241. SampleWithFindings applies five of those changes to one sample. CatalogueFor
 * builds a catalogue from raw records instead of a Sample.
 */
#include "support/vzk_samples.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/sia451_realistic.h"

namespace vzk {

// Each record added to the file has its counterpart in k241 or k242 below. Sub-position n of main
// position m stands for file position m*1000+n, so 111102 is main 111, sub 102.
Sample MatchingSample(int32_t language) {
    using namespace sia451;
    Sample b{RealisticFile(11), {}};
    ExchangeFile& d = b.file;
    // The header's language is the same value that both chapters carry, so the language never
    // yields a finding.
    d.header.Field("A:11", std::to_string(language));

    // The extra field G1:24e is mirrored by k241.Z. Chapter 242 gets no such field and leaves Z
    // unset.
    sia451::Kapitel(d, 241, 12, "Ortbetonbau").Field("G1:24e", "Ausgabe 2012");
    Position(d, 241, 111100, "Fundamente");
    Variablenzeile(d, 241, 111100, 0, 1, "Fundamente aus Ortbeton");
    Position(d, 241, 111101, "Magerbeton");
    Variablenzeile(d, 241, 111101, 0, 1, "Magerbeton C8/10, Dicke 5 cm");
    Positionsdaten(d, 241, 111101, "m2");
    Position(d, 241, 111102, "Beton");
    Variablenzeile(d, 241, 111102, 0, 1, "Beton C25/30");
    // This second line of 111102 is the one that catalogue variable 1 ("value") answers.
    Variablenzeile(d, 241, 111102, 1, 1, "Dicke m:", 10);
    Positionsdaten(d, 241, 111102, "m3");
    sia451::Kapitel(d, 242, 12, "Mauerwerk");
    Position(d, 242, 211101, "Backsteinmauerwerk");
    Variablenzeile(d, 242, 211101, 0, 1, "Backstein 15 cm");
    Positionsdaten(d, 242, 211101, "m2");

    // The two variables differ only in their number (0 and 1). Each has an empty group and the
    // third field 1, which the changes for 6303 and 6304 alter.
    const Variable text{0, "", 1}, value{1, "", 1};
    vzk::Kapitel k241;
    k241.number = 241;
    k241.year = 2012;
    k241.language = language;
    k241.T = "Ortbetonbau";
    k241.Z = "Ausgabe 2012";
    // Main position 111 with sub-positions 100 (the title 111100), 101 and 102. Only 102 lists
    // both variables, matching its two Variablenzeile rows.
    k241.H = {{111, 0, {{100, 0, 0, 0, {text}}, {101, 0, 0, 0, {text}}, {102, 0, 0, 0, {text, value}}}}};
    vzk::Kapitel k242;
    k242.number = 242;
    k242.year = 2012;
    k242.language = language;
    k242.T = "Mauerwerk";
    k242.H = {{211, 0, {{101, 0, 0, 0, {text}}}}};
    b.catalogue = {k241, k242};
    return b;
}

namespace {

// Columns `from` to `from + length - 1` of a raw record (from 1), trailing blanks cut.
std::string ColumnText(const std::string& record, size_t from, size_t length) {
    // A record that ends before `from` gives "". substr clamps a field that runs past the end, so
    // short records yield a partial field.
    if (record.size() < from) return {};
    std::string s = record.substr(from - 1, length);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// atoi yields 0 for empty or non-numeric text, so a blank field reads as 0.
int32_t ColumnNumber(const std::string& record, size_t from, size_t length) {
    return std::atoi(ColumnText(record, from, length).c_str());
}

}  // namespace

std::vector<Kapitel> CatalogueFor(const std::vector<std::string>& records) {
    std::vector<Kapitel> catalogue;
    // Stays 1 until an A record sets it. An A record sets the language only for the G1 records
    // after it.
    int32_t language = 1;
    for (const std::string& r : records) {
        if (r.empty()) continue;
        // An A record falls through to the next check, which skips it because it does not start
        // with 'G'.
        if (r[0] == 'A') language = ColumnNumber(r, 42, 1);
        // Column 42 carries the record kind, so shorter G records are ignored.
        if (r[0] != 'G' || r.size() < 42) continue;
        if (r[41] == '1') {
            Kapitel k;
            k.number = ColumnNumber(r, 2, 3);
            // Two-digit year: 89 and above map to 19xx, lower values to 20xx. For example, "12"
            // gives 2012 and "95" gives 1995.
            const int32_t year = ColumnNumber(r, 6, 2);
            k.year = year >= 89 ? 1900 + year : 2000 + year;
            k.language = language;
            // Columns 93 to 256.
            k.T = ColumnText(r, 93, 164);
            catalogue.push_back(std::move(k));
        } else if (r[41] == '2' && !catalogue.empty() && catalogue.back().number == ColumnNumber(r, 2, 3)) {
            // Six digits from column 8. For example, 211101 gives main 211 and sub 101.
            const int32_t position = ColumnNumber(r, 8, 6);
            std::vector<Hauptposition>& h = catalogue.back().H;
            // A new main position starts only when it differs from the last one. The same main
            // position appearing again after another one therefore gets a second entry.
            if (h.empty() || h.back().N != position / 1000) h.push_back({position / 1000, 0, {}});
            h.back().U.push_back({position % 1000, 0, 1, 0, {}});
        }
    }
    return catalogue;
}

// Looks only at catalogue[0].H[0], which is 241/111 in MatchingSample. The changes that push to H
// append at the back and leave H[0] in place. at() throws when the catalogue or H is empty.
Unterposition& Unterposition241(Sample& b, int32_t n) {
    for (Unterposition& u : b.catalogue.at(0).H.at(0).U)
        if (u.N == n) return u;
    throw std::logic_error("no such sub-position");
}

// Each change breaks exactly one correspondence. For example, 6201 renumbers 242's sub-position
// 101 to 102, which leaves file position 211101 without a catalogue entry. 6211 adds 119001 to the
// file only, and the catalogue has no main position 119.
std::vector<ComparisonCase> CasesByNumber() {
    using sia451::Gliederungszuordnung;
    using sia451::Position;
    using sia451::Positionsdaten;
    using sia451::Variablenzeile;
    return {
        {"Kapitel6101FehltImKatalog", 6101, 242, 0, [](Sample& b) { b.catalogue.pop_back(); }},
        {"Position6201FehltImKatalog", 6201, 242, 211101, [](Sample& b) { b.catalogue[1].H[0].U[0].N = 102; }},
        {"Position6202OhneVariablenObwohlKeinFesterText", 6202, 241, 111103,
         [](Sample& b) {
             Position(b.file, 241, 111103, "Aussparungen");
             Positionsdaten(b.file, 241, 111103, "St");
             b.catalogue[0].H[0].U.push_back({103, 0, 0, 1, {}});
         }},
        {"Reserve6211ElterntitelNirgends", 6211, 241, 119001,
         [](Sample& b) {
             Position(b.file, 241, 119001, "Reserve");
             Variablenzeile(b.file, 241, 119001, 0, 1, "Zusatzleistung");
         }},
        {"Reserve6221ImReinenTextast", 6221, 241, 159001,
         [](Sample& b) {
             Position(b.file, 241, 159001, "Reserve");
             Variablenzeile(b.file, 241, 159001, 0, 1, "Zusatzleistung");
             // Main position 159 is added to the catalogue with no sub-positions.
             b.catalogue[0].H.push_back({159, 0, {}});
         }},
        {"Variable6301FehltImKatalog", 6301, 241, 111102, [](Sample& b) { Unterposition241(b, 102).V.pop_back(); }},
        {"Text6302WoDerKatalogKeinenNimmt", 6302, 241, 111101,
         [](Sample& b) { Unterposition241(b, 101).V[0].E = 0; }},
        {"Text6303VorDemEinfuegepunkt", 6303, 241, 111101, [](Sample& b) { Unterposition241(b, 101).V[0].E = 35; }},
        {"Einfuegepunkt6304VorDemDesKatalogs", 6304, 241, 111102,
         [](Sample& b) {
             Variablenzeile(b.file, 241, 111102, 2, 1, "", 5);
             // The file places variable 2 with 5 and the catalogue with 10.
             Unterposition241(b, 102).V.push_back({2, "", 10});
         }},
        {"Alternative6305ZweiVariablenEinerGruppe", 6305, 241, 111102,
         [](Sample& b) {
             Variablenzeile(b.file, 241, 111102, 2, 1, "Dicke cm:", 11);
             // Variables 1 and 2 now share group "D".
             Unterposition241(b, 102).V[1].A = "D";
             Unterposition241(b, 102).V.push_back({2, "D", 1});
         }},
        {"Alternative6306OhneGruppe", 6306, 241, 111102,
         [](Sample& b) {
             Variablenzeile(b.file, 241, 111102, 2, 1, "Dicke cm:", 11, "+");
             Unterposition241(b, 102).V.push_back({2, "", 1});
         }},
        {"Zuordnung6401UeberKatalogpositionen", 6401, 241, 112000,
         [](Sample& b) {
             Position(b.file, 241, 112000, "Schalungen");
             Gliederungszuordnung(b.file, 241, 112000, 1).Field("G4:6", "GEB1");
             // Main position 112 gets sub-positions 0 and 101. The file gives 112000 a
             // Gliederungszuordnung.
             b.catalogue[0].H.push_back({112, 0, {{0, 0, 0, 0, {}}, {101, 0, 0, 0, {}}}});
         }},
    };
}

// The changes run in CasesByNumber order on one sample. They touch disjoint parts, so each still
// meets its own target.
Sample SampleWithFindings() {
    Sample b = MatchingSample();
    for (const ComparisonCase& f : CasesByNumber())
        if (f.number == 6201 || f.number == 6211 || f.number == 6221 || f.number == 6302 || f.number == 6401)
            f.change(b);
    return b;
}

// Returns false before writing anything when the folder cannot be made. The container is not
// written if writing the exchange file fails.
bool Write(const Sample& b, const std::string& file, const std::string& folder, const std::string& container) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    WriteFolder(folder, b.catalogue);
    auto write = [](const std::string& path, const std::string& content) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << content;
        // The stream state after output reflects both a failed open and a failed write.
        return static_cast<bool>(f);
    };
    return write(file, b.file.Text()) && write(container, Container(b.catalogue));
}

}  // namespace vzk
