/*
 * Runs the test stages in order through a table of function objects. gStufen holds the real
 * stages; Stufen() hands it out so a test can swap one stage, and ResetTeststufen restores them
 * all. Testablauf first blanks the window fields, then runs the stages, reading Abbruch between
 * them.
 */
#include "checker/Test.h"

#include "checker/DialogDeFrIt.h"
#include "checker/Main_Start.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestInhalt.h"
#include "checker/TestTechnisch.h"
#include "checker/TestVeravuv.h"
#include "platform/files.h"

namespace orvalis {
namespace {

Teststufen EchteStufen() {
    Teststufen s;
    s.TechnischerTest = [] { return TechnischerTest(); };
    s.TesteInhalt = [] { TesteInhalt(); };
    s.TesteVeravuv = [] { TesteVeravuv(); };
    s.SchreibeFehlerprotokoll = [] { SchreibeFehlerprotokoll(); };
    return s;
}

Teststufen gStufen = EchteStufen();

}  // namespace

Teststufen& Stufen() { return gStufen; }
void ResetTeststufen() { gStufen = EchteStufen(); }

void Testablauf() {
    ZeigeAustauschdatei(plat::NativePath(Austauschdateipfad));
    ZeigeProjekt(std::string());
    ZeigeDokument(std::string());
    ZeigeFortschrittText(std::string(), 0);

    const bool ok = gStufen.TechnischerTest();
    if (ok) {
        if (Abbruch) return;
        gStufen.TesteInhalt();
        if (Abbruch) return;
        // The catalogue comparison runs only when "catalog" named a folder or a file.
        if (Veravuvmodus != 0) gStufen.TesteVeravuv();
        if (Abbruch) return;
        ZeigeFortschrittText(Uebersetze("Schreibt Fehlerprotokoll"), 0);
        gStufen.SchreibeFehlerprotokoll();
        ZeigeFortschrittText(std::string(), 0);
    } else if (!Abbruch) {
        gStufen.SchreibeFehlerprotokoll();
    }
}

}  // namespace orvalis
