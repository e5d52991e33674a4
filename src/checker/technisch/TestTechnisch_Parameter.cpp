#include "checker/technisch/TestTechnisch_Parameter.h"

#include <new>

#include "checker/basis/Zusatzfunktionen.h"
#include "checker/lauf/TestDaten.h"
#include "platform/files.h"
#include "platform/text.h"

namespace orvalis {
namespace {

// A value enclosed in double quotes loses its first and its last character,
// whatever the last one is. A value that is a single double quote becomes empty.
void EntferneAnfuehrungszeichen(std::string& wert) {
    if (wert.empty() || wert[0] != '"') return;
    wert = wert.size() >= 2 ? wert.substr(1, wert.size() - 2) : std::string();
}

bool HatPlatzhalter(const std::string& pfad) { return pfad.find_first_of("*?") != std::string::npos; }

}  // namespace

int32_t PruefeAufrufparameter(Laufzustand& lauf, const std::vector<std::string>& tokens) {
    for (const std::string& token : tokens) {
        const size_t gleich = token.find('=');
        if (gleich == std::string::npos) return 1001;
        const std::string name = plat::LowerAscii(token.substr(0, gleich));
        const std::string wert = token.substr(gleich + 1);
        if (name == "file") lauf.Austauschdateipfad = wert;
        else if (name == "dialog") lauf.Dialogparameter = wert;
        else if (name == "errorfile") lauf.Fehlerdateipfad = wert;
        else if (name == "catalog") lauf.Veravuvpfad = wert;
        else return 1002;
    }
    if (lauf.Austauschdateipfad.empty()) return 1001;

    EntferneAnfuehrungszeichen(lauf.Austauschdateipfad);
    EntferneAnfuehrungszeichen(lauf.Dialogparameter);
    EntferneAnfuehrungszeichen(lauf.Fehlerdateipfad);
    EntferneAnfuehrungszeichen(lauf.Veravuvpfad);

    lauf.OhneDialog = false;
    const std::string dialogparameter = plat::LowerAscii(lauf.Dialogparameter);
    if (dialogparameter == "de") lauf.Sprache = 1;
    else if (dialogparameter == "fr") lauf.Sprache = 2;
    else if (dialogparameter == "it") lauf.Sprache = 3;
    else if (dialogparameter == "de-") { lauf.Sprache = 1; lauf.OhneDialog = true; }
    else if (dialogparameter == "fr-") { lauf.Sprache = 2; lauf.OhneDialog = true; }
    else if (dialogparameter == "it-") { lauf.Sprache = 3; lauf.OhneDialog = true; }
    else return 1004;

    if (!lauf.Austauschdateipfad.empty() && lauf.Austauschdateipfad[0] == '*') lauf.Spezialmodus = true;
    else if (!FileExists(lauf.Austauschdateipfad)) return 1003;

    // A "*" or "?" makes the name a pattern, never the name of an error file:
    // refused before a listing of it could take its time.
    if (lauf.Fehlerdateipfad.empty() || HatPlatzhalter(lauf.Fehlerdateipfad) || FileExists(lauf.Fehlerdateipfad) ||
        TesteFehlerdatei(lauf))
        return 1005;

    if (lauf.Veravuvpfad.empty()) {
        lauf.Veravuvmodus = 0;
        return 1006;
    }
    if (DirectoryExists(lauf.Veravuvpfad)) lauf.Veravuvmodus = 1;
    else if (FileExists(lauf.Veravuvpfad)) lauf.Veravuvmodus = 2;
    else return 1006;
    return 0;
}

bool TesteFehlerdatei(const Laufzustand& lauf) {
    // The probe must leave the disk as it found it. Creating with "create or
    // truncate" and deleting afterwards would empty and remove whatever stood
    // under the name without being seen as a file (a hidden file, a device, the
    // target of a link). So the file is created only where no name exists, no
    // link is followed, and only the very file the probe created is removed.
    const std::string& fehlerdateipfad = lauf.Fehlerdateipfad;
    if (HatPlatzhalter(fehlerdateipfad)) return true;
    const plat::FileSystem& dateien = plat::Files();
    plat::FileStatus erstellt;
    try {
        erstellt = dateien.CreateExclusive(fehlerdateipfad);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return true;
    }
    try {
        dateien.KillIfSame(fehlerdateipfad, erstellt);
    } catch (...) {
        // Ignored, running out of memory too: ending here would leave the
        // probe behind.
    }
    return false;
}

}  // namespace orvalis
