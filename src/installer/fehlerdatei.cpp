#include "installer/fehlerdatei.h"

#include <cstdio>

#include "platform/progenv.h"
#include "platform/unicode.h"

namespace lodrin4 {

std::string DatumZeitText() {
    const plat::LocalTime t = plat::CurrentClock().Now();
    char b[64];
    std::snprintf(b, sizeof b, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
    return b;
}

std::string EineZeile(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const plat::Utf8Unit u = plat::DecodeUtf8(text, i);
        // C0, DEL and C1 (U+0080 to U+009F); a malformed unit stays as it was.
        if (u.wellFormed && (u.ch < 0x20 || (u.ch >= 0x7F && u.ch <= 0x9F)))
            out += ' ';
        else
            out.append(text, i, u.size);
        i += u.size;
    }
    return out;
}

void Fehlerdatei::Anlegen(const std::string& stammDir, const std::string& ueberschrift) {
    const plat::FileSystem& fs = plat::Files();
    const std::string ordner = stammDir + "\\Benutzerdaten";
    // The suite makes this folder on first use; a fresh data folder lacks it,
    // and without it no failure of the run could be written.
    if (!fs.DirExists(ordner)) fs.MkDir(ordner);
    const std::string pfad = ordner + "\\LodrinErr.txt";
    datei_ = fs.CreateLog(pfad, plat::ToCp1252Lines({DatumZeitText(), EineZeile(ueberschrift)}));
    pfad_ = pfad;
}

void Fehlerdatei::Zeile(const std::string& text) { datei_->Append(plat::ToCp1252Lines({EineZeile(text)})); }

}  // namespace lodrin4
