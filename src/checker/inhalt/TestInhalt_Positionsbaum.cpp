#include "checker/inhalt/TestInhalt_Positionsbaum.h"

#include "checker/basis/TestFunktionen.h"
#include "checker/inhalt/TestInhalt.h"
#include "checker/lauf/TestDaten.h"
#include "platform/text.h"

namespace orvalis {
namespace {

void Melde(Laufzustand& lauf, int32_t nummer, int32_t kapitel, int32_t position) {
    lauf.AktuellesKapitel = kapitel;
    lauf.AktuellePosition = position;
    MeldeFehler(lauf, nummer);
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
            if (!plat::RTrimView<char16_t>(zeile).empty()) return true;
    }
    return false;
}

// Title positions that have positions under them.
void PruefeTitelpositionen(Laufzustand& lauf) {
    for (const KapitelEintrag& k : lauf.Kapitelliste) {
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
                    if (p.Variablen.empty() && !IstReservePosition(t)) Melde(lauf, 4711, k.Nummer, t);
                    // Preliminary remarks are assigned on end nodes only.
                    if (!p.Gliederungszuordnungen().empty()) Melde(lauf, 4731, k.Nummer, t);
                }
            }
            o = t;
        }
    }
}

void PruefeReservetexte(Laufzustand& lauf) {
    for (const KapitelEintrag& k : lauf.Kapitelliste) {
        const bool reservekapitel = IstReserveKapitel(k.Nummer);
        for (const PositionEintrag& p : k.Positionen) {
            if (!reservekapitel && !IstReservePosition(p.Nummer)) continue;
            if (!HatReservetext(p)) Melde(lauf, 4721, k.Nummer, p.Nummer);
        }
    }
}

// A remark position names a position of the same chapter.
void PruefeBemerkungsverweise(Laufzustand& lauf) {
    for (size_t ki = 0; ki < lauf.Kapitelliste.size(); ++ki) {
        const KapitelEintrag& k = lauf.Kapitelliste[ki];
        for (const PositionEintrag& p : k.Positionen)
            for (const TeilmengeEintrag& t : p.Teilmengen()) {
                if (t.Bemerkungsposition == 0) continue;
                if (SuchePosition(lauf, static_cast<int32_t>(ki), t.Bemerkungsposition) < 0)
                    Melde(lauf, 4741, k.Nummer, p.Nummer);
            }
    }
}

}  // namespace

void TestePositionsbaum(Laufzustand& lauf) {
    lauf.AktuelleZeile = -1;
    PruefeTitelpositionen(lauf);
    PruefeReservetexte(lauf);
    PruefeBemerkungsverweise(lauf);
}

}  // namespace orvalis
