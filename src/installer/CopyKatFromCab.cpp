#include "installer/CopyKatFromCab.h"

#include "installer/ExtractFileFromCab.h"
#include "installer/Lodrin.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "trace/trace.h"

namespace lodrin4 {

bool CopyKatFromCab(const std::string& quellOrdner, const std::string& dateiName, const std::string& zielPfad,
                    const std::string& archivName, CabCache* cabs) {
    bool ergebnis = false;
    trace::Proc fs("CLodrin", "Function CopyKatFromCab");
    try {
        fs.at(10);
        ergebnis = false;
        fs.at(20);
        const int32_t r = ExtractFileFromCab(archivName, "@" + dateiName, zielPfad, 1, quellOrdner + "\\", cabs);
        fs.at(30);
        if (r == 0) {
            // A fault of this machine (the catalogue's disk full, a read-only
            // file in the way) is reported as the run-time error it was; the
            // chapter has failed all the same.
            if (cabs) cabs->RaiseLocalFault();
            return false;
        }
        fs.at(40);
        if (!DateiVorhanden(zielPfad)) return false;
        fs.at(50);
        // The bit is set on the file under the name itself, never through a
        // link: one put in the file's place (others may write in the
        // catalogue folder) is no file installed.
        try {
            plat::Files().SetReadOnly(zielPfad, false);
        } catch (const plat::RtError& e) {
            if (e.number == plat::errPathFileAccess) return false;
            throw;
        }
        fs.at(60);
        ergebnis = true;
    } catch (...) {
        fs.fail();
    }
    return ergebnis;
}

}  // namespace lodrin4
