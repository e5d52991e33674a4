/*
 * Records in Utf8Datei whether the first record opens with the UTF-8 byte order mark, strips that
 * mark, and lets the clock decide whether the encoding passes.
 */
#include "checker/UTF8_Speicherung.h"

#include <tuple>

#include "platform/progenv.h"

namespace orvalis {

bool Utf8Datei = false;

bool PruefeUtf8Kennung(std::u16string& zeile) {
    Utf8Datei = zeile.size() >= 3 && zeile[0] == 239 && zeile[1] == 187 && zeile[2] == 191;
    if (Utf8Datei) zeile.erase(0, 3);

    const plat::LocalTime t = plat::CurrentClock().Now();
    const auto jetzt = std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
    const auto beideAb = std::make_tuple(2099, 1, 1, 0, 0, 0);
    const auto nurUtf8Ab = std::make_tuple(2099, 12, 1, 0, 0, 0);
    // Tuples compare field by field: unmarked files pass only before the second cutoff, marked
    // ones only from the first.
    if (jetzt < beideAb) return !Utf8Datei;
    if (jetzt < nurUtf8Ab) return true;
    return Utf8Datei;
}

}  // namespace orvalis
