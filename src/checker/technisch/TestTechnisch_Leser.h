// The exchange-file reader: the file into the records of the run, the first
// record checked (encoding, interface version, language code) and its header
// values kept.
#pragma once
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

struct Laufzustand;

// Reads the file named by Austauschdateipfad into Zeilen and Zeilenanzahl and
// sets Formatversion, Utf8Datei and the header values. False after recording
// 2001 (not readable, empty), 2002 (encoding refused by the date rule, or not
// interface version "451-92") or 2003 (language code not 1, 2 or 3).
bool LeseAustauschdatei(Laufzustand& lauf);

// The records of a file's bytes as the checker reads them: a line ends at
// CR LF or at a CR not followed by LF, and a line is cut into records at its
// lone LFs. So a record ends at CR LF, CR or LF; after the last CR (LF) of the
// file no record follows, after an LF always one, empty at the end of the
// file. An empty text gives no record. nimm(start, length, zeilenanfang) is
// called for each record in order; zeilenanfang: the record begins a line of
// the file other than the first (it follows a CR).
// The first CR or LF from p on, or ende.
inline const char* NaechstesZeilenende(const char* p, const char* ende) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: lines run to a hundred bytes and more.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; ende - p >= 16; p += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int treffer = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, cr), _mm_cmpeq_epi8(b, lf)));
        if (treffer != 0) return p + __builtin_ctz(static_cast<unsigned>(treffer));
    }
#endif
    while (p < ende && *p != '\r' && *p != '\n') ++p;
    return p;
}

template <class Nimm>
void TeileInRecords(std::string_view bytes, Nimm&& nimm) {
    if (bytes.empty()) return;
    const char* const anfang = bytes.data();
    const char* const ende = anfang + bytes.size();
    const char* p = anfang;
    bool zeilenanfang = false;
    for (;;) {
        const char* e = NaechstesZeilenende(p, ende);
        nimm(static_cast<size_t>(p - anfang), static_cast<size_t>(e - p), zeilenanfang);
        if (e == ende) break;
        if (*e == '\n') {
            // A lone LF: the line goes on, and a record follows, empty at
            // the end of the file.
            p = e + 1;
            zeilenanfang = false;
            continue;
        }
        // CR or CR LF ends the line; after the last one no record follows.
        p = e + 1;
        if (p < ende && *p == '\n') ++p;
        zeilenanfang = true;
        if (p == ende) break;
    }
}

// Stores the six header values from a (converted) first record, untrimmed.
void LeseKopfrecord(Laufzustand& lauf, const std::u16string& kopf);

}  // namespace orvalis
