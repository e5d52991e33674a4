/*
 * Digit tests for reserve numbers, a comparison up to a "*", a one-character membership test and a
 * mod-10 check digit.
 */
#include "checker/basis/TestFunktionen.h"

namespace orvalis {

bool IstReserveKapitel(int32_t kapitel) {
    // Looks at the hundreds, tens and ones only: 190 is a reserve chapter by its tens, 123 is not.
    return (kapitel / 100) % 10 == 9 || (kapitel / 10) % 10 == 9 || kapitel % 10 == 9;
}

bool IstReservePosition(int32_t position) {
    return (position / 10000) % 10 == 9 || (position / 1000) % 10 == 9 ||
           (position / 100) % 10 == 9 || (position / 10) % 10 == 9;
}

bool JokerGleich(const std::u16string& wert, const std::u16string& muster) {
    const size_t stern = muster.find(u'*');
    if (stern == std::u16string::npos) return wert == muster;
    // The characters before the "*" must agree; a shorter value never does.
    if (wert.size() < stern) return false;
    // "KL*" gives stern 2, so only "KL" is compared with the value's first two characters.
    return wert.compare(0, stern, muster, 0, stern) == 0;
}

bool EinerVon(const std::u16string& wert, const char16_t* buchstaben) {
    if (wert.size() != 1) return false;
    for (const char16_t* p = buchstaben; *p; ++p)
        if (*p == wert[0]) return true;
    return false;
}

bool IstVorzeichen(const std::u16string& s) { return s == u"+" || s == u"-"; }

bool HatStern(const std::u16string& code) { return code.find(u'*') != std::u16string::npos; }

bool PruefzifferGueltig(const std::u16string& laufnummer) {
    if (laufnummer.empty()) return false;
    const char16_t pruefziffer = laufnummer.back();
    if (pruefziffer < u'0' || pruefziffer > u'9') return false;
    int64_t summe = 0;
    int32_t gewicht = 3;
    // Weights alternate, starting with 3 on the digit next to the check digit and going leftwards:
    // for "178", 7·3 + 1·1 = 22, expected 8, which matches.
    for (size_t k = laufnummer.size() - 1; k-- > 0;) {
        const char16_t c = laufnummer[k];
        if (c < u'0' || c > u'9') return false;
        summe += static_cast<int64_t>(c - u'0') * gewicht;
        gewicht = gewicht == 3 ? 1 : 3;
    }
    // The outer % 10 makes a sum divisible by ten give 0, not 10.
    const int64_t erwartet = (10 - summe % 10) % 10;
    return erwartet == pruefziffer - u'0';
}

}  // namespace orvalis
