/*
 * Holds the SIA 451 field table as a constant array of field reference, first column and length,
 * and turns it into a Recordlayout for one format version, dropping the B9 rows unless that
 * version is 0. Each layout keeps its rows three ways: as tab-separated texts, as Felddefinition
 * values, and grouped under the first two characters of the reference, so a record key finds its
 * rows by lookup. Layout builds the run's table on its first call and returns that same object
 * afterwards. FeldInhalt cuts 1-based column ranges from a record, and ZahlAusSpalten reads a
 * number from such a range.
 */
#include "checker/lauf/SIA451Felder.h"

#include <new>

#include "checker/lauf/TestDaten.h"
#include "platform/unicode.h"
#include "platform/vbnum.h"

namespace orvalis {
namespace {

// One table row: feld points at a static literal, and start counts columns from 1.
struct Zeile {
    const char16_t* feld;
    int32_t start;
    int32_t laenge;
};

// In table order: G1 to G6, B0 to B6, B9, C0, C1, C5, A, Z.
const Zeile kZeilen[] = {
    {u"G1:1", 1, 1},
    {u"G1:2a", 2, 3},
    {u"G1:2c", 6, 2},
    {u"G1:11", 42, 1},
    {u"G1:23", 93, 30},
    {u"G1:24e", 138, 30},
    {u"G2:1", 1, 1},
    {u"G2:2a", 2, 3},
    {u"G2:3", 8, 6},
    {u"G2:11", 42, 1},
    {u"G2:23", 93, 30},
    {u"G3:1", 1, 1},
    {u"G3:2a", 2, 3},
    {u"G3:3", 8, 6},
    {u"G3:4", 14, 2},
    {u"G3:5", 16, 2},
    {u"G3:11", 42, 1},
    {u"G3:23", 93, 30},
    {u"G3:24c", 135, 1},
    {u"G3:24d", 136, 2},
    {u"G4:1", 1, 1},
    {u"G4:2a", 2, 3},
    {u"G4:3", 8, 6},
    {u"G4:6", 18, 6},
    {u"G4:7", 24, 6},
    {u"G4:8", 30, 3},
    {u"G4:9", 33, 3},
    {u"G4:11", 42, 1},
    {u"G4:21", 82, 5},
    {u"G4:22", 87, 6},
    {u"G4:24b", 129, 6},
    {u"G4:24c", 135, 1},
    {u"G4:24d", 136, 2},
    {u"G5:1", 1, 1},
    {u"G5:2a", 2, 3},
    {u"G5:3", 8, 6},
    {u"G5:11", 42, 1},
    {u"G5:16", 59, 2},
    {u"G5:18", 62, 1},
    {u"G5:19", 63, 12},
    {u"G6:1", 1, 1},
    {u"G6:2a", 2, 3},
    {u"G6:3", 8, 6},
    {u"G6:6", 18, 6},
    {u"G6:7", 24, 6},
    {u"G6:8", 30, 3},
    {u"G6:9", 33, 3},
    {u"G6:10", 36, 6},
    {u"G6:11", 42, 1},
    {u"G6:13", 44, 1},
    {u"G6:14", 45, 1},
    {u"G6:15", 46, 13},
    {u"G6:18", 62, 1},
    {u"G6:19", 63, 12},
    {u"G6:20", 75, 7},
    {u"G6:21", 82, 5},
    {u"G6:22", 87, 6},
    {u"G6:24a", 123, 6},
    {u"G6:24b", 129, 6},
    {u"G6:24d", 136, 2},
    {u"B0:1", 1, 1},
    {u"B0:2a", 2, 3},
    {u"B0:2c", 6, 2},
    {u"B0:10", 36, 6},
    {u"B0:11", 42, 1},
    {u"B0:19", 63, 12},
    {u"B1:1", 1, 1},
    {u"B1:2a", 2, 3},
    {u"B1:11", 42, 1},
    {u"B1:21", 82, 5},
    {u"B1:23", 93, 30},
    {u"B1:24e", 138, 30},
    {u"B2:1", 1, 1},
    {u"B2:2a", 2, 3},
    {u"B2:6", 18, 6},
    {u"B2:7", 24, 6},
    {u"B2:11", 42, 1},
    {u"B2:20", 75, 7},
    {u"B2:23", 93, 30},
    {u"B2:24e", 138, 30},
    {u"B3:1", 1, 1},
    {u"B3:2a", 2, 3},
    {u"B3:11", 42, 1},
    {u"B3:16", 59, 2},
    {u"B3:22", 87, 6},
    {u"B3:23", 93, 30},
    {u"B3:24e", 138, 30},
    {u"B4:1", 1, 1},
    {u"B4:2a", 2, 3},
    {u"B4:11", 42, 1},
    {u"B4:20", 75, 7},
    {u"B4:23", 93, 30},
    {u"B4:24b", 129, 6},
    {u"B4:24e", 138, 30},
    {u"B5:1", 1, 1},
    {u"B5:2a", 2, 3},
    {u"B5:8", 30, 3},
    {u"B5:11", 42, 1},
    {u"B5:20", 75, 7},
    {u"B5:23", 93, 30},
    {u"B5:24c-d", 135, 3},
    {u"B5:24e", 138, 30},
    {u"B6:1", 1, 1},
    {u"B6:2a", 2, 3},
    {u"B6:8", 30, 3},
    {u"B6:9", 33, 3},
    {u"B6:11", 42, 1},
    {u"B6:20", 75, 7},
    {u"B6:23", 93, 30},
    {u"B6:24e", 138, 30},
    {u"B9:1", 1, 1},
    {u"B9:6", 18, 6},
    {u"B9:7", 24, 6},
    {u"B9:8", 30, 3},
    {u"B9:9", 33, 3},
    {u"B9:11", 42, 1},
    {u"B9:14", 45, 1},
    {u"B9:15", 46, 13},
    {u"B9:18", 62, 1},
    {u"B9:19", 63, 12},
    {u"B9:21", 82, 5},
    {u"B9:22", 87, 6},
    {u"C0:1", 1, 1},
    {u"C0:2a", 2, 3},
    {u"C0:11", 42, 1},
    {u"C0:14", 45, 1},
    {u"C0:15-16", 46, 15},
    {u"C1:1", 1, 1},
    {u"C1:2a", 2, 3},
    {u"C1:2b", 5, 1},
    {u"C1:2c", 6, 2},
    {u"C1:5", 16, 2},
    {u"C1:10", 36, 6},
    {u"C1:11", 42, 1},
    {u"C1:13", 44, 1},
    {u"C1:14", 45, 1},
    {u"C1:15-16", 46, 15},
    {u"C1:17", 61, 1},
    {u"C1:18", 62, 1},
    {u"C1:19", 63, 12},
    {u"C1:20a", 75, 1},
    {u"C1:20b", 76, 6},
    {u"C1:23", 93, 30},
    {u"C1:24e", 138, 30},
    {u"C5:1", 1, 1},
    {u"C5:2a", 2, 3},
    {u"C5:3a", 8, 3},
    {u"C5:6", 18, 6},
    {u"C5:7", 24, 6},
    {u"C5:8", 30, 3},
    {u"C5:9", 33, 3},
    {u"C5:11", 42, 1},
    {u"C5:21", 82, 5},
    {u"C5:22", 87, 6},
    {u"C5:24b", 129, 6},
    {u"C5:24d", 136, 2},
    {u"A:1", 1, 1},
    {u"A:2", 2, 6},
    {u"A:3", 8, 6},
    {u"A:4", 14, 2},
    {u"A:5", 16, 2},
    {u"A:6-7", 18, 12},
    {u"A:8-10", 30, 12},
    {u"A:11", 42, 1},
    {u"A:12", 43, 1},
    {u"A:13", 44, 1},
    {u"A:14", 45, 1},
    {u"A:15", 46, 13},
    {u"A:16-18", 59, 4},
    {u"A:19", 63, 12},
    {u"A:20", 75, 7},
    {u"A:21-22", 82, 11},
    {u"A:23", 93, 30},
    {u"A:24a-d", 123, 15},
    {u"A:24e", 138, 30},
    {u"A:24f", 168, 20},
    {u"A:24g", 188, 20},
    {u"A:24h", 208, 30},
    {u"A:24i", 238, 19},
    {u"Z:1", 1, 1},
    {u"Z:2", 2, 6},
    {u"Z:3", 8, 6},
    {u"Z:4-5", 14, 4},
    {u"Z:6-7", 18, 12},
    {u"Z:8-10", 30, 12},
    {u"Z:15", 46, 13},
    {u"Z:18", 62, 1},
    {u"Z:19", 63, 12},
    {u"Z:20", 75, 7},
    {u"Z:21-22", 82, 11},
    {u"Z:23", 93, 30},
    {u"Z:24a-d", 123, 15},
    {u"Z:24e", 138, 30},
    {u"Z:24f", 168, 20},
    {u"Z:24g", 188, 20},
    {u"Z:24h-i", 208, 49},
};

// Every reference in kZeilen has at least three characters, so reading feld[1] stays inside the
// literal.
bool IstB9(const Zeile& z) { return z.feld[0] == u'B' && z.feld[1] == u'9'; }

// Decimal digits are ASCII, so widening each char to char16_t gives the same text in UTF-16.
std::u16string Zahl(int32_t n) {
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

}  // namespace

std::u16string FeldInhalt(const std::u16string& text, int32_t start, int32_t length) {
    // A start past the end would make substr throw, so it is turned away here along with the other
    // out-of-range cases.
    if (start < 1 || length <= 0 || static_cast<size_t>(start) > text.size()) return {};
    // substr clamps the length to what is left: for a 10-unit text, start 8 and length 6 give
    // substr(7, 6), the three units of columns 8 to 10.
    return text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(length));
}

double ZahlAusSpalten(const std::u16string& record, int32_t start, int32_t laenge, bool& ok) {
    ok = true;
    try {
        return plat::Val(plat::Utf16ToUtf8(FeldInhalt(record, start, laenge)));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        ok = false;
        return 0;
    }
}

bool ZerlegeFelddefinition(const std::u16string& zeile, Felddefinition& ergebnis) {
    const size_t t1 = zeile.find(u'\t');
    if (t1 == std::u16string::npos) return false;
    const size_t t2 = zeile.find(u'\t', t1 + 1);
    if (t2 == std::u16string::npos) return false;
    auto zahl = [](const std::u16string& s, int32_t& out) {
        // Nine digits at most, so the largest value, 999999999, fits in int32_t; an empty part or
        // any non-digit, including a third tab in the length part, rejects the row.
        if (s.empty() || s.size() > 9) return false;
        int32_t n = 0;
        for (char16_t c : s) {
            if (c < u'0' || c > u'9') return false;
            n = n * 10 + (c - u'0');
        }
        out = n;
        return true;
    };
    Felddefinition f;
    f.Feld = zeile.substr(0, t1);
    if (!zahl(zeile.substr(t1 + 1, t2 - t1 - 1), f.Start) || !zahl(zeile.substr(t2 + 1), f.Laenge))
        return false;
    // ergebnis is written only on success, so after false it still holds what it held before.
    ergebnis = f;
    return true;
}

Recordlayout::Recordlayout(int32_t formatversion) {
    for (const Zeile& z : kZeilen) {
        if (IstB9(z) && formatversion != 0) continue;
        zeilen_.push_back(std::u16string(z.feld) + u'\t' + Zahl(z.start) + u'\t' + Zahl(z.laenge));
        Felddefinition f;
        f.Feld = z.feld;
        f.Start = z.start;
        f.Laenge = z.laenge;
        felder_.push_back(f);
        // The key is the first two characters of the reference: "G2:3" goes under "G2" and "A:1"
        // under "A:", the same keys Recordschluessel makes.
        jeSchluessel_[f.Feld.substr(0, 2)].push_back(f);
    }
}

const std::vector<Felddefinition>& Recordlayout::FelderVon(const std::u16string& schluessel) const {
    // An empty list local to the function gives an unknown key a reference that stays valid after
    // the return.
    static const std::vector<Felddefinition> keine;
    auto it = jeSchluessel_.find(schluessel);
    return it == jeSchluessel_.end() ? keine : it->second;
}

const Felddefinition* Recordlayout::FeldAnSpalte(const std::u16string& schluessel, int32_t spalte) const {
    auto deckt = [spalte](const Felddefinition& f) {
        // Covers columns Start to Start + Laenge - 1, with the sum in int64_t so it cannot
        // overflow. For key "G2" and column 10, G2:1 (column 1) and G2:2a (2 to 4) miss, and G2:3
        // (8 to 13) is returned.
        return f.Start <= spalte && static_cast<int64_t>(spalte) < static_cast<int64_t>(f.Start) + f.Laenge;
    };
    if (schluessel.size() == 2) {
        for (const Felddefinition& f : FelderVon(schluessel))
            if (deckt(f)) return &f;
        return nullptr;
    }
    // Keys of any other length fall back to a prefix scan of all rows: "G" matches every G row,
    // and an empty key matches every row.
    for (const Felddefinition& f : felder_)
        if (f.Feld.compare(0, schluessel.size(), schluessel) == 0 && deckt(f)) return &f;
    return nullptr;
}

const Recordlayout& Layout(Laufzustand& lauf) {
    // The table is built with the Formatversion of this moment; a later change of Formatversion
    // leaves the built table as it is.
    if (!lauf.Feldtabelle) lauf.Feldtabelle.emplace(lauf.Formatversion);
    return *lauf.Feldtabelle;
}

const std::vector<std::u16string>& Felddefinitionen(Laufzustand& lauf) { return Layout(lauf).Zeilen(); }

}  // namespace orvalis
