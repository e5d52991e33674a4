/*
 * Implements the non-inline half of the UTF-8 reading declared in the header: validation, counting
 * and cutting by units, the encoders, conversions between the three encodings, and letter case.
 * Every reader steps through DecodeUtf8, so a malformed unit has the same size everywhere. The
 * conversions write U+FFFD for such a unit, while FoldText keeps its bytes apart through
 * NextCharOrByte. FoldBeyondLatin1 and UpperChar cover the same ranges in opposite directions, so
 * a change to one needs the matching change to the other.
 */
#include "platform/unicode.h"

namespace plat {

namespace {

// Both encoders write U+FFFD for anything outside this test, so neither ever emits a surrogate or
// a value beyond U+10FFFF.
bool IsScalar(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

void AppendUtf16(std::u16string& out, char32_t c) {
    if (!IsScalar(c)) c = kReplacementChar;
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // For example, U+1F600 becomes 0xF600. Its high ten bits, 0x3D, give 0xD83D, and its low
        // ten bits, 0x200, give 0xDE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

bool IsWellFormedUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const Utf8Unit u = DecodeUtf8(bytes, i);
        if (!u.wellFormed) return false;
        // DecodeUtf8 always returns a size from 1 to 4, so the loop always advances and ends.
        i += u.size;
    }
    return true;
}

size_t Utf8Length(std::string_view utf8) {
    size_t n = 0;
    ForEachUtf8Unit(utf8, [&](const Utf8Unit&) { ++n; });
    return n;
}

std::string Utf8Left(std::string_view utf8, size_t chars) {
    size_t end = 0;
    // Each step skips one whole unit, malformed ones included, so the cut never splits a unit.
    // Asking for more characters than the text holds returns all of it.
    for (size_t n = 0; n < chars && end < utf8.size(); ++n) end += DecodeUtf8(utf8, end).size;
    return std::string(utf8.substr(0, end));
}

void AppendUtf8(std::string& out, char32_t c) {
    if (!IsScalar(c)) c = kReplacementChar;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    ForEachUtf8Unit(utf8, [&](const Utf8Unit& u) { AppendUtf16(out, u.ch); });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    ForEachUtf16Char(s, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::u32string Utf8ToUtf32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    ForEachUtf8Unit(utf8, [&](const Utf8Unit& u) { out += u.ch; });
    return out;
}

std::string Utf32ToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) AppendUtf8(out, c);
    return out;
}

// Capitals and small letters by block (ASCII and Latin-1 in FoldChar).
// Latin Extended-A pairs neighbours:
// capitals on even code points in three runs, on odd ones in two; the runs
// leave out I with dot above and dotless i, kra, n preceded by apostrophe
// and long s, and Y with diaeresis pairs with its small letter in Latin-1.
char32_t FoldBeyondLatin1(char32_t c) {
    if (c < 0x100) return FoldChar(c);
    // Nothing above U+042F has a capital here, so small Cyrillic letters and everything beyond
    // stay unchanged.
    if (c > 0x42F) return c;
    if (c < 0x180) {
        // In these runs the capitals are even, so setting the low bit gives the small letter
        // (U+0100 to U+0101). Small letters are already odd and stay, and U+0130, U+0131 and
        // U+0138 fall outside.
        if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
        // Here the capitals are odd: U+0139 becomes U+013A, and the even small letters stay.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        return c == 0x178 ? 0xFF : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;   // Greek
    if (c >= 0x410) return c + 32;                                // Cyrillic А-Я
    if (c >= 0x400) return c + 80;                                // Cyrillic Ѐ-Џ
    return c;
}

char32_t UpperChar(char32_t c) {
    if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
    if (c < 0xE0 || c > 0x45F) return c;
    // In Latin-1, the division sign stays and ÿ maps up to U+0178. The letters from U+00E0 to
    // U+00FE drop by 32, and ß lies below U+00E0, so it stays.
    if (c < 0x100) return c == 0xF7 ? c : c == 0xFF ? 0x178 : c - 32;
    if (c < 0x180) {
        if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return (c & 1) ? c - 1 : c;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;   // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 32;                 // Cyrillic а-я
    if (c >= 0x450) return c - 80;                               // Cyrillic ѐ-џ
    return c;
}

std::u32string FoldText(std::string_view utf8, char32_t malformedBase) {
    // At most one character a byte: written in place, cut to length at the end.
    std::u32string out(utf8.size(), U'\0');
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // ASCII skips the decoder, since one byte is always one character.
        if (b < 0x80) {
            out[n++] = FoldChar(b);
            ++i;
        } else {
            out[n++] = FoldChar(NextCharOrByte(utf8, i, malformedBase));
        }
    }
    out.resize(n);
    return out;
}

std::string UCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    ForEachUtf8Unit(utf8, [&](const Utf8Unit& u) { AppendUtf8(out, UpperChar(u.ch)); });
    return out;
}

}  // namespace plat
