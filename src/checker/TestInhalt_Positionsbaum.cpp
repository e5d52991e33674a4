// The test of the position tree: the finished chapter list as a whole, after
// the last G record. Its findings belong to no line of the file; each one
// carries the chapter and the position it concerns, set just before it is
// reported (and left standing afterwards, as every test leaves them).
#include "checker/Inhaltstest.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestFunktionen.h"
#include "checker/TestInhalt.h"

namespace orvalis {
namespace {

void Melde(int32_t nummer, int32_t kapitel, int32_t position) {
    AktuellesKapitel = kapitel;
    AktuellePosition = position;
    MeldeFehler(nummer);
}

// The last position number that lies under a title position.
int32_t Bereichsende(int32_t t) {
    if (t % 100000 == 0) return t + 99999;
    if (t % 10000 == 0) return t + 9999;
    if (t % 1000 == 0) return t + 999;
    if (t % 100 == 0) return t + 99;
    return t + 9;
}

// Whether a reserve position says what it holds: a variable with an insertion
// point for the contractor's text, or with a text line that is not blank.
bool HatReservetext(const PositionEintrag& p) {
    for (const VariableEintrag& v : p.Variablen) {
        if (v.Einfuegespalte >= 1) return true;
        for (const std::u16string& zeile : v.Textzeilen)
            if (zeile.find_first_not_of(u' ') != std::u16string::npos) return true;
    }
    return false;
}

// Title positions that have positions under them.
void PruefeTitelpositionen() {
    for (const KapitelEintrag& k : Kapitelliste) {
        if (IstReserveKapitel(k.Nummer)) continue;
        // Walked from the last position to the first, o is the one that follows
        // in list order.
        int32_t o = 0;
        for (size_t i = k.Positionen.size(); i-- > 0;) {
            const PositionEintrag& p = k.Positionen[i];
            const int32_t t = p.Nummer;
            if (t % 10 == 0) {
                const int32_t u = Bereichsende(t);
                if (t < o && o < u) {
                    if (p.Variablen.empty() && !IstReservePosition(t)) Melde(4711, k.Nummer, t);
                    // Preliminary remarks are assigned on end nodes only.
                    if (!p.Gliederungszuordnungen.empty()) Melde(4731, k.Nummer, t);
                }
            }
            o = t;
        }
    }
}

void PruefeReservetexte() {
    for (const KapitelEintrag& k : Kapitelliste) {
        const bool reservekapitel = IstReserveKapitel(k.Nummer);
        for (const PositionEintrag& p : k.Positionen) {
            if (!reservekapitel && !IstReservePosition(p.Nummer)) continue;
            if (!HatReservetext(p)) Melde(4721, k.Nummer, p.Nummer);
        }
    }
}

// A remark position names a position of the same chapter.
void PruefeBemerkungsverweise() {
    for (size_t ki = 0; ki < Kapitelliste.size(); ++ki) {
        const KapitelEintrag& k = Kapitelliste[ki];
        for (const PositionEintrag& p : k.Positionen)
            for (const TeilmengeEintrag& t : p.Teilmengen) {
                if (t.Bemerkungsposition == 0) continue;
                if (SuchePosition(static_cast<int32_t>(ki), t.Bemerkungsposition) < 0)
                    Melde(4741, k.Nummer, p.Nummer);
            }
    }
}

}  // namespace

void TestePositionsbaum() {
    AktuelleZeile = -1;
    PruefeTitelpositionen();
    PruefeReservetexte();
    PruefeBemerkungsverweise();
}

}  // namespace orvalis
