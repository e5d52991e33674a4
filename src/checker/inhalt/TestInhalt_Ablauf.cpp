#include "checker/inhalt/TestInhalt_Ablauf.h"

#include "checker/inhalt/TestInhalt_B.h"
#include "checker/inhalt/TestInhalt_C.h"
#include "checker/inhalt/TestInhalt_G.h"
#include "checker/inhalt/TestInhalt_Kopf.h"
#include "checker/inhalt/TestInhalt_Positionsbaum.h"
#include "checker/lauf/Fortschritt.h"
#include "checker/lauf/TestDaten.h"

namespace orvalis {
namespace {

// The first and last index of the records of one letter (-1 when there is
// none); the records are sorted, so the ones between have that letter too.
struct Bereich {
    int32_t erster = -1;
    int32_t letzter = -1;
    bool Leer() const { return erster < 0; }
};

class Durchlauf {
public:
    explicit Durchlauf(Laufzustand& lauf) : lauf(lauf) {}
    // Makes record i the one under test and moves the progress bar.
    void Waehle(int32_t i) {
        lauf.Zeilen.Kopiere(static_cast<size_t>(i), lauf.AktuellerRecord);
        lauf.AktuelleZeile = lauf.Zeilennummern[static_cast<size_t>(i)];
        ++fortschritt_;
        ZeigeFortschritt(lauf, fortschritt_);
    }

private:
    Laufzustand& lauf;
    int32_t fortschritt_ = 0;
};

void TesteBRecord(Laufzustand& lauf, char16_t art) {
    switch (art) {
        case u'0': TesteGliederungen(lauf); break;
        case u'1': TesteKAG(lauf); break;
        case u'2': TesteOGL(lauf); break;
        case u'3': TesteEKG(lauf); break;
        case u'4': TesteEinrichtungstypen(lauf); break;
        case u'5': TesteVariantengruppen(lauf); break;
        case u'6': TesteVarianten(lauf); break;
        case u'9': if (lauf.Formatversion == 0) TesteKostenkonten(lauf); break;
        default: break;  // the technical test reports undefined record types
    }
}

}  // namespace

bool TesteInhalt(Laufzustand& lauf) {
    const int32_t n = lauf.Zeilenanzahl;
    if (n < 1 || lauf.Zeilen.size() < static_cast<size_t>(n) || lauf.Zeilennummern.size() < static_cast<size_t>(n))
        return true;

    TesteKopfUndSchluss(lauf, lauf.Zeilen[0], lauf.Zeilen[static_cast<size_t>(n) - 1]);

    ZeigeProjekt(lauf, lauf.Projektname + u"   [" + lauf.ProjektID + u"]");
    ZeigeDokument(lauf, lauf.Dokumentname + u"   [" + lauf.DokumentID + u"]");
    ZeigeFortschrittText(lauf, lauf.Dialog.Uebersetze("Testet Dokument"), n - 2);

    switch (lauf.Dateisprache) {
        case 1: lauf.Einheitenliste = u" St Pr m m2 m3 kg t h d Wo Mt l hl S Kb Kr Ro % %o kJ pl gl LE "; break;
        case 2: lauf.Einheitenliste = u" p pa m m2 m3 kg t h d se ms l hl sa su br ro % %o kJ f gl up "; break;
        case 3: lauf.Einheitenliste = u" pz pa m m2 m3 kg t h d st ms l hl sa se ca ro % %o kJ ac gl up "; break;
        default: lauf.Einheitenliste.clear(); break;
    }

    Bereich b, c, g;
    for (int32_t i = 1; i <= n - 2; ++i) {
        Bereich* bereich = nullptr;
        switch (lauf.Zeilen.Spalte(static_cast<size_t>(i), 1)) {
            case u'B': bereich = &b; break;
            case u'C': bereich = &c; break;
            case u'G': bereich = &g; break;
            default: break;
        }
        if (!bereich) continue;
        if (bereich->erster < 0) bereich->erster = i;
        bereich->letzter = i;
    }

    // A letter without records is passed over: its range would otherwise start
    // at the header record.
    Durchlauf durchlauf(lauf);
    if (!b.Leer()) {
        // With format version 0 the B9 records (blank structure number) sort
        // before the B0 to B6 records that declare what they refer to, so they
        // are tested after all other B records.
        const bool kostenkontenZuletzt = lauf.Formatversion == 0;
        for (int32_t i = b.erster; i <= b.letzter; ++i) {
            const char16_t art = lauf.Zeilen.Spalte(static_cast<size_t>(i), 42);
            if (kostenkontenZuletzt && art == u'9') continue;
            durchlauf.Waehle(i);
            TesteBRecord(lauf, art);
        }
        if (kostenkontenZuletzt) {
            for (int32_t i = b.erster; i <= b.letzter; ++i) {
                if (lauf.Zeilen.Spalte(static_cast<size_t>(i), 42) != u'9') continue;
                durchlauf.Waehle(i);
                TesteKostenkonten(lauf);
            }
        }
    }

    PruefePrimaervarianten(lauf);

    if (!g.Leer()) {
        for (int32_t i = g.erster; i <= g.letzter; ++i) {
            durchlauf.Waehle(i);
            switch (lauf.Zeilen.Spalte(static_cast<size_t>(i), 42)) {
                case u'1': TesteKapitel(lauf); break;
                case u'2': TestePosition(lauf); break;
                case u'3': TesteVariablenzeile(lauf); break;
                case u'4': TesteGliederungszuordnung(lauf); break;
                case u'5': TestePositionsdaten(lauf); break;
                case u'6': {
                    // More than one partial quantity: a neighbour, whatever its
                    // letter, is also of subtype 6.
                    const bool davor = i > 0 && lauf.Zeilen.Spalte(static_cast<size_t>(i) - 1, 42) == u'6';
                    const bool danach = i + 1 < n && lauf.Zeilen.Spalte(static_cast<size_t>(i) + 1, 42) == u'6';
                    TesteTeilmenge(lauf, davor || danach);
                    break;
                }
                default: break;
            }
        }
    }

    TestePositionsbaum(lauf);

    if (!c.Leer()) {
        for (int32_t i = c.erster; i <= c.letzter; ++i) {
            durchlauf.Waehle(i);
            switch (lauf.Zeilen.Spalte(static_cast<size_t>(i), 42)) {
                case u'0': TesteKonditionenTotal(lauf); break;
                case u'1': TesteKondition(lauf); break;
                case u'5': TesteKonditionszuordnung(lauf); break;
                default: break;
            }
        }
    }
    return true;
}

}  // namespace orvalis
