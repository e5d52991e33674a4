// Small tests on numbers and codes that the content test and the catalogue
// comparison share: reserve chapters and positions, the joker comparison,
// single letters and signs, and the check digit of running numbers.
#pragma once
#include <cstdint>
#include <string>

namespace orvalis {

// A chapter with a 9 among its three digits.
bool IstReserveKapitel(int32_t kapitel);
// A position with a 9 among its digits 2 to 5 (the first and the last digit of
// the six do not count).
bool IstReservePosition(int32_t position);

// The joker comparison: a "*" in the pattern ends the part that is compared
// ("KL*" matches every value that begins with "KL", "*" every value); without
// "*" value and pattern must be equal. A "*" in the value is an ordinary
// character.
bool JokerGleich(const std::u16string& wert, const std::u16string& muster);

// A single character, one of the letters ('A' is one of "ABC", "AB" is none).
bool EinerVon(const std::u16string& wert, const char16_t* buchstaben);
// "+" or "-".
bool IstVorzeichen(const std::u16string& s);
// The code holds a "*" anywhere.
bool HatStern(const std::u16string& code);

// The mod-10 check digit with the weights 3 and 1 (as in GS1 numbers): the last
// character is the check digit of the digits before it. Anything that is not a
// digit, and an empty text, give false.
bool PruefzifferGueltig(const std::u16string& laufnummer);

}  // namespace orvalis
