// The exchange-file reader and the technical test: reads the file into the
// records of the run, checks the first record (encoding, interface version,
// language code), the header and end records, the uniqueness and the order of
// the records by their sort keys, and then every record against the layout.
//
// Everything here is linear in the size of the file, but for the sort of the
// keys when the records are out of order: duplicates are found through a hash
// table of the keys, which reports the same pair as comparing each key with all
// keys before it.
#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "checker/DialogDeFrIt.h"
#include "checker/Main_Start.h"
#include "checker/OS_API.h"
#include "checker/SIA451Felder.h"
#include "checker/TechnischerTest.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestTechnisch.h"
#include "checker/UTF8_Speicherung.h"
#include "checker/Zusatzfunktionen.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/vbnum.h"

namespace orvalis {
namespace {

constexpr size_t kSchluessellaenge = 56;

int32_t Begrenzt(int64_t n) {
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(n);
}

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

// Replaces every record by KonvertiereText of it. The conversion from the DOS
// code page goes character by character and ends at a NUL, so it is taken
// from KonvertiereText once for every character and then applied in place.
void KonvertiereRecords() {
    static std::vector<char16_t> tabelle;  // 0: the record ends here
    if (tabelle.empty()) {
        tabelle.resize(65536);
        for (uint32_t c = 0; c < 65536; ++c) {
            const std::u16string z = KonvertiereText(std::u16string(1, static_cast<char16_t>(c)));
            tabelle[c] = z.size() == 1 ? z[0] : 0;
        }
    }
    for (std::u16string& z : Zeilen) {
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

std::vector<std::string_view> TeileInZeilen(std::string_view bytes) {
    std::vector<std::string_view> zeilen;
    const size_t n = bytes.size();
    size_t anfang = 0;
    while (anfang < n) {
        size_t cr = bytes.find('\r', anfang);
        if (cr == std::string_view::npos) {
            zeilen.push_back(bytes.substr(anfang));
            break;
        }
        zeilen.push_back(bytes.substr(anfang, cr - anfang));
        anfang = cr + 1;
        if (anfang < n && bytes[anfang] == '\n') ++anfang;
    }
    return zeilen;
}

double ZahlAusSpalten(const std::u16string& record, int32_t start, int32_t laenge, bool& ok) {
    ok = true;
    try {
        return plat::Val(plat::Utf16ToUtf8(FeldInhalt(record, start, laenge)));
    } catch (...) {
        ok = false;
        return 0;
    }
}

void LeseKopfrecord(const std::u16string& kopf) {
    // Each value by itself: a failure leaves that one unchanged.
    auto nimm = [&](std::u16string& wert, int32_t von, int32_t bis) {
        try {
            wert = FeldInhalt(kopf, von, bis - von + 1);
        } catch (...) {
        }
    };
    nimm(ProjektID, 82, 92);
    nimm(Projektname, 93, 122);
    nimm(DokumentID, 123, 137);
    nimm(Dokumentname, 138, 167);
    nimm(Softwarehersteller, 168, 187);
    nimm(Softwarename, 208, 237);
}

bool LeseAustauschdatei() {
    Zeilen.clear();
    Zeilenanzahl = 0;

    std::string bytes;
    int64_t dateilaenge = 0;
    std::vector<std::string_view> zeilen;
    try {
        dateilaenge = plat::Files().FileLen(Austauschdateipfad);
        ZeigeFortschrittText(Uebersetze("Liest Austauschdatei ein"), Begrenzt(dateilaenge));
        bytes = plat::Files().ReadAll(Austauschdateipfad);
        zeilen = TeileInZeilen(bytes);
        // Reading a first line from an empty file is a failure.
        if (zeilen.empty()) throw std::runtime_error("empty");
    } catch (...) {
        MeldeFehler(2001);
        return false;
    }
    const int64_t intervall = dateilaenge / 50;
    int64_t marke = intervall;

    // The first line as read: one character per byte.
    std::u16string erste = ZeileAusBytes(zeilen[0]);
    if (!PruefeUtf8Kennung(erste)) {
        MeldeFehler(2002);
        return false;
    }
    if (Utf8Datei) erste = KonvertiereText(erste);

    if (FeldInhalt(erste, 8, 6) != u"451-92") {
        MeldeFehler(2002);
        return false;
    }

    {
        bool ok = true;
        const double v = ZahlAusSpalten(erste, 14, 2, ok);
        Formatversion = (ok && v >= 11 && v <= 99) ? static_cast<int32_t>(v) : 0;
    }

    // The header values come from the decoded first line, or from a copy
    // converted to ANSI; the first line itself stays as read.
    LeseKopfrecord(Utf8Datei ? erste : KonvertiereText(erste));

    const char16_t sprache = Zeichen(erste, 42);
    if (sprache != u'1' && sprache != u'2' && sprache != u'3') {
        MeldeFehler(2003);
        return false;
    }

    // Every line is cut into records at its lone LFs, as if the lines were
    // joined by LF and the whole text split at every LF. The later lines are
    // cut as bytes and each piece converted by itself: an LF byte is never
    // part of a UTF-8 sequence, so this gives the same records.
    Zeilen.reserve(zeilen.size());
    {
        size_t a = 0;
        for (;;) {
            const size_t lf = erste.find(u'\n', a);
            if (lf == std::u16string::npos) {
                Zeilen.push_back(erste.substr(a));
                break;
            }
            Zeilen.push_back(erste.substr(a, lf - a));
            a = lf + 1;
        }
    }
    for (size_t k = 1; k < zeilen.size(); ++k) {
        const int64_t position = static_cast<int64_t>(zeilen[k].data() - bytes.data()) + 1;
        if (position >= marke) {
            ZeigeFortschritt(Begrenzt(position));
            marke += intervall;
        }
        std::string_view rest = zeilen[k];
        for (;;) {
            const size_t lf = rest.find('\n');
            const std::string_view stueck = rest.substr(0, lf);
            Zeilen.push_back(Utf8Datei ? plat::Utf8ToUtf16(stueck) : ZeileAusBytes(stueck));
            if (lf == std::string_view::npos) break;
            rest.remove_prefix(lf + 1);
        }
    }
    ZeigeFortschritt(Begrenzt(dateilaenge));
    Zeilenanzahl = Begrenzt(static_cast<int64_t>(Zeilen.size()));
    return true;
}

bool IstURecord(const std::u16string& record) { return !record.empty() && record[0] == u'U'; }

std::u16string Sortierschluessel(const std::u16string& rec) {
    std::u16string s(kSchluessellaenge, u' ');
    SchreibeSchluessel(rec, s.data());
    return s;
}

bool TechnischerTest() {
    // The line numbers exist only once the records have been sorted; until
    // then every reader of them finds none.
    Zeilennummern.clear();

    if (!LeseAustauschdatei()) return false;

    const int32_t n = Zeilenanzahl;
    const std::u16string& erste = Zeilen.front();
    const std::u16string& letzte = Zeilen.back();

    if (Zeichen(erste, 1) != u'A') {
        MeldeFehler(2011);
        return false;
    }
    if (Zeichen(letzte, 1) != u'Z') {
        MeldeFehler(2012);
        return false;
    }
    if (Zeichen(letzte, 62) != u'-') {
        MeldeFehler(2013);
        return false;
    }
    if (!ZeilenendeUndZahlGleich(erste, 63, 12, 1) || !ZeilenendeUndZahlGleich(letzte, 63, 12, 1)) {
        MeldeFehler(2014);
        return false;
    }
    if (!ZeilenendeUndZahlGleich(letzte, 46, 13, static_cast<double>(n))) {
        MeldeFehler(2015);
        return false;
    }

    // Sort keys by file line, all in one block of n x 56 characters.
    std::vector<char16_t> block(static_cast<size_t>(n) * kSchluessellaenge);
    auto schluessel = [&](int32_t zeile) {
        return std::u16string_view(block.data() + static_cast<size_t>(zeile) * kSchluessellaenge, kSchluessellaenge);
    };
    for (int32_t i = 0; i < n; ++i) {
        const std::u16string& rec = Zeilen[static_cast<size_t>(i)];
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
        const int c = Formatversion == 0 ? schluessel(a).compare(schluessel(b)) : kurz(a, b);
        return c != 0 ? c < 0 : SuffixKleiner(a, b);
    };
    // A file in order (the usual case) is already sorted: the one check is
    // linear, and the sort would leave every record where it is.
    if (!std::is_sorted(folge.begin(), folge.end(), kleiner)) {
        std::sort(folge.begin(), folge.end(), kleiner);
        std::vector<std::u16string> sortiert(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
            sortiert[static_cast<size_t>(k)] = std::move(Zeilen[static_cast<size_t>(folge[static_cast<size_t>(k)])]);
        Zeilen = std::move(sortiert);
    }
    Zeilennummern = folge;

    // Duplicates: the list of keys in sorted order for version 0, in file order
    // otherwise; the first entry whose key repeats one before it is reported.
    // The keys seen so far are kept in an open hash table of their lines.
    {
        size_t groesse = 16;
        while (groesse < static_cast<size_t>(n) * 2) groesse *= 2;
        std::vector<int32_t> tabelle(groesse, -1);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t zeile = Formatversion == 0 ? folge[static_cast<size_t>(k)] : k;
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
                AktuelleZeile = zeile;
                MeldeFehler(2021);
                return false;
            }
            tabelle[p] = zeile;
        }
    }

    // Order, line by line in the file.
    for (int32_t k = 1; k < n; ++k) {
        const int c = Formatversion == 0 ? schluessel(k).compare(schluessel(k - 1)) : kurz(k, k - 1);
        if (c < 0) {
            AktuelleZeile = k;
            MeldeFehler(2022);
            return false;
        }
    }
    block.clear();
    block.shrink_to_fit();

    BildeZeichensatz();
    UndefinierterRecordtyp = false;
    for (int32_t k = 0; k < n; ++k) {
        // The record is lent to the check and given back, not copied.
        std::swap(AktuellerRecord, Zeilen[static_cast<size_t>(k)]);
        AktuelleZeile = Zeilennummern[static_cast<size_t>(k)];
        PruefeRecord();
        std::swap(AktuellerRecord, Zeilen[static_cast<size_t>(k)]);
    }
    AktuellerRecord = Zeilen.back();
    if (UndefinierterRecordtyp) {
        AktuelleZeile = -1;
        AktuellesKapitel = 0;
        AktuellePosition = 0;
        MeldeFehler(2041);
    }

    if (!Utf8Datei) KonvertiereRecords();

    return true;
}

}  // namespace orvalis
