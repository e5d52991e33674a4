/*
 * Builds an exchange file and a catalogue that match each other. PassendesBeispiel writes chapters
 * 241 and 242 into the file, then enters the same chapters, main positions and sub-positions into
 * the catalogue by hand. FaelleJeNummer lists numbered changes, and each one alters the file, the
 * catalogue or both in that matching pair. BeispielMitBefunden applies five of those changes at
 * once. KatalogZu builds a catalogue from raw records instead. Schreibe puts the file, the
 * catalogue folder and the container on disk.
 */
#include "support/vzk_beispiel.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/sia451_realistisch.h"

namespace vzk {

Beispiel PassendesBeispiel(int32_t sprache) {
    using namespace sia451;
    // The catalogue starts empty and is filled after the file. The language goes into header field
    // A:11.
    Beispiel b{RealistischeDatei(11), {}};
    Austauschdatei& d = b.datei;
    d.kopf.Feld("A:11", std::to_string(sprache));

    sia451::Kapitel(d, 241, 12, "Ortbetonbau").Feld("G1:24e", "Ausgabe 2012");
    Position(d, 241, 111100, "Fundamente");
    Variablenzeile(d, 241, 111100, 0, 1, "Fundamente aus Ortbeton");
    Position(d, 241, 111101, "Magerbeton");
    Variablenzeile(d, 241, 111101, 0, 1, "Magerbeton C8/10, Dicke 5 cm");
    Positionsdaten(d, 241, 111101, "m2");
    Position(d, 241, 111102, "Beton");
    Variablenzeile(d, 241, 111102, 0, 1, "Beton C25/30");
    Variablenzeile(d, 241, 111102, 1, 1, "Dicke m:", 10);
    Positionsdaten(d, 241, 111102, "m3");
    sia451::Kapitel(d, 242, 12, "Mauerwerk");
    Position(d, 242, 211101, "Backsteinmauerwerk");
    Variablenzeile(d, 242, 211101, 0, 1, "Backstein 15 cm");
    Positionsdaten(d, 242, 211101, "m2");

    // The catalogue mirrors the file. Position 111102 is split at the thousands into main position
    // 111 and sub-position 102. That sub-position lists two variables because the file gives it
    // two variable lines; the other sub-positions have one.
    const Variable text{0, "", 1}, wert{1, "", 1};
    vzk::Kapitel k241;
    k241.nummer = 241;
    k241.jahr = 2012;
    k241.sprache = sprache;
    k241.T = "Ortbetonbau";
    k241.Z = "Ausgabe 2012";
    k241.H = {{111, 0, {{100, 0, 0, 0, {text}}, {101, 0, 0, 0, {text}}, {102, 0, 0, 0, {text, wert}}}}};
    vzk::Kapitel k242;
    k242.nummer = 242;
    k242.jahr = 2012;
    k242.sprache = sprache;
    k242.T = "Mauerwerk";
    k242.H = {{211, 0, {{101, 0, 0, 0, {text}}}}};
    b.katalog = {k241, k242};
    return b;
}

namespace {

// Columns von to von + laenge - 1 of a raw record (from 1), trailing blanks cut.
std::string Spalten(const std::string& record, size_t von, size_t laenge) {
    // A record shorter than the start column gives an empty text. substr shortens a field that
    // runs past the record's end.
    if (record.size() < von) return {};
    std::string s = record.substr(von - 1, laenge);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int32_t Zahl(const std::string& record, size_t von, size_t laenge) {
    // Blank or non-numeric columns give 0 through atoi.
    return std::atoi(Spalten(record, von, laenge).c_str());
}

}  // namespace

std::vector<Kapitel> KatalogZu(const std::vector<std::string>& records) {
    std::vector<Kapitel> katalog;
    int32_t sprache = 1;
    for (const std::string& r : records) {
        if (r.empty()) continue;
        // Each chapter takes the language from the last header record seen before it. A header
        // shorter than 42 columns gives 0.
        if (r[0] == 'A') sprache = Zahl(r, 42, 1);
        // G records shorter than 42 columns are skipped because their subtype digit in column 42
        // is missing.
        if (r[0] != 'G' || r.size() < 42) continue;
        if (r[41] == '1') {
            Kapitel k;
            k.nummer = Zahl(r, 2, 3);
            const int32_t jahr = Zahl(r, 6, 2);
            // Two-digit years from 89 up count as 19xx and the rest as 20xx: 12 gives 2012, 95
            // gives 1995.
            k.jahr = jahr >= 89 ? 1900 + jahr : 2000 + jahr;
            k.sprache = sprache;
            k.T = Spalten(r, 93, 164);
            katalog.push_back(std::move(k));
        } else if (r[41] == '2' && !katalog.empty() && katalog.back().nummer == Zahl(r, 2, 3)) {
            // A G2 record is used only when its chapter equals the last chapter record. Its six
            // digits split at the thousands: 111102 becomes main position 111 with sub-position
            // 102.
            const int32_t position = Zahl(r, 8, 6);
            std::vector<Hauptposition>& h = katalog.back().H;
            // A new main position starts whenever the main number differs from the one before. A
            // main number that comes back after another therefore gets a second entry.
            if (h.empty() || h.back().N != position / 1000) h.push_back({position / 1000, 0, {}});
            h.back().U.push_back({position % 1000, 0, 1, 0, {}});
        }
    }
    return katalog;
}

// Finds sub-position n under the first main position of the first catalogue chapter, which is 241
// in PassendesBeispiel. It throws logic_error when n is absent, and at() throws out_of_range when
// that chapter or main position is missing.
Unterposition& Unterposition241(Beispiel& b, int32_t n) {
    for (Unterposition& u : b.katalog.at(0).H.at(0).U)
        if (u.N == n) return u;
    throw std::logic_error("no such sub-position");
}

std::vector<Vergleichsfall> FaelleJeNummer() {
    using sia451::Gliederungszuordnung;
    using sia451::Position;
    using sia451::Positionsdaten;
    using sia451::Variablenzeile;
    // The changes index katalog[0] and katalog[1] as chapters 241 and 242, in the order
    // PassendesBeispiel sets them, and name positions of that example. They therefore hold only
    // when applied to it.
    return {
        {"Kapitel6101FehltImKatalog", 6101, 242, 0, [](Beispiel& b) { b.katalog.pop_back(); }},
        {"Position6201FehltImKatalog", 6201, 242, 211101, [](Beispiel& b) { b.katalog[1].H[0].U[0].N = 102; }},
        {"Position6202OhneVariablenObwohlKeinFesterText", 6202, 241, 111103,
         [](Beispiel& b) {
             Position(b.datei, 241, 111103, "Aussparungen");
             Positionsdaten(b.datei, 241, 111103, "St");
             b.katalog[0].H[0].U.push_back({103, 0, 0, 1, {}});
         }},
        {"Reserve6211ElterntitelNirgends", 6211, 241, 119001,
         [](Beispiel& b) {
             Position(b.datei, 241, 119001, "Reserve");
             Variablenzeile(b.datei, 241, 119001, 0, 1, "Zusatzleistung");
         }},
        {"Reserve6221ImReinenTextast", 6221, 241, 159001,
         [](Beispiel& b) {
             Position(b.datei, 241, 159001, "Reserve");
             Variablenzeile(b.datei, 241, 159001, 0, 1, "Zusatzleistung");
             b.katalog[0].H.push_back({159, 0, {}});
         }},
        {"Variable6301FehltImKatalog", 6301, 241, 111102, [](Beispiel& b) { Unterposition241(b, 102).V.pop_back(); }},
        {"Text6302WoDerKatalogKeinenNimmt", 6302, 241, 111101,
         [](Beispiel& b) { Unterposition241(b, 101).V[0].E = 0; }},
        {"Text6303VorDemEinfuegepunkt", 6303, 241, 111101, [](Beispiel& b) { Unterposition241(b, 101).V[0].E = 35; }},
        {"Einfuegepunkt6304VorDemDesKatalogs", 6304, 241, 111102,
         [](Beispiel& b) {
             Variablenzeile(b.datei, 241, 111102, 2, 1, "", 5);
             Unterposition241(b, 102).V.push_back({2, "", 10});
         }},
        {"Alternative6305ZweiVariablenEinerGruppe", 6305, 241, 111102,
         [](Beispiel& b) {
             Variablenzeile(b.datei, 241, 111102, 2, 1, "Dicke cm:", 11);
             Unterposition241(b, 102).V[1].A = "D";
             Unterposition241(b, 102).V.push_back({2, "D", 1});
         }},
        {"Alternative6306OhneGruppe", 6306, 241, 111102,
         [](Beispiel& b) {
             Variablenzeile(b.datei, 241, 111102, 2, 1, "Dicke cm:", 11, "+");
             Unterposition241(b, 102).V.push_back({2, "", 1});
         }},
        {"Zuordnung6401UeberKatalogpositionen", 6401, 241, 112000,
         [](Beispiel& b) {
             Position(b.datei, 241, 112000, "Schalungen");
             Gliederungszuordnung(b.datei, 241, 112000, 1).Feld("G4:6", "GEB1");
             b.katalog[0].H.push_back({112, 0, {{0, 0, 0, 0, {}}, {101, 0, 0, 0, {}}}});
         }},
    };
}

Beispiel BeispielMitBefunden() {
    // Applies five of the changes to one example, in the order of the list.
    Beispiel b = PassendesBeispiel();
    for (const Vergleichsfall& f : FaelleJeNummer())
        if (f.nummer == 6201 || f.nummer == 6211 || f.nummer == 6221 || f.nummer == 6302 || f.nummer == 6401)
            f.aendere(b);
    return b;
}

bool Schreibe(const Beispiel& b, const std::string& datei, const std::string& ordner, const std::string& container) {
    std::error_code ec;
    std::filesystem::create_directories(ordner, ec);
    // Nothing is written when the folder cannot be made.
    if (ec) return false;
    SchreibeOrdner(ordner, b.katalog);
    auto schreibe = [](const std::string& pfad, const std::string& inhalt) {
        std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
        f << inhalt;
        return static_cast<bool>(f);
    };
    // The container is written only after the file was written without a stream error. Either
    // stream failing makes the result false.
    return schreibe(datei, b.datei.Text()) && schreibe(container, Container(b.katalog));
}

}  // namespace vzk
