// The check of the four command-line parameters and the probe of the error file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "checker/TestDaten.h"
#include "checker/TestTechnisch.h"
#include "checker/Zusatzfunktionen.h"
#include "platform/files.h"

namespace orvalis {
namespace {

std::string Klein(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A value enclosed in double quotes loses its first and its last character,
// whatever the last one is. A value that is a single double quote becomes empty.
void EntferneAnfuehrungszeichen(std::string& wert) {
    if (wert.empty() || wert[0] != '"') return;
    wert = wert.size() >= 2 ? wert.substr(1, wert.size() - 2) : std::string();
}

}  // namespace

int32_t PruefeAufrufparameter(const std::vector<std::string>& tokens) {
    for (const std::string& token : tokens) {
        const size_t gleich = token.find('=');
        if (gleich == std::string::npos) return 1001;
        const std::string name = Klein(token.substr(0, gleich));
        const std::string wert = token.substr(gleich + 1);
        if (name == "file") Austauschdateipfad = wert;
        else if (name == "dialog") Dialogparameter = wert;
        else if (name == "errorfile") Fehlerdateipfad = wert;
        else if (name == "catalog") Veravuvpfad = wert;
        else return 1002;
    }
    if (Austauschdateipfad.empty()) return 1001;

    EntferneAnfuehrungszeichen(Austauschdateipfad);
    EntferneAnfuehrungszeichen(Dialogparameter);
    EntferneAnfuehrungszeichen(Fehlerdateipfad);
    EntferneAnfuehrungszeichen(Veravuvpfad);

    OhneDialog = false;
    const std::string dialog = Klein(Dialogparameter);
    if (dialog == "de") Sprache = 1;
    else if (dialog == "fr") Sprache = 2;
    else if (dialog == "it") Sprache = 3;
    else if (dialog == "de-") { Sprache = 1; OhneDialog = true; }
    else if (dialog == "fr-") { Sprache = 2; OhneDialog = true; }
    else if (dialog == "it-") { Sprache = 3; OhneDialog = true; }
    else return 1004;

    if (!Austauschdateipfad.empty() && Austauschdateipfad[0] == '*') Spezialmodus = true;
    else if (!FileExists(Austauschdateipfad)) return 1003;

    if (Fehlerdateipfad.empty() || FileExists(Fehlerdateipfad) || TesteFehlerdatei()) return 1005;

    if (Veravuvpfad.empty()) {
        Veravuvmodus = 0;
        return 1006;
    }
    if (DirectoryExists(Veravuvpfad)) Veravuvmodus = 1;
    else if (FileExists(Veravuvpfad)) Veravuvmodus = 2;
    else return 1006;
    return 0;
}

bool TesteFehlerdatei() {
    // The probe must leave the disk as it found it. Creating with "create or
    // truncate" and deleting afterwards would empty and remove whatever stood
    // under the name without being seen as a file (a hidden file, a device, the
    // target of a link). So the file is created only where no name exists, no
    // link is followed, and only the very file the probe created is removed.
    // A name with "*" or "?" is a pattern, never the name of an error file.
    const std::string& pfad = Fehlerdateipfad;
    if (pfad.find_first_of("*?") != std::string::npos) return true;
    const plat::FileSystem& dateien = plat::Files();
    plat::FileStatus erstellt;
    try {
        erstellt = dateien.CreateExclusive(pfad);
    } catch (...) {
        return true;
    }
    try {
        dateien.KillIfSame(pfad, erstellt);
    } catch (...) {
    }
    return false;
}

}  // namespace orvalis
