#include "installer/Fehlerdatei.h"

#include <cstdio>

#include "platform/progenv.h"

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
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += ' ';   // U+0080 to U+009F in UTF-8
            ++i;
        } else {
            out += static_cast<char>(c);
        }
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
