// The record checks of the technical test: no record longer than 256
// characters, blanks between the fields of the layout table and after its last
// field, and only allowed characters inside the fields. U records have no
// layout; only their characters are tested.
#include <algorithm>
#include <bitset>
#include <map>
#include <memory>

#include "checker/SIA451Felder.h"
#include "checker/TechnischerTest.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/UTF8_Speicherung.h"
#include "platform/codepage.h"

namespace orvalis {

std::u16string Zeichensatz;
int32_t NaechsteSpalte = 1;
bool UndefinierterRecordtyp = false;

namespace {

struct Feld {
    int32_t start;
    int32_t laenge;
};

// The rows of the layout table by record key (the first two characters of a
// row), in table order. Made from the table once, so that a record finds its
// rows without going through the whole table.
struct Layout {
    bool gebaut = false;
    std::map<std::u16string, std::vector<Feld>> felder;
};
Layout gLayout;

// Whether a character occurs in Zeichensatz, for every UTF-16 unit; made when
// Zeichensatz is built.
std::unique_ptr<std::bitset<65536>> gErlaubt;

void BaueLayout() {
    gLayout.felder.clear();
    for (const std::u16string& zeile : Felddefinitionen()) {
        Felddefinition f;
        if (zeile.size() < 2 || !ZerlegeFelddefinition(zeile, f)) continue;
        gLayout.felder[zeile.substr(0, 2)].push_back(Feld{f.Start, f.Laenge});
    }
    gLayout.gebaut = true;
}

void BaueErlaubt() {
    gErlaubt = std::make_unique<std::bitset<65536>>();
    for (char16_t c : Zeichensatz) gErlaubt->set(c);
}

const std::bitset<65536>& Erlaubt() {
    if (!gErlaubt) BaueErlaubt();
    return *gErlaubt;
}

bool ErlaubtesByte(int b, int32_t formatversion) {
    if (b >= 32 && b <= 126) return true;
    if (b >= 128 && b <= 168) return true;
    if (b >= 171 && b <= 175) return true;
    if (b >= 181 && b <= 183) return true;
    if (b >= 189 && b <= 190) return true;
    if (b >= 198 && b <= 199) return true;
    if (b >= 207 && b <= 212) return true;
    if (b >= 214 && b <= 216) return true;
    if (b >= 221 && b <= 222) return true;
    if (b >= 224 && b <= 239) return true;
    if (b == 241) return true;
    if (b >= 243 && b <= 245) return true;
    if (b >= 248 && b <= 250) return true;
    // ³ and ² came with format version 11.
    if ((b == 252 || b == 253) && formatversion >= 11) return true;
    return false;
}

// The 27 characters that Windows-1252 puts at the bytes 128 to 159.
bool IstAnsiSonderzeichen(char16_t c) {
    switch (c) {
        case 0x20AC: case 0x201A: case 0x0192: case 0x201E: case 0x2026: case 0x2020:
        case 0x2021: case 0x02C6: case 0x2030: case 0x0160: case 0x2039: case 0x0152:
        case 0x017D: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x2022:
        case 0x2013: case 0x2014: case 0x02DC: case 0x2122: case 0x0161: case 0x203A:
        case 0x0153: case 0x017E: case 0x0178:
            return true;
        default:
            return false;
    }
}

int32_t Laenge(const std::u16string& s) { return static_cast<int32_t>(s.size()); }

}  // namespace

void BildeZeichensatz() {
    Zeichensatz.clear();
    for (int b = 0; b < 256; ++b)
        if (ErlaubtesByte(b, Formatversion))
            Zeichensatz.push_back(static_cast<char16_t>(plat::Cp1252ToUnicode(static_cast<unsigned char>(b))));
    BaueErlaubt();
    // The layout table of the run is the one built now, with the file's version.
    BaueLayout();
}

void PruefeRecord() {
    const std::u16string& rec = AktuellerRecord;
    const int32_t n = Laenge(rec);

    if (n > 256) MeldeFehlerSpalte(2032, 257);

    if (n >= 1 && rec[0] == u'U') {
        if (!Utf8Datei) {
            for (int32_t s = 2; s <= n; ++s)
                if (rec[static_cast<size_t>(s) - 1] < 32) MeldeFehlerSpalte(2031, s);
        }
        return;
    }

    std::u16string schluessel;
    if (n >= 1 && (rec[0] == u'A' || rec[0] == u'Z')) {
        schluessel = rec.substr(0, 1) + u':';
    } else {
        if (n >= 1) schluessel.push_back(rec[0]);
        if (n >= 42) schluessel.push_back(rec[41]);
    }

    if (!gLayout.gebaut) BaueLayout();
    auto it = gLayout.felder.find(schluessel);
    if (it == gLayout.felder.end() || it->second.empty()) {
        UndefinierterRecordtyp = true;
        return;
    }
    for (const Feld& f : it->second) PruefeFeld(f.start, f.laenge);
    PruefeFeld(257, 0);
}

void PruefeFeld(int32_t start, int32_t laenge) {
    const std::u16string& rec = AktuellerRecord;
    const int32_t n = Laenge(rec);

    if (start == 1) NaechsteSpalte = 1;

    if (NaechsteSpalte < start) {
        const int32_t bis = std::min(start - 1, n);
        for (int32_t s = std::max(NaechsteSpalte, int32_t{1}); s <= bis; ++s) {
            if (rec[static_cast<size_t>(s) - 1] != u' ') {
                MeldeFehlerSpalte(2032, s);
                break;
            }
        }
    }

    NaechsteSpalte = start + laenge;

    if (Utf8Datei) {
        PruefeFeldUtf8(start, laenge);
        return;
    }

    const std::bitset<65536>& erlaubt = Erlaubt();
    const int32_t ende = std::min(start + laenge - 1, n);
    for (int32_t s = std::max(start, int32_t{1}); s <= ende; ++s)
        if (!erlaubt.test(rec[static_cast<size_t>(s) - 1])) MeldeFehlerSpalte(2031, s);
}

void PruefeFeldUtf8(int32_t start, int32_t laenge) {
    const std::u16string& rec = AktuellerRecord;
    const int32_t ende = std::min(start + laenge - 1, Laenge(rec));
    const int32_t anfang = std::max(start, int32_t{1});

    // Control characters first, then what Windows-1252 cannot hold.
    for (int32_t s = anfang; s <= ende; ++s) {
        const char16_t c = rec[static_cast<size_t>(s) - 1];
        if (c <= 31 || (c >= 127 && c <= 159)) MeldeFehlerSpalte(2031, s);
    }
    for (int32_t s = anfang; s <= ende; ++s) {
        const char16_t c = rec[static_cast<size_t>(s) - 1];
        if (c > 255 && !IstAnsiSonderzeichen(c)) MeldeFehlerSpalte(2031, s);
    }
}

void ResetRecordpruefung() {
    Zeichensatz.clear();
    NaechsteSpalte = 1;
    UndefinierterRecordtyp = false;
    gLayout = Layout{};
    gErlaubt.reset();
}

}  // namespace orvalis
