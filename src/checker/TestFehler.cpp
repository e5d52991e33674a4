/*
 * Keeps the error list. Each report copies the line, chapter and position from the run state at
 * that moment, so a test must set them before it reports. A few numbers are dropped before any
 * entry is made.
 */
#include "checker/TestFehler.h"

#include "checker/TestDaten.h"

namespace orvalis {

std::vector<FehlerEintrag> Fehlereintraege;
int32_t Fehleranzahl = 0;

void LoescheFehler() {
    Fehlereintraege.clear();
    Fehleranzahl = 0;
}

void MeldeFehler(int32_t nummer) { MeldeFehlerSpalte(nummer, 0); }

void MeldeFehlerSpalte(int32_t nummer, int32_t spalte) {
    switch (nummer) {
        // Reported by the tests, kept out of the list and the error file.
        case 3003: case 3224: case 3234: case 6102: case 6901: case 6902:
            return;
        default:
            break;
    }
    FehlerEintrag e;
    e.Nummer = nummer;
    e.Zeile = AktuelleZeile;
    e.Spalte = spalte;
    e.Kapitel = AktuellesKapitel;
    e.Position = AktuellePosition;
    Fehlereintraege.push_back(e);
    // Fehleranzahl is kept equal to the list size after every entry.
    Fehleranzahl = static_cast<int32_t>(Fehlereintraege.size());
}

}  // namespace orvalis
