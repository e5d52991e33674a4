// Unicode text: the one reading of UTF-8 for the whole program, the
// conversions between UTF-8, UTF-16 and UTF-32, and the case of letters.
//
// What is malformed follows the Unicode standard's rule of the maximal
// ill-formed subpart: a lead byte followed by too few or wrong continuation
// bytes is one malformed unit, which ends before the byte that does not
// fit; a byte that cannot start a character (a continuation byte, C0, C1,
// F5 to FF) is one on its own. Overlong forms, surrogates and code points
// beyond U+10FFFF are malformed, as the second byte's narrowed ranges say
// (E0: A0-BF, ED: 80-9F, F0: 90-BF, F4: 80-8F). Each reader chooses how it
// shows a malformed unit: the conversions write U+FFFD for it; the readers
// that must keep every text apart from every other (name folding, the
// database's text comparison, the console, the tokeniser) take each of its
// bytes by itself (NextCharOrByte).
//
// Letter case is the one of the original's text comparison, which its file
// system and its database engine shared: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic letters regardless of case. I with dot above (U+0130)
// and dotless i (U+0131) are letters of their own, no case pair of each
// other or of "I" and "i".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// One unit of UTF-8 text: a character, or a malformed unit.
struct Utf8Unit {
    char32_t ch;       // the character; U+FFFD for a malformed unit
    uint8_t size;      // its bytes, 1 to 4
    bool wellFormed;
};

// The unit that begins at s[i] (i < s.size()).
inline Utf8Unit DecodeUtf8(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return {b, 1, true};
    if (b >= 0xC2 && b <= 0xDF) {   // Latin-1 and the other two-byte letters, at once
        const auto c = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
        if ((c & 0xC0) == 0x80) return {static_cast<char32_t>((b & 0x1F) << 6 | (c & 0x3F)), 2, true};
        return {kReplacementChar, 1, false};
    }
    int need;
    unsigned char lower = 0x80, upper = 0xBF;
    char32_t ch;
    if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        ch = b & 0x0F;
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        ch = b & 0x07;
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
    } else {
        return {kReplacementChar, 1, false};
    }
    size_t j = i + 1;
    for (; need > 0; --need, ++j) {
        if (j >= s.size()) return {kReplacementChar, static_cast<uint8_t>(j - i), false};
        const auto c = static_cast<unsigned char>(s[j]);
        if (c < lower || c > upper) return {kReplacementChar, static_cast<uint8_t>(j - i), false};
        ch = (ch << 6) | (c & 0x3F);
        lower = 0x80;
        upper = 0xBF;
    }
    return {ch, static_cast<uint8_t>(j - i), true};
}

// The character at s[i], moving i past it; where the bytes at s[i] are
// malformed, their first byte alone, as `malformedBase + byte`. The bytes
// after it in its unit are continuation bytes, each malformed on its own, so
// every byte of a malformed unit stands for itself. A base of 0 reads such a
// byte as the Latin-1 character of its value; 0xDC00 as a lone surrogate,
// which no well-formed text holds, so that it equals nothing but itself.
inline char32_t NextCharOrByte(std::string_view s, size_t& i, char32_t malformedBase) {
    const Utf8Unit u = DecodeUtf8(s, i);
    if (u.wellFormed) {
        i += u.size;
        return u.ch;
    }
    return malformedBase + static_cast<unsigned char>(s[i++]);
}

// Calls f with each unit of a UTF-8 text, in order.
template <typename F>
void ForEachUtf8Unit(std::string_view s, F f) {
    for (size_t i = 0; i < s.size();) {
        const Utf8Unit u = DecodeUtf8(s, i);
        f(u);
        i += u.size;
    }
}

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate,
// stray continuation byte or cut sequence); ASCII is.
bool IsWellFormedUtf8(std::string_view bytes);

// Length in characters of a UTF-8 text, a malformed unit counting as one,
// and its first n characters, cut between units, the bytes as they were.
size_t Utf8Length(std::string_view utf8);
std::string Utf8Left(std::string_view utf8, size_t chars);

// The encoder: a character that is no Unicode scalar value (a surrogate,
// beyond U+10FFFF) is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// The characters of UTF-16 text, a lone surrogate read as U+FFFD.
template <typename F>
void ForEachUtf16Char(std::u16string_view s, F f) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            f(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            f(kReplacementChar);
        } else {
            f(static_cast<char32_t>(u));
        }
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8);         // a malformed unit gives U+FFFD
std::string Utf16ToUtf8(std::u16string_view s);            // a lone surrogate gives U+FFFD
std::u32string Utf8ToUtf32(std::string_view utf8);         // a malformed unit gives U+FFFD
std::string Utf32ToUtf8(std::u32string_view s);

// The small letter of a capital (see above); every other character stays.
// Inline for ASCII and Latin-1, the letters of nearly every name and text.
char32_t FoldBeyondLatin1(char32_t c);
inline char32_t FoldChar(char32_t c) {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
    return FoldBeyondLatin1(c);
}
// The capital of a small letter: the inverse of FoldChar, for the same
// letters. ß, ĸ, ŉ, ſ, ς and the like have no capital here and stay.
char32_t UpperChar(char32_t c);

// The folded characters of a text, a malformed byte as `malformedBase + byte`
// (NextCharOrByte): two texts are the same regardless of case exactly when
// these are equal.
std::u32string FoldText(std::string_view utf8, char32_t malformedBase);

// Upper case as the original's runtime made it (UCase), for the letters that
// the case fold knows; a malformed unit gives U+FFFD.
std::string UCase(std::string_view utf8);

}  // namespace plat
