// The exchange-file reader: the file into the records of the run, the first
// record checked (encoding, interface version, language code) and its header
// values kept.
#pragma once
#include <cstring>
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
template <class Nimm>
void TeileInRecords(std::string_view bytes, Nimm&& nimm) {
    if (bytes.empty()) return;
    const char* const anfang = bytes.data();
    const char* const ende = anfang + bytes.size();
    const char* p = anfang;
    bool zeilenanfang = false;
    for (;;) {
        // The next line end: the next CR, or an LF before it.
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(ende - p)));
        const char* bis = cr ? cr : ende;
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(bis - p)));
        while (lf) {
            nimm(static_cast<size_t>(p - anfang), static_cast<size_t>(lf - p), zeilenanfang);
            zeilenanfang = false;
            p = lf + 1;
            lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(bis - p)));
        }
        nimm(static_cast<size_t>(p - anfang), static_cast<size_t>(bis - p), zeilenanfang);
        if (!cr) break;
        p = cr + 1;
        if (p < ende && *p == '\n') ++p;
        zeilenanfang = true;
        if (p == ende) break;
    }
}

// Stores the six header values from a (converted) first record, untrimmed.
void LeseKopfrecord(Laufzustand& lauf, const std::u16string& kopf);

}  // namespace orvalis
