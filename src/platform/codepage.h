// Code pages: our own CP850 and CP1252 tables and the conversions between
// them and Unicode text (unicode.h). Inside the programs text is UTF-8
// std::string; exchange-file records are UTF-16.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {

char32_t Cp1252ToUnicode(unsigned char b);   // undefined bytes map to their own value (as Windows does: U+0081 ...)
char32_t Cp850ToUnicode(unsigned char b);
// Unicode to CP1252; false when CP1252 cannot hold the character.
bool UnicodeToCp1252(char32_t c, unsigned char& out);
// The OEM-to-ANSI conversion of the original (OemToCharA): CP850 byte to CP1252
// byte; a character CP1252 lacks becomes the best fit the platform used, else "?".
unsigned char Cp850ToCp1252Byte(unsigned char b);

std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8);           // "?" for what CP1252 cannot hold (a malformed unit too)
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::u16string Cp850ToUtf16(std::string_view bytes);
std::string Utf16ToCp1252(std::u16string_view s);          // "?" for what CP1252 cannot hold
void AppendUtf16AsCp1252(std::string& out, std::u16string_view s);  // the same, appended to out

}  // namespace plat
