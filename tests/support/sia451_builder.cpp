/*
 * Builds SIA 451 exchange files field by field and runs the checker's technical and content tests
 * on them. Field columns come from the checker's own field definitions, parsed once into a table,
 * so Record::Feld and Zahl write exactly where the checker reads. Austauschdatei holds a head and
 * an end record around the body records and orders the body by the checker's sort key on output.
 * Pruefe writes the text to a file, resets the checker's global state and collects its error
 * entries as Befund values. RealistischeDatei gives a file with every structure kind filled.
 */
#include "support/sia451_builder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <stdexcept>

#include "checker/Main_Start.h"
#include "checker/SIA451Felder.h"
#include "checker/TechnischerTest.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestInhalt.h"
#include "checker/TestTechnisch.h"
#include "platform/codepage.h"

namespace sia451 {
namespace {

// The layout table with the rows of every record type (the B9 rows are those
// of format version 0), by field reference.
const std::map<std::string, Spalten>& Tabelle() {
    // Built once, on first use; the global format version is set to 0 only while the definitions
    // are built, so the B9 rows are those of version 0, and is then restored.
    static const std::map<std::string, Spalten> tabelle = [] {
        std::map<std::string, Spalten> t;
        const int32_t gemerkt = orvalis::Formatversion;
        orvalis::Formatversion = 0;
        std::vector<std::u16string> zeilen;
        orvalis::BaueFelddefinitionen(zeilen);
        orvalis::Formatversion = gemerkt;
        for (const std::u16string& z : zeilen) {
            orvalis::Felddefinition f;
            // Rows the parser rejects are skipped; a later row with the same field name overwrites
            // an earlier one.
            if (!orvalis::ZerlegeFelddefinition(z, f)) continue;
            t[plat::Utf16ToUtf8(f.Feld)] = Spalten{f.Start, f.Laenge};
        }
        return t;
    }();
    return tabelle;
}

// The record as the technical test holds it: one character per byte.
std::u16string AlsZeichen(const std::string& bytes) {
    std::u16string s;
    s.reserve(bytes.size());
    // Each byte becomes the character of the same value, 0 to 255, without decoding: byte 0x81
    // becomes u'\x81'.
    for (unsigned char c : bytes) s.push_back(static_cast<char16_t>(c));
    return s;
}

// Pads on the left with zeros: Ziffern(7, 3) gives "007". A longer number stays as it is, so
// Ziffern(1234, 3) gives "1234", which Feld then rejects as too long.
std::string Ziffern(int64_t wert, int32_t laenge) {
    std::string s = std::to_string(wert);
    if (s.size() < static_cast<size_t>(laenge)) s.insert(0, static_cast<size_t>(laenge) - s.size(), '0');
    return s;
}

}  // namespace

Spalten FeldSpalten(const std::string& feld) {
    auto it = Tabelle().find(feld);
    // An unknown field name throws instead of writing at a guessed column.
    if (it == Tabelle().end()) throw std::invalid_argument("no such field in the layout: " + feld);
    return it->second;
}

Record::Record(char buchstabe, char subtyp) {
    text_.assign(1, buchstabe);
    // A and Z records carry no subtype; every other record gets it in column 42.
    if (buchstabe != 'A' && buchstabe != 'Z') Setze(42, std::string(1, subtyp));
}

// The text is kept exactly as given, without the subtype in column 42.
Record Record::Roh(std::string text) {
    Record r;
    r.text_ = std::move(text);
    return r;
}

// Columns are 1-based. The text is padded with spaces up to the end of the value and then
// overwritten, so Setze(256, " ") on a 10-character record gives 256 characters.
Record& Record::Setze(int32_t spalte, std::string_view wert) {
    if (spalte < 1) throw std::out_of_range("column before 1");
    const size_t ende = static_cast<size_t>(spalte) - 1 + wert.size();
    if (text_.size() < ende) text_.resize(ende, ' ');
    text_.replace(static_cast<size_t>(spalte) - 1, wert.size(), wert);
    return *this;
}

Record& Record::Feld(const std::string& feld, std::string_view wert) {
    const Spalten s = FeldSpalten(feld);
    // Values longer than the field throw; shorter ones are padded with spaces to the field's
    // length, so they overwrite an earlier, longer value completely.
    if (wert.size() > static_cast<size_t>(s.laenge))
        throw std::length_error("value too long for " + feld + ": '" + std::string(wert) + "'");
    std::string v(wert);
    v.resize(static_cast<size_t>(s.laenge), ' ');
    return Setze(s.start, v);
}

Record& Record::Zahl(const std::string& feld, int64_t wert) {
    return Feld(feld, Ziffern(wert, FeldSpalten(feld).laenge));
}

// The empty value turns into a field full of spaces through Feld's padding.
Record& Record::Leeren(const std::string& feld) { return Feld(feld, ""); }

Record& Record::KuerzeAuf(int32_t laenge) {
    // Negative lengths, and records already no longer than the length, leave the text unchanged.
    if (laenge >= 0 && text_.size() > static_cast<size_t>(laenge)) text_.resize(static_cast<size_t>(laenge));
    return *this;
}

Austauschdatei::Austauschdatei(int32_t formatversion, int32_t sprache)
    : kopf('A'), schluss('Z'), formatversion_(formatversion) {
    const std::string sp = std::to_string(sprache);
    // Format version 0 is written as "00", and others are padded to two digits by Ziffern; the
    // final Setze pads the head to 256 characters.
    kopf.Feld("A:2", "141226")
        .Feld("A:3", "451-92")
        .Feld("A:4", formatversion == 0 ? "00" : Ziffern(formatversion, 2))
        .Feld("A:11", sp)
        .Feld("A:13", "B")
        .Feld("A:14", "A")
        .Zahl("A:19", 1)
        .Feld("A:21-22", "P2026")
        .Feld("A:23", "Schulhaus Riedmatt")
        .Feld("A:24a-d", "DOK-0001")
        .Feld("A:24e", "Baumeisterarbeiten")
        .Feld("A:24f", "Muster Software AG")
        .Feld("A:24g", "Version 4.2")
        .Feld("A:24h", "Devis Plus")
        .Setze(256, " ");
    // The count field Z:15 stays empty here; Zeilen fills it in a copy when anzahlEintragen is
    // set.
    schluss.Feld("Z:2", "141226")
        .Feld("Z:3", "141226")
        .Setze(62, "-")
        .Zahl("Z:19", 1)
        .Feld("Z:21-22", "P2026")
        .Feld("Z:23", "Schulhaus Riedmatt")
        .Feld("Z:24e", "Baumeisterarbeiten")
        .Feld("Z:24f", "Muster Software AG")
        .Setze(256, " ");
}

Record& Austauschdatei::Neu(char buchstabe, char subtyp) {
    records.emplace_back(buchstabe, subtyp);
    return records.back();
}

Record& Austauschdatei::Neu(const Record& record) {
    records.push_back(record);
    return records.back();
}

std::vector<std::string> Austauschdatei::Zeilen() const {
    struct Eintrag {
        std::u16string schluessel;
        const Record* record;
    };
    std::vector<Eintrag> mitte;
    mitte.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        std::u16string s;
        if (r.Buchstabe() == 'U') {
            // U records keep their order among themselves, after A to G.
            const std::string nr = std::to_string(i);
            s = u"U" + std::u16string(55 - std::min<size_t>(55, nr.size()), u' ') + AlsZeichen(nr);
        } else {
            s = orvalis::Sortierschluessel(AlsZeichen(r.Text()));
        }
        // For format versions other than 0, only the first ten characters and the five from
        // position 45 decide the order.
        if (formatversion_ != 0) s = s.substr(0, 10) + s.substr(45, 5);
        mitte.push_back(Eintrag{std::move(s), &r});
    }
    // stable_sort keeps records with equal keys in insertion order; with sortieren off the body
    // keeps its insertion order entirely.
    if (sortieren)
        std::stable_sort(mitte.begin(), mitte.end(),
                         [](const Eintrag& a, const Eintrag& b) { return a.schluessel < b.schluessel; });

    std::vector<std::string> zeilen;
    zeilen.reserve(records.size() + 2);
    zeilen.push_back(kopf.Text());
    for (const Eintrag& e : mitte) zeilen.push_back(e.record->Text());
    // A copy of the end record is changed, so repeated calls give the same text and the method
    // stays const.
    Record z = schluss;
    // The count covers the body records plus head and end, so three body records give 5.
    if (anzahlEintragen) z.Zahl("Z:15", static_cast<int64_t>(records.size()) + 2);
    zeilen.push_back(z.Text());
    return zeilen;
}

std::string Austauschdatei::Text(const std::string& zeilenende) const {
    std::string text;
    // Every line, the last one included, ends with zeilenende.
    for (const std::string& z : Zeilen()) text += z + zeilenende;
    return text;
}

}  // namespace sia451

// ---- Running the check ------------------------------------------------------------

namespace sia451 {

std::ostream& operator<<(std::ostream& aus, const Befund& b) {
    return aus << "{" << b.nummer << " line " << b.zeile << " col " << b.spalte << " chap " << b.kapitel
               << " pos " << b.position << "}";
}

std::vector<Befund> Befunde() {
    std::vector<Befund> liste;
    // Reads the checker's global error list, so the result reflects the run since the last
    // ResetLauf.
    for (const orvalis::FehlerEintrag& e : orvalis::Fehlereintraege)
        liste.push_back(Befund{e.Nummer, e.Zeile, e.Spalte, e.Kapitel, e.Position});
    return liste;
}

std::vector<int32_t> Nummern(const std::vector<Befund>& befunde) {
    std::vector<int32_t> n;
    for (const Befund& b : befunde) n.push_back(b.nummer);
    return n;
}

std::u16string AlsRecord(const Record& r) { return AlsZeichen(r.Text()); }

std::vector<Befund> Pruefe(const Austauschdatei& datei, const std::string& pfad, bool* technischOk) {
    {
        // The inner block closes the stream, so the file is complete on disk before the checker
        // opens it by path.
        std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
        f << datei.Text();
    }
    // The checker keeps its state in globals; the run and the content data are reset first so
    // findings of an earlier test do not carry over.
    orvalis::ResetLauf();
    orvalis::LoescheInhaltsdaten();
    orvalis::Austauschdateipfad = pfad;
    orvalis::Sprache = 1;
    orvalis::OhneDialog = true;
    const bool ok = orvalis::TechnischerTest();
    if (technischOk) *technischOk = ok;
    // The content test runs only after a passed technical test; otherwise the findings are those
    // of the technical test alone.
    if (ok) orvalis::TesteInhalt();
    return Befunde();
}

Austauschdatei RealistischeDatei(int32_t formatversion) {
    // Structures 1 to 5 are declared first; the records after them refer to them through their 2a
    // field: 1 for the cost types, 2 for the object codes, 3 for the elements, 4 for the
    // installation types and 5 for the variants.
    Austauschdatei d(formatversion, 1);

    // The five structures: cost types and elements after a standard structure.
    d.Neu('B', '0').Zahl("B0:2a", 1).Feld("B0:2c", "05").Feld("B0:10", "eKGK");
    d.Neu('B', '0').Zahl("B0:2a", 2);
    d.Neu('B', '0').Zahl("B0:2a", 3).Feld("B0:2c", "12").Feld("B0:10", "EKG");
    d.Neu('B', '0').Zahl("B0:2a", 4);
    d.Neu('B', '0').Zahl("B0:2a", 5);

    // Cost types.
    const char* const kag[][2] = {{"211", "Baumeisterarbeiten"}, {"221", "Fenster"}, {"231", "Elektroanlagen"}};
    for (const auto& k : kag) d.Neu('B', '1').Zahl("B1:2a", 1).Feld("B1:21", k[0]).Feld("B1:23", k[1]);

    // Object structure codes, each with its position locations.
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB1").Feld("B2:23", "Schulhaus").Zahl("B2:20", 1);
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB1").Feld("B2:7", "EG").Feld("B2:23", "Erdgeschoss")
        .Zahl("B2:20", 1);
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB1").Feld("B2:7", "OG").Feld("B2:23", "Obergeschoss")
        .Zahl("B2:20", 2);
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB2").Feld("B2:23", "Turnhalle").Zahl("B2:20", 2);
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB2").Feld("B2:7", "EG").Feld("B2:23", "Halle")
        .Zahl("B2:20", 1);

    // Elements.
    const char* const ekg[][2] = {{"C1", "Bodenplatte"}, {"C2", "Waende"}, {"E1", "Aussenwand"}};
    for (const auto& e : ekg) d.Neu('B', '3').Zahl("B3:2a", 3).Feld("B3:22", e[0]).Feld("B3:23", e[1]);

    // Installation types.
    d.Neu('B', '4').Zahl("B4:2a", 4).Feld("B4:24b", "HZ01").Feld("B4:23", "Heizung").Zahl("B4:20", 1);
    d.Neu('B', '4').Zahl("B4:2a", 4).Feld("B4:24b", "SAN01").Feld("B4:23", "Sanitaer").Zahl("B4:20", 2);

    // Variant groups with their variants; each group's primary variant is one of them.
    d.Neu('B', '5').Zahl("B5:2a", 5).Feld("B5:8", "MAT").Feld("B5:23", "Material").Feld("B5:24c-d", "BET")
        .Zahl("B5:20", 1);
    d.Neu('B', '6').Zahl("B6:2a", 5).Feld("B6:8", "MAT").Feld("B6:9", "BET").Feld("B6:23", "Beton")
        .Zahl("B6:20", 1);
    d.Neu('B', '6').Zahl("B6:2a", 5).Feld("B6:8", "MAT").Feld("B6:9", "HOL").Feld("B6:23", "Holz")
        .Zahl("B6:20", 2);
    d.Neu('B', '5').Zahl("B5:2a", 5).Feld("B5:8", "FAR").Feld("B5:23", "Farbe").Feld("B5:24c-d", "WEI")
        .Zahl("B5:20", 2);
    d.Neu('B', '6').Zahl("B6:2a", 5).Feld("B6:8", "FAR").Feld("B6:9", "WEI").Feld("B6:23", "Weiss")
        .Zahl("B6:20", 1);
    d.Neu('B', '6').Zahl("B6:2a", 5).Feld("B6:8", "FAR").Feld("B6:9", "GRA").Feld("B6:23", "Grau")
        .Zahl("B6:20", 2);

    // B9 cost accounts are added only for format version 0, the version whose B9 rows the layout
    // table holds.
    if (formatversion == 0) {
        // Cost accounts: one exact, one with jokers, one for everything.
        d.Neu('B', '9').Feld("B9:6", "GEB1").Feld("B9:7", "EG").Feld("B9:21", "211").Feld("B9:22", "C1")
            .Feld("B9:8", "MAT").Feld("B9:9", "BET").Feld("B9:14", "+").Zahl("B9:15", 1000)
            .Feld("B9:18", "+").Zahl("B9:19", 12550);
        d.Neu('B', '9').Feld("B9:6", "GEB*").Feld("B9:21", "2*").Feld("B9:22", "*").Feld("B9:8", "*");
        d.Neu('B', '9').Feld("B9:6", "*").Feld("B9:21", "*").Feld("B9:22", "*").Feld("B9:8", "*");
    }
    return d;
}

}  // namespace sia451
