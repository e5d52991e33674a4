// One installation at a time per suite: a run waits for the lock that another
// installation of the same suite holds, with a line in its info window.
#include "installer/CLodrin.h"
#include "installer/Lodrin.h"
#include "installer/sperrdatei.h"
#include "platform/form.h"
#include "platform/progenv.h"
#include "platform/ui.h"
#include "suite/CDialog.h"
#include "suite/CKoInfo.h"
#include "trace/trace.h"

namespace lodrin4 {

namespace {

// The chapter list is in use; the info window's caption during a run.
constexpr int32_t kTxtListeBenutzt = 2851;
constexpr int32_t kTxtKapitelTitel = 3139;
// How often the lock is asked for while the window's messages run.
constexpr int32_t kWarteschrittMs = 100;

}  // namespace

bool CLodrin::State::InstallationAbwarten(plat::LockFile& sperre) {
    trace::Proc fs("CLodrin", "Sub InstallationAbwarten");
    bool frei = false;
    try {
        fs.at(10);
        const uint32_t beginn = plat::CurrentClock().TickCount();
        // The line says who holds the lock, as its holder wrote it into the
        // lock file; a holder that comes after another is shown anew.
        std::string zeile = gDialog().DzText(kTxtListeBenutzt) + InhaberZusatz(sperre);
        mInfo->infoup(zeile, automation::Variant(gDialog().DzText(kTxtKapitelTitel)));
        fs.at(20);
        while (!mAbbruch) {
            if (sperre.TryLock()) {
                frei = true;
                break;
            }
            // Wraps with the tick count, as every span of it does.
            if (plat::CurrentClock().TickCount() - beginn >= kSperreWartezeitMs) break;
            plat::CurrentUi().WaitEvents(kWarteschrittMs);
            plat::PumpEvents();   // Esc, or Ctrl+C on the console
            const std::string jetzt = gDialog().DzText(kTxtListeBenutzt) + InhaberZusatz(sperre);
            if (jetzt != zeile && !mAbbruch) mInfo->infoup(zeile = jetzt);
        }
        fs.at(30);
        mInfo->Infodown();
        fs.at(40);
        if (!frei) {
            if (mAbbruch) {
                mKopierende = Kopierende::Abgebrochen;
            } else {
                mKopierende = Kopierende::Vorzeitig;
                ResetMaus();
                gKoInfo().IBox(gDialog().DzText(kTxtListeBenutzt) + InhaberZusatz(sperre), "");
            }
        }
    } catch (...) {
        fs.fail();
    }
    return frei;
}

}  // namespace lodrin4
