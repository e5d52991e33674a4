#include "checker/technisch/TestTechnisch_Leser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "checker/basis/OS_API.h"
#include "checker/lauf/Fortschritt.h"
#include "checker/lauf/SIA451Felder.h"
#include "checker/lauf/TestDaten.h"
#include "checker/technisch/UTF8_Speicherung.h"
#include "platform/files.h"
#include "platform/unicode.h"

namespace orvalis {
namespace {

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

}  // namespace

void LeseKopfrecord(Laufzustand& lauf, const std::u16string& kopf) {
    // Each value by itself: a failure leaves that one unchanged.
    auto nimm = [&](std::u16string& wert, int32_t von, int32_t bis) {
        try {
            wert = FeldInhalt(kopf, von, bis - von + 1);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
        }
    };
    nimm(lauf.ProjektID, 82, 92);
    nimm(lauf.Projektname, 93, 122);
    nimm(lauf.DokumentID, 123, 137);
    nimm(lauf.Dokumentname, 138, 167);
    nimm(lauf.Softwarehersteller, 168, 187);
    nimm(lauf.Softwarename, 208, 237);
}

bool LeseAustauschdatei(Laufzustand& lauf) {
    lauf.Zeilen.clear();
    lauf.Zeilenanzahl = 0;

    // The file's bytes where the file layer holds them: mapped into memory,
    // neither zeroed nor copied, where the file can be mapped.
    std::unique_ptr<plat::FileBytes> datei;
    std::string_view bytes;
    int64_t dateilaenge = 0;
    try {
        dateilaenge = plat::Files().FileLen(lauf.Austauschdateipfad);
        ZeigeFortschrittText(lauf, lauf.Dialog.Uebersetze("Liest Austauschdatei ein"), Begrenzt(dateilaenge));
        datei = plat::Files().ReadMapped(lauf.Austauschdateipfad);
        bytes = datei->Bytes();
        // Reading a first line from an empty file is a failure.
        if (bytes.empty()) throw std::runtime_error("empty");
    } catch (const std::bad_alloc&) {
        throw;  // not the file's fault: the run fails as a whole
    } catch (...) {
        MeldeFehler(lauf, 2001);
        return false;
    }
    const int64_t intervall = dateilaenge / 50;
    int64_t marke = intervall;

    // The first line: up to the first CR. Its checks look at its first
    // columns only, so its first few thousand bytes stand for it.
    const size_t ersteEnde = std::min(bytes.find('\r'), bytes.size());
    constexpr size_t kKopf = 4096;
    std::u16string erste = ZeileAusBytes(bytes.substr(0, std::min(ersteEnde, kKopf)));
    if (!PruefeUtf8Kennung(erste, lauf.Utf8Datei)) {
        MeldeFehler(lauf, 2002);
        return false;
    }
    if (lauf.Utf8Datei) erste = KonvertiereText(lauf.Utf8Datei, erste);

    if (FeldInhalt(erste, 8, 6) != u"451-92") {
        MeldeFehler(lauf, 2002);
        return false;
    }

    {
        bool ok = true;
        const double v = ZahlAusSpalten(erste, 14, 2, ok);
        lauf.Formatversion = (ok && v >= 11 && v <= 99) ? static_cast<int32_t>(v) : 0;
    }

    // The header values come from the decoded first line, or from a copy
    // converted to ANSI; the first line itself stays as read.
    LeseKopfrecord(lauf, lauf.Utf8Datei ? erste : KonvertiereText(lauf.Utf8Datei, erste));

    const char16_t sprache = Zeichen(erste, 42);
    if (sprache != u'1' && sprache != u'2' && sprache != u'3') {
        MeldeFehler(lauf, 2003);
        return false;
    }
    erste.clear();
    erste.shrink_to_fit();

    // Every line is cut into records at its lone LFs, as if the lines were
    // joined by LF and the whole text split at every LF (TeileInRecords).
    // There is at most one record more than line ends.
    auto zaehle = [&](char c) {
        size_t anzahl = 0;
        const char* ende = bytes.data() + bytes.size();
        for (const char* p = bytes.data();; ++p, ++anzahl) {
            p = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(ende - p)));
            if (!p) return anzahl;
        }
    };
    // The progress bar moves at the start of a line of the file.
    auto fortschritt = [&](size_t anfang, bool neueZeile) {
        if (!neueZeile) return;
        const int64_t position = static_cast<int64_t>(anfang) + 1;
        if (position >= marke) {
            ZeigeFortschritt(lauf, Begrenzt(position));
            marke += intervall;
        }
    };

    if (lauf.Utf8Datei) {
        // The records decoded one by one: an LF byte is never part of a
        // UTF-8 sequence, so this gives the records of the decoded lines.
        // The mark is no part of the first record.
        // No record has more units than bytes.
        lauf.Zeilen.NimmText(1 + zaehle('\n') + zaehle('\r'), bytes.size());
        bool ersterRecord = true;
        TeileInRecords(bytes, [&](size_t anfang, size_t laenge, bool neueZeile) {
            fortschritt(anfang, neueZeile);
            std::string_view stueck(bytes.data() + anfang, laenge);
            if (ersterRecord) stueck.remove_prefix(3);
            ersterRecord = false;
            lauf.Zeilen.push_back(stueck.empty() ? std::u16string() : plat::Utf8ToUtf16(stueck));
        });
    } else {
        // The records are the file's own bytes, where they stand. Records
        // of exchange files run to a hundred bytes and more: room for a record
        // every 64 bytes saves a pass over the file to count them, and a file
        // of shorter records has the rest counted when the room runs out.
        const size_t erwartet = bytes.size() / 64 + 16;
        lauf.Zeilen.NimmDatei(std::move(datei), erwartet);
        TeileInRecords(lauf.Zeilen.Bytepuffer(), [&](size_t anfang, size_t laenge, bool neueZeile) {
            fortschritt(anfang, neueZeile);
            lauf.Zeilen.NimmByterecord(anfang, laenge);
        });
    }
    ZeigeFortschritt(lauf, Begrenzt(dateilaenge));
    lauf.Zeilenanzahl = Begrenzt(static_cast<int64_t>(lauf.Zeilen.size()));
    return true;
}

}  // namespace orvalis
