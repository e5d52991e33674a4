// Everything here is linear in the size of the file, but for the sort of the
// records when they are out of order. The keys are computed from the records
// where they are needed, never kept for the whole file. Duplicates are found
// through a hash table of the keys, which reports the same record as the
// comparison of each key with all keys before it; and since a file whose keys
// are in order needs no sort, the order is checked on the file as it stands
// and the records are sorted only when the checks have passed and the sort
// would move them.
#include "checker/technisch/TestTechnisch.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "checker/basis/OS_API.h"
#include "checker/basis/Zusatzfunktionen.h"
#include "checker/lauf/SIA451Felder.h"
#include "checker/lauf/TestDaten.h"
#include "checker/technisch/TestTechnisch_Leser.h"
#include "checker/technisch/TestTechnisch_Record.h"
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
template <class Record>
void SchreibeSchluessel(const Record& rec, char16_t* out) {
    const size_t n = rec.size();
    for (const Stueck& st : kStuecke) {
        // The columns the record has, then blanks.
        const size_t von = static_cast<size_t>(st.start) - 1, ende = von + static_cast<size_t>(st.breite);
        size_t k = von;
        for (const size_t bis = std::min(n, ende); k < bis; ++k) *out++ = rec[k];
        for (; k < ende; ++k) *out++ = u' ';
    }
}

bool ZeilenendeUndZahlGleich(const std::u16string& rec, int32_t start, int32_t laenge, double soll) {
    bool ok = true;
    const double v = ZahlAusSpalten(rec, start, laenge, ok);
    return ok && v == soll;
}

// The key of a record of the file, by its line, into a buffer of 56 units:
// for a U record "U" and the line with blanks in front, else the sort key.
class Schluessel {
public:
    explicit Schluessel(const Recordliste& zeilen) : zeilen_(zeilen) {}
    std::u16string_view Von(int32_t zeile, char16_t* puffer) const {
        return Aus(zeilen_.Sicht(static_cast<size_t>(zeile)), zeile, puffer);
    }
    // The same of the record at hand, which stands at the line.
    static std::u16string_view Aus(const Recordsicht& rec, int32_t zeile, char16_t* puffer) {
        if (!rec.empty() && rec[0] == u'U') {
            std::fill(puffer, puffer + kSchluessellaenge, u' ');
            puffer[0] = u'U';
            const std::string ziffern = std::to_string(zeile);
            std::copy(ziffern.begin(), ziffern.end(), puffer + kSchluessellaenge - ziffern.size());
        } else if (const unsigned char* bytes = rec.Bytes()) {
            SchreibeSchluessel(Bytesicht{bytes, rec.size()}, puffer);
        } else {
            SchreibeSchluessel(rec, puffer);
        }
        return std::u16string_view(puffer, kSchluessellaenge);
    }

private:
    const Recordliste& zeilen_;
};

// Compares the keys of two lines: all 56 characters for format version 0,
// the short key (characters 1 to 10 and 46 to 50) otherwise.
int Vergleiche(std::u16string_view a, std::u16string_view b, bool kurz) {
    if (!kurz) return a.compare(b);
    const int c = a.substr(0, 10).compare(b.substr(0, 10));
    return c != 0 ? c : a.substr(45, 5).compare(b.substr(45, 5));
}

// Each byte's place among the characters that the bytes stand for, ordered by
// their codes: bytes compared by their places compare as their characters.
struct Byterang {
    uint8_t rang[256];
    Byterang() {
        int bytes[256];
        for (int b = 0; b < 256; ++b) bytes[b] = b;
        std::sort(bytes, bytes + 256, [](int x, int y) { return kZeichen[x] < kZeichen[y]; });
        for (int k = 0; k < 256; ++k) rang[bytes[k]] = static_cast<uint8_t>(k);
    }
};

// Vergleiche of the sort keys of two records of bytes, taken from the records
// piece by piece, without building the keys: the first piece that differs
// decides, mostly the chapter or the position. Neither may be a U record.
int VergleicheBytes(const Bytesicht& a, const Bytesicht& b, bool kurz) {
    static const Byterang folge;
    const uint8_t* const rang = folge.rang;
    const uint8_t blank = rang[static_cast<unsigned char>(' ')];
    // The pieces of the key, or of the short key (pieces 1 to 3 and 11 to 13).
    static constexpr uint8_t kLang[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    static constexpr uint8_t kKurz[] = {0, 1, 2, 10, 11, 12};
    const uint8_t* const stuecke = kurz ? kKurz : kLang;
    const size_t anzahl = kurz ? std::size(kKurz) : std::size(kLang);
    for (size_t i = 0; i < anzahl; ++i) {
        const Stueck& st = kStuecke[stuecke[i]];
        const size_t von = static_cast<size_t>(st.start) - 1;
        const size_t bis = von + static_cast<size_t>(st.breite);
        for (size_t k = von; k < bis; ++k) {
            const uint8_t x = k < a.n ? rang[a.p[k]] : blank;
            const uint8_t y = k < b.n ? rang[b.p[k]] : blank;
            if (x != y) return x < y ? -1 : 1;
        }
    }
    return 0;
}

uint64_t Streuwert(std::u16string_view s) {
    uint64_t h = 1469598103934665603ULL;
    for (char16_t c : s) h = (h ^ c) * 1099511628211ULL;
    return h;
}

// The duplicate check (2021), fed the keys of the records in file order.
// For format version 0 the keys count in the order of the sorted records:
// the first key that repeats one before it there is the second record, in
// line order, of the smallest key that occurs twice. For other versions in
// file order: the first record whose key repeats an earlier one. U records
// never repeat: their keys hold their lines and begin with "U", which no
// other key does.
class Doppelte {
public:
    Doppelte(const Schluessel& schluessel, bool sortiert) : schluessel_(schluessel), sortiert_(sortiert) {}

    // The key of line k; true when the check is decided (no later key can
    // change it).
    bool Nimm(int32_t k, std::u16string_view s) {
        if (s[0] == u'U') return false;
        const uint32_t h = static_cast<uint32_t>(Streuwert(s) >> 32);
        size_t p = h & (tabelle_.size() - 1);
        while (tabelle_[p].zeile >= 0) {
            if (tabelle_[p].streu == h && schluessel_.Von(tabelle_[p].zeile, b_) == s) {
                Wiederholt(tabelle_[p].zeile, k);
                return !sortiert_;
            }
            p = (p + 1) & (tabelle_.size() - 1);
        }
        tabelle_[p] = Platz{k, h};
        if (++belegt_ * 2 > tabelle_.size()) Wachse();
        return false;
    }

    // The line of the 2021, or -1.
    int32_t Zeile() {
        if (!sortiert_) return ersteWiederholung_;
        int32_t kleinster = -1, zeile = -1;
        char16_t a[kSchluessellaenge];
        for (const auto& w : wiederholt_) {
            if (kleinster < 0 || schluessel_.Von(w.first, a) < schluessel_.Von(kleinster, b_)) {
                kleinster = w.first;
                zeile = w.second.zweite;
            }
        }
        return zeile;
    }

private:
    void Wiederholt(int32_t erste, int32_t k) {
        if (!sortiert_) {
            if (ersteWiederholung_ < 0) ersteWiederholung_ = k;
            return;
        }
        auto it = wiederholt_.find(erste);
        if (it == wiederholt_.end()) {
            wiederholt_.emplace(erste, SuffixKleiner(k, erste) ? Paar{k, erste} : Paar{erste, k});
        } else if (SuffixKleiner(k, it->second.erste)) {
            it->second = Paar{k, it->second.erste};
        } else if (SuffixKleiner(k, it->second.zweite)) {
            it->second.zweite = k;
        }
    }
    void Wachse() {
        std::vector<Platz> groesser(tabelle_.size() * 2);
        for (const Platz& q : tabelle_) {
            if (q.zeile < 0) continue;
            size_t r = q.streu & (groesser.size() - 1);
            while (groesser[r].zeile >= 0) r = (r + 1) & (groesser.size() - 1);
            groesser[r] = q;
        }
        tabelle_ = std::move(groesser);
    }

    const Schluessel& schluessel_;
    const bool sortiert_;
    // Open addressing: the line of a key and 32 bits of its hash, which place
    // it and spare most comparisons of keys. It grows with the keys it holds.
    struct Platz {
        int32_t zeile = -1;
        uint32_t streu = 0;
    };
    std::vector<Platz> tabelle_ = std::vector<Platz>(64);
    size_t belegt_ = 0;
    char16_t b_[kSchluessellaenge];
    // Format version 0: for each key that repeats, its first line and the two
    // lines that come first in the sort.
    struct Paar {
        int32_t erste, zweite;
    };
    std::unordered_map<int32_t, Paar> wiederholt_;
    int32_t ersteWiederholung_ = -1;
};

// Steps 2 to 7 of the test: the header and end records and the record count.
// The number of the first error found, 0 when they pass.
int32_t PruefeKopfUndEnde(const Laufzustand& lauf) {
    const std::u16string erste = lauf.Zeilen.front();
    const std::u16string letzte = lauf.Zeilen.back();
    if (Zeichen(erste, 1) != u'A') return 2011;
    if (Zeichen(letzte, 1) != u'Z') return 2012;
    if (Zeichen(letzte, 62) != u'-') return 2013;
    if (!ZeilenendeUndZahlGleich(erste, 63, 12, 1) || !ZeilenendeUndZahlGleich(letzte, 63, 12, 1)) return 2014;
    if (!ZeilenendeUndZahlGleich(letzte, 46, 13, static_cast<double>(lauf.Zeilenanzahl))) return 2015;
    return 0;
}

// What the pass over the records in file order found.
struct Ordnung {
    int32_t ungeordnet = -1;  // the first line whose key is smaller than the one before it; -1 none
    int32_t doppelt = -1;     // the line of the 2021; -1 none
    bool sortiert = true;     // the records stand in the order the sort would give them
};

// Order and duplicates. One pass over the file in its order makes each key
// once and compares it with the one before; in a file whose keys are in
// order equal keys stand together, so duplicates can only be among neighbours
// of equal keys (equal short keys, for the later format versions), and only
// those are looked up. A file out of order is gone through once more, all its
// keys in a hash table.
// The sort is by the keys followed by the line suffix: a file that passed
// both checks is in that order already, but where records of equal keys stand
// on both sides of line 999999 (the suffix compares as text).
Ordnung PruefeOrdnung(const Recordliste& zeilen, int32_t n, const Schluessel& schluessel, bool kurz) {
    Ordnung o;
    Doppelte nachbarn(schluessel, !kurz);
    char16_t a[kSchluessellaenge], b[kSchluessellaenge];
    char16_t* vorher = a;
    char16_t* jetzt = b;
    bool vorherGenommen = false;
    // The record of line k - 1; its key in vorher where it was built.
    Recordsicht vorherRecord;
    bool vorherGebaut = false;
    auto istU = [](const Recordsicht& r) { return !r.empty() && r[0] == u'U'; };
    for (int32_t k = 0; k < n; ++k) {
        const Recordsicht rec = zeilen.Sicht(static_cast<size_t>(k));
        bool gebaut = false;
        bool genommen = false;
        if (k > 0) {
            // Records of bytes compare where they stand; the keys are
            // built only for U records and for keys that are equal.
            const unsigned char* a = rec.Bytes();
            const unsigned char* b = vorherRecord.Bytes();
            const bool direkt = a && b && !istU(rec) && !istU(vorherRecord);
            int c = 0;
            if (direkt) {
                c = VergleicheBytes(Bytesicht{a, rec.size()}, Bytesicht{b, vorherRecord.size()}, kurz);
            } else {
                if (!vorherGebaut) Schluessel::Aus(vorherRecord, k - 1, vorher);
                c = Vergleiche(Schluessel::Aus(rec, k, jetzt), std::u16string_view(vorher, kSchluessellaenge), kurz);
                gebaut = true;
            }
            if (c < 0) {
                o.ungeordnet = k;
                break;
            }
            if (c == 0) {
                if (!gebaut) {
                    Schluessel::Aus(rec, k, jetzt);
                    if (!vorherGebaut) Schluessel::Aus(vorherRecord, k - 1, vorher);
                    gebaut = true;
                }
                if (SuffixKleiner(k, k - 1)) o.sortiert = false;
                // Neighbours of equal keys: both into the table.
                const std::u16string_view v(vorher, kSchluessellaenge), s(jetzt, kSchluessellaenge);
                if (!vorherGenommen) nachbarn.Nimm(k - 1, v);
                nachbarn.Nimm(k, s);
                genommen = true;
            }
        }
        vorherGenommen = genommen;
        vorherGebaut = gebaut;
        vorherRecord = rec;
        std::swap(vorher, jetzt);
    }
    if (o.ungeordnet < 0) {
        o.doppelt = nachbarn.Zeile();
    } else {
        Doppelte alle(schluessel, !kurz);
        for (int32_t k = 0; k < n; ++k)
            if (alle.Nimm(k, schluessel.Von(k, a))) break;
        o.doppelt = alle.Zeile();
    }
    return o;
}

// Puts the records into the order of their keys followed by their line
// suffixes, and notes the file line of each.
void SortiereRecords(Laufzustand& lauf, const Schluessel& schluessel, bool kurz) {
    char16_t a[kSchluessellaenge], b[kSchluessellaenge];
    auto kleiner = [&](int32_t x, int32_t y) {
        const int c = Vergleiche(schluessel.Von(x, a), schluessel.Von(y, b), kurz);
        return c != 0 ? c < 0 : SuffixKleiner(x, y);
    };
    std::vector<int32_t> folge(static_cast<size_t>(lauf.Zeilenanzahl));
    std::iota(folge.begin(), folge.end(), 0);
    std::sort(folge.begin(), folge.end(), kleiner);
    lauf.Zeilen.Ordne(folge);
    lauf.Zeilennummern.Setze(std::move(folge));
}

// Checks each record against the record layout where it stands;
// AktuellerRecord is left holding the last one, as if each had been made the
// current record. An undefined record type is reported once, for no line.
void PruefeRecords(Laufzustand& lauf) {
    const int32_t n = lauf.Zeilenanzahl;
    Recordpruefung pruefung(lauf);
    for (int32_t k = 0; k < n; ++k) {
        lauf.AktuelleZeile = lauf.Zeilennummern[static_cast<size_t>(k)];
        pruefung.PruefeRecord(lauf.Zeilen.Sicht(static_cast<size_t>(k)));
    }
    if (n > 0) lauf.Zeilen.Kopiere(static_cast<size_t>(n) - 1, lauf.AktuellerRecord);
    if (pruefung.UndefinierterRecordtyp) {
        lauf.AktuelleZeile = -1;
        lauf.AktuellesKapitel = 0;
        lauf.AktuellePosition = 0;
        MeldeFehler(lauf, 2041);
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

    if (const int32_t fehler = PruefeKopfUndEnde(lauf)) {
        MeldeFehler(lauf, fehler);
        return false;
    }

    // The records stand in file order; they are sorted below only where the
    // sort moves them. A duplicate anywhere (2021) goes before a record out
    // of order (2022).
    const int32_t n = lauf.Zeilenanzahl;
    lauf.Zeilennummern.Fortlaufend(static_cast<size_t>(n));
    const Schluessel schluessel(lauf.Zeilen);
    const bool kurz = lauf.Formatversion != 0;
    const Ordnung ordnung = PruefeOrdnung(lauf.Zeilen, n, schluessel, kurz);
    if (ordnung.doppelt >= 0) {
        lauf.AktuelleZeile = ordnung.doppelt;
        MeldeFehler(lauf, 2021);
        return false;
    }
    if (ordnung.ungeordnet >= 0) {
        lauf.AktuelleZeile = ordnung.ungeordnet;
        MeldeFehler(lauf, 2022);
        return false;
    }
    if (!ordnung.sortiert) SortiereRecords(lauf, schluessel, kurz);

    PruefeRecords(lauf);

    if (!lauf.Utf8Datei) lauf.Zeilen.KonvertiereOemNachAnsi();

    return true;
}

}  // namespace orvalis
