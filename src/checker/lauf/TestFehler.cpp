#include "checker/lauf/TestFehler.h"

#include "checker/lauf/TestDaten.h"

namespace orvalis {

void MeldeFehler(Laufzustand& lauf, int32_t nummer) { MeldeFehlerSpalte(lauf, nummer, 0); }

void MeldeFehlerSpalte(Laufzustand& lauf, int32_t nummer, int32_t spalte) {
    switch (nummer) {
        // Reported by the tests, kept out of the list and the error file.
        case 3003: case 3224: case 3234: case 6102: case 6901: case 6902:
            return;
        default:
            break;
    }
    FehlerEintrag e;
    e.Nummer = nummer;
    e.Zeile = lauf.AktuelleZeile;
    e.Spalte = spalte;
    e.Kapitel = lauf.AktuellesKapitel;
    e.Position = lauf.AktuellePosition;
    lauf.Fehlereintraege.push_back(e);
}

}  // namespace orvalis
