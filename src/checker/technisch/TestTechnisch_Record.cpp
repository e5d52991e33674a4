/*
 * Checks each record of the exchange file against the layout table of its record type: the length
 * limit of 256 columns, blanks in the gaps between fields and after the last field, and only
 * allowed characters inside fields. The constructor builds the allowed set once for the run's
 * format version. Pruefe looks up a record's fields by its key, caching the last key. For byte
 * records of files without the UTF-8 mark it first tries a per-type column mask, and falls back to
 * the field walk. PruefeFeld carries NaechsteSpalte from call to call, so the fields must be
 * walked in order and closed with the call for column 257.
 */
#include "checker/technisch/TestTechnisch_Record.h"

#include <algorithm>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "checker/lauf/Recordliste.h"
#include "checker/lauf/SIA451Felder.h"
#include "checker/lauf/TestDaten.h"
#include "platform/codepage.h"

namespace orvalis {
namespace {

// Byte values in the file's own encoding that may appear in a field. For example, 65 is allowed,
// while 10 and 127 are not.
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

// The size is narrowed to int32_t so column arithmetic stays signed.
template <class R>
int32_t Laenge(const R& s) {
    return static_cast<int32_t>(s.size());
}

}  // namespace

// layout_ is bound before the character set is built, so the record checks always use the layout
// and the characters of the same Formatversion.
Recordpruefung::Recordpruefung(Laufzustand& lauf) : lauf_(lauf), layout_(Layout(lauf)) {
    BildeZeichensatz(lauf.Formatversion);
}

// Row 0 of passt_ accepts every byte, row 1 only a blank and row 2 only an allowed byte. These
// rows match the codes in Spaltenmaske::art, so the scalar tail of AllesWieVerlangt is a single
// table lookup.
void Recordpruefung::BildeZeichensatz(int32_t formatversion) {
    Zeichensatz.clear();
    for (int b = 0; b < 256; ++b)
        if (ErlaubtesByte(b, formatversion))
            Zeichensatz.push_back(static_cast<char16_t>(plat::Cp1252ToUnicode(static_cast<unsigned char>(b))));
    erlaubt_ = std::make_unique<std::bitset<65536>>();
    for (char16_t c : Zeichensatz) erlaubt_->set(c);
    for (int b = 0; b < 256; ++b) {
        erlaubtesByte_[b] = erlaubt_->test(kZeichen[b]);
        passt_[0][b] = true;
        passt_[1][b] = b == ' ';
        passt_[2][b] = erlaubtesByte_[b];
    }
}

// A mask is identified by the address of the field vector. It is kept in a unique_ptr, so pointers
// to it stay valid when masken_ grows.
const Recordpruefung::Spaltenmaske& Recordpruefung::MaskeVon(const std::vector<Felddefinition>& felder) {
    if (letzteMaske_ && letzteMaske_->felder == &felder) return *letzteMaske_;
    for (const auto& m : masken_)
        if (m->felder == &felder) return *(letzteMaske_ = m.get());
    auto m = std::make_unique<Spaltenmaske>();
    m->felder = &felder;
    // The walk of PruefeFeld over a record of 256 columns.
    bool brauchbar = !felder.empty() && felder.front().Start == 1;
    auto setze = [&](int32_t von, int32_t bis, uint8_t art) {
        for (int32_t s = std::max(von, int32_t{1}); s <= std::min(bis, int32_t{256}); ++s) {
            if (m->art[s - 1] != 0) brauchbar = false;  // checked twice
            m->art[s - 1] = art;
        }
    };
    int32_t naechste = 1;
    // Mirrors PruefeFeld. For fields (1,3) and (6,2), columns 1–3 and 6–7 ask for a character, 4–5
    // and 8–256 for a blank.
    auto feld = [&](int32_t start, int32_t laenge) {
        if (start == 1) naechste = 1;
        if (naechste < start) setze(naechste, start - 1, 1);
        naechste = start + laenge;
        setze(start, start + laenge - 1, 2);
    };
    for (const Felddefinition& f : felder) feld(f.Start, f.Laenge);
    // The closing call marks everything after the last field as a blank gap and marks no field.
    feld(257, 0);
    m->brauchbar = brauchbar;
    for (size_t k = 0; k < 256; ++k) {
        m->blank[k] = m->art[k] == 1 ? 0xFF : 0;
        m->zeichen[k] = m->art[k] == 2 ? 0xFF : 0;
    }
    masken_.push_back(std::move(m));
    return *(letzteMaske_ = masken_.back().get());
}

// The caller guarantees n is at most 256, the width of the mask arrays. The aligned loads are
// valid because k is a multiple of 16 and the arrays are alignas(16).
bool Recordpruefung::AllesWieVerlangt(const Spaltenmaske& maske, const unsigned char* p, size_t n) const {
    size_t k = 0;
#if defined(__SSE2__)
    // Sixteen columns at a time: a blank where one is asked, a printable
    // ASCII character (all of them allowed) where a character is; the few
    // other bytes in fields are looked up one by one.
    const __m128i leer = _mm_set1_epi8(' ');
    const __m128i unter = _mm_set1_epi8(31), ueber = _mm_set1_epi8(127);
    for (; k + 16 <= n; k += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        const __m128i blank = _mm_load_si128(reinterpret_cast<const __m128i*>(maske.blank + k));
        const __m128i zeichen = _mm_load_si128(reinterpret_cast<const __m128i*>(maske.zeichen + k));
        // A set bit means the column asks for a blank but holds another byte.
        if (_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(b, leer), blank)) != 0) return false;
        // Signed: the bytes from 128 on are below 0, so not printable here.
        const __m128i druckbar = _mm_and_si128(_mm_cmpgt_epi8(b, unter), _mm_cmplt_epi8(b, ueber));
        // Each pass clears the lowest set bit, so only the non-printable bytes in character
        // columns are looked up.
        for (int andere = _mm_movemask_epi8(_mm_andnot_si128(druckbar, zeichen)); andere != 0; andere &= andere - 1)
            if (!erlaubtesByte_[p[k + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(andere)))]]) return false;
    }
#endif
    bool ok = true;
    // Columns with art 0 always pass.
    for (; k < n; ++k) ok &= passt_[maske.art[k]][p[k]];
    return ok;
}

template <class R>
bool Recordpruefung::Erlaubt(const R& rec, size_t i) const {
    if constexpr (std::is_same_v<R, Bytesicht>)
        return erlaubtesByte_[rec.p[i]];
    else
        return erlaubt_->test(rec[i]);
}

void Recordpruefung::PruefeRecord() { Pruefe(lauf_.AktuellerRecord); }

// A record held as the file's own bytes is checked byte by byte; any other record is checked as
// UTF-16 units.
void Recordpruefung::PruefeRecord(const Recordsicht& record) {
    if (const unsigned char* bytes = record.Bytes())
        Pruefe(Bytesicht{bytes, record.size()});
    else
        Pruefe(record);
}

template <class R>
void Recordpruefung::Pruefe(const R& rec) {
    const int32_t n = Laenge(rec);

    // An overlong record is reported once, at column 257, and its other checks still run.
    if (n > 256) MeldeFehlerSpalte(lauf_, 2032, 257);

    // U records skip the layout lookup. Only files without the UTF-8 mark are checked, for each
    // unit below 32 from column 2 on.
    if (n >= 1 && rec[0] == u'U') {
        if (!lauf_.Utf8Datei) {
            for (int32_t s = 2; s <= n; ++s)
                if (rec[static_cast<size_t>(s) - 1] < 32) MeldeFehlerSpalte(lauf_, 2031, s);
        }
        return;
    }

    // The records come sorted: most have the key of the one before.
    std::u16string schluessel = Recordschluessel(rec);
    if (!letzteFelder_ || schluessel != letzterSchluessel_) {
        letzteFelder_ = &layout_.FelderVon(schluessel);
        letzterSchluessel_ = std::move(schluessel);
    }
    const std::vector<Felddefinition>& felder = *letzteFelder_;
    // The record gets no other finding. The flag is only ever set here, never cleared.
    if (felder.empty()) {
        UndefinierterRecordtyp = true;
        return;
    }
    // The mask answers only "no finding". When any column fails, the walk below repeats the checks
    // so findings come in its own order.
    if constexpr (std::is_same_v<R, Bytesicht>) {
        if (!lauf_.Utf8Datei && n <= 256) {
            const Spaltenmaske& maske = MaskeVon(felder);
            if (maske.brauchbar) {
                if (AllesWieVerlangt(maske, rec.p, static_cast<size_t>(n))) {
                    // This is the value the walk would leave after its closing call with start 257
                    // and length 0.
                    NaechsteSpalte = 257;  // where the walk over the fields ends
                    return;
                }
            }
        }
    }
    for (const Felddefinition& f : felder) PruefeFeld(rec, f.Start, f.Laenge);
    PruefeFeld(rec, 257, 0);
}

// Inlined into the walk over a record's fields, which calls it for every field.
template <class R>
[[gnu::always_inline]] inline void Recordpruefung::PruefeFeld(const R& rec, int32_t start, int32_t laenge) {
    const int32_t n = Laenge(rec);

    if (start == 1) NaechsteSpalte = 1;

    // Only the first non-blank column of a gap is reported. Columns past the record's end are not
    // checked.
    if (NaechsteSpalte < start) {
        const int32_t bis = std::min(start - 1, n);
        for (int32_t s = std::max(NaechsteSpalte, int32_t{1}); s <= bis; ++s) {
            if (rec[static_cast<size_t>(s) - 1] != u' ') {
                MeldeFehlerSpalte(lauf_, 2032, s);
                break;
            }
        }
    }

    // When fields overlap, start is below NaechsteSpalte and no gap is scanned.
    NaechsteSpalte = start + laenge;

    if (lauf_.Utf8Datei) {
        PruefeFeldUtf8(rec, start, laenge);
        return;
    }

    // Every disallowed column is reported, up to the record's end.
    const int32_t ende = std::min(start + laenge - 1, n);
    for (int32_t s = std::max(start, int32_t{1}); s <= ende; ++s)
        if (!Erlaubt(rec, static_cast<size_t>(s) - 1)) MeldeFehlerSpalte(lauf_, 2031, s);
}

// Two passes, so all control-character findings of a field come before the findings for units the
// single-byte encoding lacks. Units 160 to 255 pass both passes.
template <class R>
void Recordpruefung::PruefeFeldUtf8(const R& rec, int32_t start, int32_t laenge) {
    const int32_t ende = std::min(start + laenge - 1, Laenge(rec));
    const int32_t anfang = std::max(start, int32_t{1});

    // Control characters first, then what Windows-1252 cannot hold.
    for (int32_t s = anfang; s <= ende; ++s) {
        const char16_t c = rec[static_cast<size_t>(s) - 1];
        if (c <= 31 || (c >= 127 && c <= 159)) MeldeFehlerSpalte(lauf_, 2031, s);
    }
    for (int32_t s = anfang; s <= ende; ++s) {
        const char16_t c = rec[static_cast<size_t>(s) - 1];
        if (c > 255 && !IstAnsiSonderzeichen(c)) MeldeFehlerSpalte(lauf_, 2031, s);
    }
}

}  // namespace orvalis
