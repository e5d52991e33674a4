// Numbers read from text and converted to integers by the original's rules.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Leading number of a text: blanks, tabs and line feeds are skipped wherever
// they stand; optional sign, digits with "." as decimal separator (whatever the
// locale), optional exponent (E or D); "&H" / "&O" prefixes read hex / octal;
// stops at the first other character; no number gives 0.
double Val(std::string_view text);

// The numeric test (IsNumeric on a string): the whole text, blanks around it
// allowed, must be a number; the decimal separator is the locale's (injectable).
bool IsNumeric(std::string_view text, char decimalSeparator = '.');
// Conversion of a numeric text to a double (CDbl of a string); type mismatch 13
// when the text is not numeric.
double TextToDouble(std::string_view text, char decimalSeparator = '.');

// Round to the nearest integer, an exact half to the even neighbour.
double RoundHalfEven(double v);
// CInt / CLng: rounded half-to-even; outside the range raises 6 (overflow).
int16_t CInt(double v);
int32_t CLng(double v);
// CSng: to single precision; outside the Single range raises 6 (overflow).
float CSng(double v);
// The result of 32-bit integer arithmetic done in 64 bits: overflow 6 when it
// does not fit, as the original's Long arithmetic raised it.
int32_t LongResult(int64_t v);
// From text: type mismatch 13 when the text is not numeric, else as above.
int16_t CIntText(std::string_view text, char decimalSeparator = '.');
int32_t CLngText(std::string_view text, char decimalSeparator = '.');

}  // namespace plat
