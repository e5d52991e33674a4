// Main, the start procedure: the four fields of the command line and their
// checks, the shared objects and the database engine, then the installer's
// three steps in their fixed order.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/CLodrin.h"
#include "installer/kopier_lauf.h"
#include "installer/Lodrin.h"
#include "installer/temporaerdateien.h"
#include "installer/Lodrin_intern.h"
#include "installer/sperrdatei.h"
#include "platform/exit_status_guard.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/ui.h"
#include "platform/vbnum.h"
#include "suite/CDialog.h"
#include "suite/CKorIni.h"
#include "trace/failsafe.h"
#include "trace/trace.h"

namespace lodrin4 {

namespace {

const char* const kLabel = "Sub Main";

// Counts the run-time errors reported to the error trace while it lives: a
// step that meets one ends there and the run goes on, but the run did not
// install what it was asked to.
class Fehlerzaehler {
public:
    Fehlerzaehler() : trace_(&trace::Default()) {
        id_ = trace_->AddObserver([this](const trace::TraceEvent& e) {
            if (e.kind == trace::TraceEvent::Error) ++anzahl_;
        });
    }
    ~Fehlerzaehler() { trace_->RemoveObserver(id_); }
    Fehlerzaehler(const Fehlerzaehler&) = delete;
    Fehlerzaehler& operator=(const Fehlerzaehler&) = delete;
    int Anzahl() const { return anzahl_; }

private:
    trace::Trace* trace_;
    int id_ = 0;
    int anzahl_ = 0;
};

// Removes what runs killed while they wrote left behind, in the folders this
// run writes to: the master-data folder with its user-data folder, and the
// year directory with the folders below it. Never stops the run.
void AlteTemporaereEntfernen(int16_t versionsjahr) {
    try {
        const std::string stamm = gKorIni().gStammDir();
        const std::string katalog = gKorIni().gVeravuvDir();
        std::vector<Aufraeumort> orte{{stamm, false}, {stamm + "\\Benutzerdaten", false}};
        if (!katalog.empty()) orte.push_back({JahrOrdner(katalog, versionsjahr).Pfad(), true});
        AlteTemporaerdateienEntfernen(orte);
    } catch (...) {
    }
}

// The plain box of the checks: OK alone, the program's own title.
void Meldung(const std::string& text, int stil = plat::vbOKOnly) { plat::CurrentUi().MsgBox(text, stil, ""); }

// What the copy's end makes of the run (the copy did not start: nothing to say).
Ende KopierEnde(const CLodrin* installer) {
    if (!installer) return kEndeGelaufen;
    switch (installer->LetztesKopierende()) {
        case CLodrin::Kopierende::Abgebrochen: return kEndeAbgebrochen;
        case CLodrin::Kopierende::Vorzeitig: return kEndeVorzeitig;
        case CLodrin::Kopierende::Gelaufen: break;
    }
    return kEndeGelaufen;
}

}  // namespace

bool IstZahlfeld(const std::string& feld) { return plat::IsNumeric(feld, DezimalTrenner()); }
int16_t Zahlfeld(const std::string& feld) { return plat::CIntText(feld, DezimalTrenner()); }

int Main(const std::string& befehlszeile) {
    Fehlerzaehler fehler;
    std::optional<plat::ExitStatusGuard> waechter;
    std::unique_ptr<plat::LockFile> sperre;
    std::shared_ptr<CLodrin> installer;
    // Entry and exit are reported by hand: a refused start ends the program at
    // once, without its exit on the error trace and with the hourglass left.
    trace::fsPUSH(kModul, kLabel);
    int32_t zeile = 0;
    try {
        zeile = 10;
        Uhrmaus();
        zeile = 20;
        if (befehlszeile.empty()) {
            Meldung("Veravuv Instalation kann nur mit den Parametern Programmverzeichnis, "
                    "Installationsverzeichnis und Versionsjahr",
                    plat::vbOKOnly | plat::vbInformation);
            return kEndeAbgewiesen;
        }
        zeile = 30;
        SetzeProgrammVerzeichnis(strtok(befehlszeile, ";"));
        zeile = 40;
        SetzeInstallationsVerzeichnis(strtok("", ";"));
        zeile = 50;
        std::string feld = strtok("", ";");
        if (!IstZahlfeld(feld)) {
            Meldung("Versionsjahr ist falsch");
            return kEndeAbgewiesen;
        }
        zeile = 60;
        int16_t versionsjahr = Zahlfeld(feld);
        zeile = 70;
        feld = strtok("", ";");
        if (!IstZahlfeld(feld)) {
            Meldung("Sprache ist falsch");
            return kEndeAbgewiesen;
        }
        zeile = 80;
        gDialog().gDSprache(Zahlfeld(feld));
        zeile = 90;
        const std::string programm = gProgrammVerzeichnis();
        if (!DateiVorhanden(programm + "\\korvo.ini")) {
            Meldung(plat::NativePath(programm + "\\korvo.ini") + " nicht gefunden!");
            return kEndeAbgewiesen;
        }
        // From here on the run changes the suite: should the window system
        // end the program (its display gone), the status says that the run
        // was cut off, never that its start was refused.
        waechter.emplace(kEndeLaufzeitfehler);
        zeile = 100;
        gDialog().DiaGrndDbName(programm + "\\ko_grund.mdb");
        zeile = 110;
        gDialog().DiaZusDbName(programm + "\\ko_korvo.mdb");
        zeile = 120;
        gKorIni().KoGlbProgrammVerzeichnis(programm);
        zeile = 130;
        iniKorvoDbEngine(programm + "\\korvo.mdw");
        zeile = 140;
        installer = std::make_shared<CLodrin>();
        zeile = 150;
        // One installation at a time per suite: the lists are renewed from
        // what each run reads of them at its start, so two runs at once would
        // each add the rows the other adds. The lock is held to the end of
        // the run; a run that cannot get it in time changes nothing. Where
        // the master-data folder is missing (or its setting empty) there are
        // no lists for two runs to meet in: the run goes on without the lock,
        // and each step reports its own failure as it always did.
        sperre = SperreOeffnen(gKorIni().gStammDir() + "\\" + kSperrdatei);
        if (!sperre || sperre->TryLock() || CLodrin::State::Of(*installer).InstallationAbwarten(*sperre)) {
            // Who holds it now, for a run that comes meanwhile.
            if (sperre) InhaberEintragen(*sperre);
            // The folders the run reads to find names regardless of case
            // (the year directory above all) are read once for the run.
            const plat::KeptFolderNames namen;
            AlteTemporaereEntfernen(versionsjahr);
            CLodrin::State::Of(*installer).Vorausschauen(versionsjahr);
            zeile = 160;
            installer->KvKapLstErneuern();
            zeile = 170;
            installer->KapKopieren(versionsjahr);
            zeile = 180;
            installer->SetReorgFlag();
        }
        zeile = 190;
        ResetMaus();
    } catch (...) {
        plat::Err().Set(std::current_exception(), zeile);
        trace::fsERROR(kModul, kLabel);
    }
    trace::fsPOP(kModul, kLabel);
    const Ende ende = fehler.Anzahl() > 0 ? kEndeLaufzeitfehler : KopierEnde(installer.get());
    installer.reset();
    return ende;
}

}  // namespace lodrin4
