// Code pages: our own CP850 and CP1252 tables and UTF-8 codec. Inside the
// programs text is UTF-8 std::string; exchange-file records are UTF-16.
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
std::string Utf8ToCp1252(std::string_view utf8);           // "?" for what CP1252 cannot hold
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::u16string Cp850ToUtf16(std::string_view bytes);
std::u16string Utf8ToUtf16(std::string_view utf8);         // malformed input gives U+FFFD
std::string Utf16ToUtf8(std::u16string_view s);            // lone surrogates give U+FFFD
std::string Utf16ToCp1252(std::u16string_view s);          // "?" for what CP1252 cannot hold
void AppendUtf16AsCp1252(std::string& out, std::u16string_view s);  // the same, appended to out
std::u32string Utf8ToUtf32(std::string_view utf8);         // malformed input gives U+FFFD
std::string Utf32ToUtf8(std::u32string_view s);

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate,
// stray continuation byte or cut sequence); ASCII is.
bool IsWellFormedUtf8(std::string_view bytes);

// Length in characters (code points) of a UTF-8 text, and its first n characters.
size_t Utf8Length(std::string_view utf8);
std::string Utf8Left(std::string_view utf8, size_t chars);

// Upper case as the original's runtime made it (UCase): ASCII and the Latin
// letters of CP1252; every other character stays.
std::string UCase(std::string_view utf8);

}  // namespace plat
