#include "checker/TestTechnisch_Leser.h"

#include <new>
#include <stdexcept>

#include "checker/Fortschritt.h"
#include "checker/Laufzustand.h"
#include "checker/OS_API.h"
#include "checker/SIA451Felder.h"
#include "checker/UTF8_Speicherung.h"
#include "platform/codepage.h"
#include "platform/files.h"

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

void LeseKopfrecord(Laufzustand& lauf, const std::u16string& kopf) {
    // Each value by itself: a failure leaves that one unchanged.
    auto nimm = [&](std::u16string& wert, int32_t von, int32_t bis) {
        try {
            wert = FeldInhalt(kopf, von, bis - von + 1);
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

    std::string bytes;
    int64_t dateilaenge = 0;
    std::vector<std::string_view> zeilen;
    try {
        dateilaenge = plat::Files().FileLen(lauf.Austauschdateipfad);
        ZeigeFortschrittText(lauf, lauf.Dialog.Uebersetze("Liest Austauschdatei ein"), Begrenzt(dateilaenge));
        bytes = plat::Files().ReadAll(lauf.Austauschdateipfad);
        zeilen = TeileInZeilen(bytes);
        // Reading a first line from an empty file is a failure.
        if (zeilen.empty()) throw std::runtime_error("empty");
    } catch (const std::bad_alloc&) {
        throw;  // not the file's fault: the run fails as a whole
    } catch (...) {
        MeldeFehler(lauf, 2001);
        return false;
    }
    const int64_t intervall = dateilaenge / 50;
    int64_t marke = intervall;

    // The first line as read: one character per byte.
    std::u16string erste = ZeileAusBytes(zeilen[0]);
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

    // Every line is cut into records at its lone LFs, as if the lines were
    // joined by LF and the whole text split at every LF. The later lines are
    // cut as bytes and each piece converted by itself: an LF byte is never
    // part of a UTF-8 sequence, so this gives the same records.
    lauf.Zeilen.reserve(zeilen.size());
    {
        size_t a = 0;
        for (;;) {
            const size_t lf = erste.find(u'\n', a);
            if (lf == std::u16string::npos) {
                lauf.Zeilen.push_back(erste.substr(a));
                break;
            }
            lauf.Zeilen.push_back(erste.substr(a, lf - a));
            a = lf + 1;
        }
    }
    for (size_t k = 1; k < zeilen.size(); ++k) {
        const int64_t position = static_cast<int64_t>(zeilen[k].data() - bytes.data()) + 1;
        if (position >= marke) {
            ZeigeFortschritt(lauf, Begrenzt(position));
            marke += intervall;
        }
        std::string_view rest = zeilen[k];
        for (;;) {
            const size_t lf = rest.find('\n');
            const std::string_view stueck = rest.substr(0, lf);
            lauf.Zeilen.push_back(lauf.Utf8Datei ? plat::Utf8ToUtf16(stueck) : ZeileAusBytes(stueck));
            if (lf == std::string_view::npos) break;
            rest.remove_prefix(lf + 1);
        }
    }
    ZeigeFortschritt(lauf, Begrenzt(dateilaenge));
    lauf.Zeilenanzahl = Begrenzt(static_cast<int64_t>(lauf.Zeilen.size()));
    return true;
}

}  // namespace orvalis
