/*
 * Binds the checker's four stages and runs them in order on one run state. The progress display is
 * cleared first. Abbruch is checked between the stages, so that a stop ends the run before the
 * error file is written.
 */
#include "checker/start/Test.h"

#include "checker/inhalt/TestInhalt_Ablauf.h"
#include "checker/lauf/Fortschritt.h"
#include "checker/lauf/TestDaten.h"
#include "checker/protokoll/TestFehler_Protokoll.h"
#include "checker/technisch/TestTechnisch.h"
#include "checker/veravuv/TestVZK.h"
#include "platform/files.h"

namespace orvalis {

Teststufen EchteStufen() {
    Teststufen s;
    s.TechnischerTest = [](Laufzustand& lauf) { return TechnischerTest(lauf); };
    s.TesteInhalt = [](Laufzustand& lauf) { TesteInhalt(lauf); };
    s.TesteVeravuv = [](Laufzustand& lauf) { TesteVeravuv(lauf); };
    s.SchreibeFehlerprotokoll = [](Laufzustand& lauf) { SchreibeFehlerprotokoll(lauf); };
    return s;
}

void Testablauf(Laufzustand& lauf, const Teststufen& stufen) {
    ZeigeAustauschdatei(lauf, plat::NativePath(lauf.Austauschdateipfad));
    ZeigeProjekt(lauf, std::u16string());
    ZeigeDokument(lauf, std::u16string());
    ZeigeFortschrittText(lauf, std::string(), 0);

    const bool ok = stufen.TechnischerTest(lauf);
    if (ok) {
        if (lauf.Abbruch) return;
        stufen.TesteInhalt(lauf);
        if (lauf.Abbruch) return;
        // The catalogue comparison runs only when Veravuvmodus is not zero.
        if (lauf.Veravuvmodus != 0) stufen.TesteVeravuv(lauf);
        if (lauf.Abbruch) return;
        ZeigeFortschrittText(lauf, lauf.Dialog.Uebersetze("Schreibt Fehlerprotokoll"), 0);
        stufen.SchreibeFehlerprotokoll(lauf);
        ZeigeFortschrittText(lauf, std::string(), 0);
    } else if (!lauf.Abbruch) {
        stufen.SchreibeFehlerprotokoll(lauf);
    }
}

}  // namespace orvalis
