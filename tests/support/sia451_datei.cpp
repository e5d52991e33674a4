/*
 * Turns an Austauschdatei into the lines of a file. The constructor fills a header and an end
 * record, and Neu appends the records between them. Zeilen orders those records by the technical
 * test's sort key (cut short for format versions other than 0), frames them with A and Z, and
 * writes the record count into a copy of Z. Text joins the lines, while Zeile and ZeileVon find
 * where a record landed after sorting, so tests can name the line a finding should report. The G
 * record makers and MitPruefziffer follow here as well.
 */
#include "support/sia451_datei.h"

#include <algorithm>
#include <stdexcept>

#include "checker/TestTechnisch.h"

namespace sia451 {
namespace {

// The record as the technical test holds it: one character per byte.
std::u16string AlsZeichen(const std::string& bytes) {
    std::u16string s;
    s.reserve(bytes.size());
    // Each byte goes through unsigned char, so a byte of 0x80 or above keeps its value instead of
    // being sign-extended.
    for (unsigned char c : bytes) s.push_back(static_cast<char16_t>(c));
    return s;
}

}  // namespace

// The format version field gets "00" for version 0 and otherwise the two digits of the version;
// the language is written as its decimal digits. Setze(256, " ") stretches both records to 256
// columns. The end record's count is left for Zeilen to fill in.
Austauschdatei::Austauschdatei(int32_t formatversion, int32_t sprache)
    : kopf('A'), schluss('Z'), formatversion_(formatversion) {
    const std::string sp = std::to_string(sprache);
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

// The answered reference lives only until the next Neu, because adding to the vector can
// reallocate it.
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
            // The index is right-aligned in 55 columns after "U", so string comparison follows
            // numeric order. Index 9 gets 54 blanks and "9", index 10 gets 53 blanks and "10", and
            // the blank sorts before "1". std::min keeps the blank count from wrapping below zero.
            s = u"U" + std::u16string(55 - std::min<size_t>(55, nr.size()), u' ') + AlsZeichen(nr);
        } else {
            s = orvalis::Sortierschluessel(AlsZeichen(r.Text()));
        }
        // For format versions other than 0, only the first 10 characters and the five from index
        // 45 take part in the comparison.
        if (formatversion_ != 0) s = s.substr(0, 10) + s.substr(45, 5);
        mitte.push_back(Eintrag{std::move(s), &r});
    }
    // Because the sort is stable, records with equal keys keep the order in which they were added.
    if (sortieren)
        std::stable_sort(mitte.begin(), mitte.end(),
                         [](const Eintrag& a, const Eintrag& b) { return a.schluessel < b.schluessel; });

    std::vector<std::string> zeilen;
    zeilen.reserve(records.size() + 2);
    zeilen.push_back(kopf.Text());
    for (const Eintrag& e : mitte) zeilen.push_back(e.record->Text());
    // The end record is copied so that this const method never changes schluss. The count is the
    // records between plus header and end record: three added records give 5.
    Record z = schluss;
    if (anzahlEintragen) z.Zahl("Z:15", static_cast<int64_t>(records.size()) + 2);
    zeilen.push_back(z.Text());
    return zeilen;
}

std::string Austauschdatei::Text(const std::string& zeilenende) const {
    std::string text;
    // Every line, the last one included, is followed by the line end.
    for (const std::string& z : Zeilen()) text += z + zeilenende;
    return text;
}

// A record shorter than 42 columns never matches. If the column lies past the end of an otherwise
// matching record, std::string::compare throws std::out_of_range.
int32_t Zeile(const Austauschdatei& d, char buchstabe, char subtyp, int32_t spalte, const std::string& text) {
    return d.ZeileVon([&](const std::string& r) {
        return !r.empty() && r[0] == buchstabe && r.size() >= 42 && r[41] == subtyp &&
               r.compare(static_cast<size_t>(spalte) - 1, text.size(), text) == 0;
    });
}

// The same check digit rule as in the G builder: "000001" becomes "0000017".
std::string MitPruefziffer(const std::string& rumpf) {
    int32_t summe = 0;
    int32_t gewicht = 3;
    for (size_t k = rumpf.size(); k-- > 0;) {
        const char c = rumpf[k];
        if (c < '0' || c > '9') throw std::invalid_argument("running number of digits only: " + rumpf);
        summe += (c - '0') * gewicht;
        gewicht = gewicht == 3 ? 1 : 3;
    }
    return rumpf + static_cast<char>('0' + (10 - summe % 10) % 10);
}

// Each maker appends one G record through Neu, sets its keys by field reference and answers it for
// further fields.
Record& Kapitel(Austauschdatei& d, int32_t kapitel, int32_t jahr, const std::string& titel) {
    return d.Neu('G', '1').Zahl("G1:2a", kapitel).Zahl("G1:2c", jahr).Feld("G1:23", titel);
}

Record& Position(Austauschdatei& d, int32_t kapitel, int32_t position, const std::string& titel) {
    return d.Neu('G', '2').Zahl("G2:2a", kapitel).Zahl("G2:3", position).Feld("G2:23", titel);
}

Record& Variablenzeile(Austauschdatei& d, int32_t kapitel, int32_t position, int32_t variable, int32_t zeile,
                       const std::string& text, int32_t einfuegespalte, const std::string& alternative) {
    Record& r = d.Neu('G', '3')
                    .Zahl("G3:2a", kapitel)
                    .Zahl("G3:3", position)
                    .Zahl("G3:4", variable)
                    .Zahl("G3:5", zeile)
                    .Feld("G3:23", text);
    // A zero insertion column and an empty alternative leave their fields blank.
    if (einfuegespalte != 0) r.Zahl("G3:24d", einfuegespalte);
    if (!alternative.empty()) r.Feld("G3:24c", alternative);
    return r;
}

Record& Positionsdaten(Austauschdatei& d, int32_t kapitel, int32_t position, const std::string& einheit,
                       const std::string& preiszeichen, int64_t preis) {
    Record& r = d.Neu('G', '5').Zahl("G5:2a", kapitel).Zahl("G5:3", position).Feld("G5:16", einheit);
    if (!preiszeichen.empty()) r.Feld("G5:18", preiszeichen);
    // A negative price leaves G5:19 blank.
    if (preis >= 0) r.Zahl("G5:19", preis);
    return r;
}

Record& Teilmenge(Austauschdatei& d, int32_t kapitel, int32_t position, const std::string& art) {
    return d.Neu('G', '6').Zahl("G6:2a", kapitel).Zahl("G6:3", position).Feld("G6:13", art);
}

Record& Gliederungszuordnung(Austauschdatei& d, int32_t kapitel, int32_t position, int32_t reihenfolge) {
    return d.Neu('G', '4').Zahl("G4:2a", kapitel).Zahl("G4:3", position).Zahl("G4:24d", reihenfolge);
}

}  // namespace sia451
