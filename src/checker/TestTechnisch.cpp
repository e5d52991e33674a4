// Everything here is linear in the size of the file, but for the sort of the
// keys when the records are out of order: duplicates are found through a hash
// table of the keys, which reports the same pair as comparing each key with all
// keys before it.
#include "checker/TestTechnisch.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "checker/Laufzustand.h"
#include "checker/OS_API.h"
#include "checker/SIA451Felder.h"
#include "checker/TestTechnisch_Leser.h"
#include "checker/TestTechnisch_Record.h"
#include "checker/Zusatzfunktionen.h"
#include "platform/codepage.h"

namespace orvalis {
namespace {

constexpr size_t kSchluessellaenge = 56;

// The character at a column (from 1), or 0 where the record is shorter.
char16_t Zeichen(const std::u16string& s, int32_t spalte) {
    if (spalte < 1 || static_cast<size_t>(spalte) > s.size()) return 0;
    return s[static_cast<size_t>(spalte) - 1];
}

// Whether the line suffix of line a sorts before that of line b: the suffix is
// the line's decimal digits with blanks in front up to 6 characters, and the
// suffixes are compared as texts (which, past 999999 lines, is not the order of
// the numbers).
bool SuffixKleiner(int32_t a, int32_t b) {
    if (a < 1000000 && b < 1000000) return a < b;
    const std::string sa = PadLeft(std::to_string(a), 6);
    const std::string sb = PadLeft(std::to_string(b), 6);
    return sa < sb;
}

// The fourteen pieces of the sort key: record columns and width. Each piece
// is the record's columns, padded with blanks on the right to the width.
struct Stueck {
    int32_t start, breite;
};
constexpr Stueck kStuecke[] = {{1, 1},    {2, 3},   {8, 6},   {82, 5},  {18, 6},  {24, 6},  {87, 6},
                               {129, 6},  {30, 3},  {33, 3},  {42, 1},  {14, 2},  {16, 2},  {123, 6}};

// Writes the 56 characters of the sort key of the record to out.
void SchreibeSchluessel(const std::u16string& rec, char16_t* out) {
    const size_t n = rec.size();
    for (const Stueck& st : kStuecke) {
        for (int32_t k = 0; k < st.breite; ++k) {
            const size_t spalte = static_cast<size_t>(st.start + k);
            *out++ = spalte <= n ? rec[spalte - 1] : u' ';
        }
    }
}

bool ZeilenendeUndZahlGleich(const std::u16string& rec, int32_t start, int32_t laenge, double soll) {
    bool ok = true;
    const double v = ZahlAusSpalten(rec, start, laenge, ok);
    return ok && v == soll;
}

// Replaces every record by its conversion from the DOS code page to ANSI. The
// conversion goes character by character and ends at a NUL, so it is taken
// from OemNachAnsi once for every character and then applied in place.
void KonvertiereRecords(std::vector<std::u16string>& zeilen) {
    static const std::vector<char16_t> tabelle = [] {
        std::vector<char16_t> t(65536);  // 0: the record ends here
        for (uint32_t c = 0; c < 65536; ++c) {
            const std::u16string z = OemNachAnsi(std::u16string(1, static_cast<char16_t>(c)));
            t[c] = z.size() == 1 ? z[0] : 0;
        }
        return t;
    }();
    for (std::u16string& z : zeilen) {
        for (size_t k = 0; k < z.size(); ++k) {
            const char16_t c = tabelle[z[k]];
            if (c == 0) {
                z.resize(k);
                break;
            }
            z[k] = c;
        }
    }
}

}  // namespace

bool IstURecord(const std::u16string& record) { return !record.empty() && record[0] == u'U'; }

std::u16string Sortierschluessel(const std::u16string& rec) {
    std::u16string s(kSchluessellaenge, u' ');
    SchreibeSchluessel(rec, s.data());
    return s;
}

bool TechnischerTest(Laufzustand& lauf) {
    // The line numbers exist only once the records have been sorted; until
    // then every reader of them finds none.
    lauf.Zeilennummern.clear();

    if (!LeseAustauschdatei(lauf)) return false;

    const int32_t n = lauf.Zeilenanzahl;
    const std::u16string& erste = lauf.Zeilen.front();
    const std::u16string& letzte = lauf.Zeilen.back();

    if (Zeichen(erste, 1) != u'A') {
        MeldeFehler(lauf, 2011);
        return false;
    }
    if (Zeichen(letzte, 1) != u'Z') {
        MeldeFehler(lauf, 2012);
        return false;
    }
    if (Zeichen(letzte, 62) != u'-') {
        MeldeFehler(lauf, 2013);
        return false;
    }
    if (!ZeilenendeUndZahlGleich(erste, 63, 12, 1) || !ZeilenendeUndZahlGleich(letzte, 63, 12, 1)) {
        MeldeFehler(lauf, 2014);
        return false;
    }
    if (!ZeilenendeUndZahlGleich(letzte, 46, 13, static_cast<double>(n))) {
        MeldeFehler(lauf, 2015);
        return false;
    }

    // Sort keys by file line, all in one block of n x 56 characters.
    std::vector<char16_t> block(static_cast<size_t>(n) * kSchluessellaenge);
    auto schluessel = [&](int32_t zeile) {
        return std::u16string_view(block.data() + static_cast<size_t>(zeile) * kSchluessellaenge, kSchluessellaenge);
    };
    for (int32_t i = 0; i < n; ++i) {
        const std::u16string& rec = lauf.Zeilen[static_cast<size_t>(i)];
        char16_t* ziel = block.data() + static_cast<size_t>(i) * kSchluessellaenge;
        if (IstURecord(rec)) {
            // "U", then the line with blanks in front up to 55 characters.
            const std::u16string s = u"U" + PadLeft(plat::Cp1252ToUtf16(std::to_string(i)), 55);
            std::copy(s.begin(), s.end(), ziel);
        } else {
            SchreibeSchluessel(rec, ziel);
        }
    }
    auto kurz = [&](int32_t a, int32_t b) {
        const std::u16string_view x = schluessel(a), y = schluessel(b);
        const int c = x.substr(0, 10).compare(y.substr(0, 10));
        return c != 0 ? c : x.substr(45, 5).compare(y.substr(45, 5));
    };

    // The sort. Every key ends with its line, so no two keys are equal and any
    // correct sort gives the one order the keys define.
    std::vector<int32_t> folge(static_cast<size_t>(n));
    std::iota(folge.begin(), folge.end(), 0);
    auto kleiner = [&](int32_t a, int32_t b) {
        const int c = lauf.Formatversion == 0 ? schluessel(a).compare(schluessel(b)) : kurz(a, b);
        return c != 0 ? c < 0 : SuffixKleiner(a, b);
    };
    // A file in order (the usual case) is already sorted: the one check is
    // linear, and the sort would leave every record where it is.
    if (!std::is_sorted(folge.begin(), folge.end(), kleiner)) {
        std::sort(folge.begin(), folge.end(), kleiner);
        std::vector<std::u16string> sortiert(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
            sortiert[static_cast<size_t>(k)] = std::move(lauf.Zeilen[static_cast<size_t>(folge[static_cast<size_t>(k)])]);
        lauf.Zeilen = std::move(sortiert);
    }
    lauf.Zeilennummern = folge;

    // Duplicates: the list of keys in sorted order for version 0, in file order
    // otherwise; the first entry whose key repeats one before it is reported.
    // The keys seen so far are kept in an open hash table of their lines.
    {
        size_t groesse = 16;
        while (groesse < static_cast<size_t>(n) * 2) groesse *= 2;
        std::vector<int32_t> tabelle(groesse, -1);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t zeile = lauf.Formatversion == 0 ? folge[static_cast<size_t>(k)] : k;
            const std::u16string_view s = schluessel(zeile);
            uint64_t h = 1469598103934665603ULL;
            for (char16_t c : s) h = (h ^ c) * 1099511628211ULL;
            size_t p = static_cast<size_t>(h) & (groesse - 1);
            bool doppelt = false;
            while (tabelle[p] >= 0) {
                if (schluessel(tabelle[p]) == s) {
                    doppelt = true;
                    break;
                }
                p = (p + 1) & (groesse - 1);
            }
            if (doppelt) {
                lauf.AktuelleZeile = zeile;
                MeldeFehler(lauf, 2021);
                return false;
            }
            tabelle[p] = zeile;
        }
    }

    // Order, line by line in the file.
    for (int32_t k = 1; k < n; ++k) {
        const int c = lauf.Formatversion == 0 ? schluessel(k).compare(schluessel(k - 1)) : kurz(k, k - 1);
        if (c < 0) {
            lauf.AktuelleZeile = k;
            MeldeFehler(lauf, 2022);
            return false;
        }
    }
    block.clear();
    block.shrink_to_fit();

    Recordpruefung pruefung(lauf);
    for (int32_t k = 0; k < n; ++k) {
        // The record is lent to the check and given back, not copied.
        std::swap(lauf.AktuellerRecord, lauf.Zeilen[static_cast<size_t>(k)]);
        lauf.AktuelleZeile = lauf.Zeilennummern[static_cast<size_t>(k)];
        pruefung.PruefeRecord();
        std::swap(lauf.AktuellerRecord, lauf.Zeilen[static_cast<size_t>(k)]);
    }
    lauf.AktuellerRecord = lauf.Zeilen.back();
    if (pruefung.UndefinierterRecordtyp) {
        lauf.AktuelleZeile = -1;
        lauf.AktuellesKapitel = 0;
        lauf.AktuellePosition = 0;
        MeldeFehler(lauf, 2041);
    }

    if (!lauf.Utf8Datei) KonvertiereRecords(lauf.Zeilen);

    return true;
}

}  // namespace orvalis
