/*
 * Builds the year folder path from the catalogue folder, KAT_JAHR_DIR and the two-digit year. The
 * first time the folder exists, Pfad stores its resolved form in aufgeloest_ and returns that from
 * then on.
 */
#include "installer/jahr_ordner.h"

#include <utility>

#include "constants/constants.h"
#include "installer/zwei_stellig.h"
#include "platform/files.h"

namespace lodrin4 {

JahrOrdner::JahrOrdner(std::string katalogOrdner, int32_t versionsjahr)
    : katalog_(std::move(katalogOrdner)), jahr_(versionsjahr) {}

std::string JahrOrdner::Gebaut() const { return katalog_ + "\\" + gKorConst().KAT_JAHR_DIR() + ZweiStellig(jahr_); }

std::string JahrOrdner::Pfad() {
    const std::string gebaut = Gebaut();
    if (aufgeloest_.empty() && plat::Files().DirExists(gebaut)) {
        std::string ordner = plat::Files().Resolve(gebaut);
        while (ordner.size() > 1 && ordner.back() == '/') ordner.pop_back();
        aufgeloest_ = ordner;
    }
    return aufgeloest_.empty() ? gebaut : aufgeloest_;
}

}  // namespace lodrin4
