// One file out of the delivery's CAB archive to its place in the catalogue:
// true when the file was extracted and stands at its destination, which then
// carries the archive attribute alone (no longer read-only). A link put in
// its place meanwhile is no file installed: false, and nothing is changed
// through it. Traced as a private function of the installer object; an error
// makes it return false, and so does a failed extraction, which, when this
// machine was at fault rather than the archive (the destination could not be
// written), is such an error.
//
//     CabCache cabs;   // one for the run: the archive is read once
//     bool ok = CopyKatFromCab(sprachOrdner, "N2411112.ka1", ziel, "Katalog.cab", &cabs);
#pragma once
#include <string>

namespace lodrin4 {

class CabCache;

bool CopyKatFromCab(const std::string& quellOrdner, const std::string& dateiName, const std::string& zielPfad,
                    const std::string& archivName, CabCache* cabs);

}  // namespace lodrin4
