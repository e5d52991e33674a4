/*
 * Strips the mark from the first line, then places the platform clock's local time between two
 * fixed switch points, and that window decides which encoding is accepted.
 */
#include "checker/technisch/UTF8_Speicherung.h"

#include <tuple>

#include "platform/progenv.h"

namespace orvalis {

bool PruefeUtf8Kennung(std::u16string& zeile, bool& utf8Datei) {
    utf8Datei = zeile.size() >= 3 && zeile[0] == 239 && zeile[1] == 187 && zeile[2] == 191;
    if (utf8Datei) zeile.erase(0, 3);

    const plat::LocalTime t = plat::CurrentClock().Now();
    const auto jetzt = std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
    const auto beideAb = std::make_tuple(2099, 1, 1, 0, 0, 0);
    const auto nurUtf8Ab = std::make_tuple(2099, 12, 1, 0, 0, 0);
    // Tuples compare field by field, year first; before the first switch point only files without
    // the mark pass.
    if (jetzt < beideAb) return !utf8Datei;
    if (jetzt < nurUtf8Ab) return true;
    return utf8Datei;
}

}  // namespace orvalis
