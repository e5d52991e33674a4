#include "installer/Fehlerdatei.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/progenv.h"

namespace lodrin4 {

std::string DatumZeitText() {
    const plat::LocalTime t = plat::CurrentClock().Now();
    char b[64];
    std::snprintf(b, sizeof b, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute, t.second);
    return b;
}

void Fehlerdatei::Anlegen(const std::string& stammDir, const std::string& ueberschrift) {
    const plat::FileSystem& fs = plat::Files();
    const std::string ordner = stammDir + "\\Benutzerdaten";
    // The suite makes this folder on first use; a fresh data folder lacks it,
    // and without it no failure of the run could be written.
    if (!fs.DirExists(ordner)) fs.MkDir(ordner);
    const std::string pfad = ordner + "\\LodrinErr.txt";
    fs.WriteAtomic(pfad, plat::ToCp1252Lines({DatumZeitText(), ueberschrift}));
    pfad_ = pfad;
}

void Fehlerdatei::Zeile(const std::string& text) const { plat::Files().Append(pfad_, plat::ToCp1252Lines({text})); }

}  // namespace lodrin4
