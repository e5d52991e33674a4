// Code pages: our own tables for the ANSI (Windows-1252) and DOS (850) code
// pages, and a UTF-8 / UTF-16 codec that never fails on malformed input.
#include "platform/codepage.h"

namespace plat {

namespace {

// Byte -> Unicode. CP1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined;
// like Windows we give them the C1 control of the same value, so every byte
// survives a round trip.
constexpr char16_t kCp1252[256] = {
    /* 0x */ 0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
    /* 1x */ 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
    /* 2x */ 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    /* 3x */ 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    /* 4x */ 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    /* 5x */ 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    /* 6x */ 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    /* 7x */ 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
    /* 8x */ 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    /* 9x */ 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    /* Ax */ 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    /* Bx */ 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    /* Cx */ 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    /* Dx */ 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    /* Ex */ 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    /* Fx */ 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

constexpr char16_t kCp850[256] = {
    /* 0x */ 0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,
    /* 1x */ 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017, 0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,
    /* 2x */ 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    /* 3x */ 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    /* 4x */ 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    /* 5x */ 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    /* 6x */ 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    /* 7x */ 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,
    /* 8x */ 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    /* 9x */ 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    /* Ax */ 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    /* Bx */ 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    /* Cx */ 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    /* Dx */ 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    /* Ex */ 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    /* Fx */ 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};
constexpr char32_t kReplacement = 0xFFFD;

// The best fit for the characters of code page 850 that Windows-1252 lacks,
// in the manner of the OEM-to-ANSI conversion: box drawing becomes its plain
// ASCII look-alike (horizontal lines "-", vertical lines the broken bar,
// corners, junctions and crosses "+"), dotless i becomes "i", the double low
// line "=". Shades, blocks and the black square have no look-alike and become
// "?". None of these characters may stand in an exchange file's fields, so
// the choice only shows in text that is reported back.
struct BestFit {
    char32_t c;
    unsigned char b;
};
constexpr BestFit kBestFit[] = {
    {0x0131, 'i'},  {0x2017, '='},
    {0x2500, '-'},  {0x2550, '-'},  {0x2502, 0xA6}, {0x2551, 0xA6},
    {0x250C, '+'},  {0x2510, '+'},  {0x2514, '+'},  {0x2518, '+'},  {0x251C, '+'},
    {0x2524, '+'},  {0x252C, '+'},  {0x2534, '+'},  {0x253C, '+'},  {0x2554, '+'},
    {0x2557, '+'},  {0x255A, '+'},  {0x255D, '+'},  {0x2560, '+'},  {0x2563, '+'},
    {0x2566, '+'},  {0x2569, '+'},  {0x256C, '+'},
};

// Decodes UTF-8 one character at a time. Malformed input yields U+FFFD for
// each maximal ill-formed subpart (the Unicode recommendation, also what
// browsers do): a valid lead byte followed by too few or wrong continuation
// bytes gives one U+FFFD and decoding resumes at the offending byte; a byte
// that cannot start a character (continuation, C0, C1, F5-FF) gives one U+FFFD.
// Overlong forms and surrogates are excluded by the narrowed ranges of the
// second byte (E0: A0-BF, ED: 80-9F, F0: 90-BF, F4: 80-8F).
class Utf8Reader {
public:
    explicit Utf8Reader(std::string_view s) : s_(s) {}
    bool AtEnd() const { return pos_ >= s_.size(); }
    size_t Pos() const { return pos_; }
    char32_t Next() {
        unsigned char b = static_cast<unsigned char>(s_[pos_++]);
        if (b < 0x80) return b;
        int need = 0;
        unsigned char lower = 0x80, upper = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lower = 0xA0;
            if (b == 0xED) upper = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) lower = 0x90;
            if (b == 0xF4) upper = 0x8F;
        } else {
            return kReplacement;
        }
        while (need > 0) {
            if (pos_ >= s_.size()) return kReplacement;
            unsigned char c = static_cast<unsigned char>(s_[pos_]);
            if (c < lower || c > upper) return kReplacement;  // c starts the next character
            ++pos_;
            cp = (cp << 6) | (c & 0x3F);
            lower = 0x80;
            upper = 0xBF;
            --need;
        }
        return cp;
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

bool IsScalar(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

void AppendUtf8(std::string& out, char32_t c) {
    if (!IsScalar(c)) c = kReplacement;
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

void AppendUtf16(std::u16string& out, char32_t c) {
    if (!IsScalar(c)) c = kReplacement;
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Walks UTF-16 code units as characters; a lone surrogate is U+FFFD.
template <typename F>
void ForEachUtf16(std::u16string_view s, F f) {
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t u = s[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            f(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            f(kReplacement);
        } else {
            f(u);
        }
    }
}

unsigned char ToCp1252OrQuestion(char32_t c) {
    unsigned char b;
    return UnicodeToCp1252(c, b) ? b : static_cast<unsigned char>('?');
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char b) { return kCp1252[b]; }
char32_t Cp850ToUnicode(unsigned char b) { return kCp850[b]; }

bool UnicodeToCp1252(char32_t c, unsigned char& out) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = static_cast<unsigned char>(c);
        return true;
    }
    for (int b = 0x80; b < 0xA0; ++b) {
        if (kCp1252[b] == c) {
            out = static_cast<unsigned char>(b);
            return true;
        }
    }
    return false;
}

unsigned char Cp850ToCp1252Byte(unsigned char b) {
    char32_t c = kCp850[b];
    unsigned char out;
    if (UnicodeToCp1252(c, out)) return out;
    for (const BestFit& f : kBestFit)
        if (f.c == c) return f.b;
    return '?';
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) AppendUtf8(out, kCp1252[static_cast<unsigned char>(ch)]);
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    Utf8Reader r(utf8);
    while (!r.AtEnd()) out += static_cast<char>(ToCp1252OrQuestion(r.Next()));
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) out += kCp1252[static_cast<unsigned char>(ch)];
    return out;
}

std::u16string Cp850ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) out += kCp850[static_cast<unsigned char>(ch)];
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    Utf8Reader r(utf8);
    while (!r.AtEnd()) AppendUtf16(out, r.Next());
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    ForEachUtf16(s, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::string Utf16ToCp1252(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    AppendUtf16AsCp1252(out, s);
    return out;
}

void AppendUtf16AsCp1252(std::string& out, std::u16string_view s) {
    ForEachUtf16(s, [&](char32_t c) { out += static_cast<char>(ToCp1252OrQuestion(c)); });
}

std::u32string Utf8ToUtf32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    Utf8Reader r(utf8);
    while (!r.AtEnd()) out += r.Next();
    return out;
}

std::string Utf32ToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) AppendUtf8(out, c);
    return out;
}

bool IsWellFormedUtf8(std::string_view bytes) {
    Utf8Reader r(bytes);
    while (!r.AtEnd()) {
        const size_t at = r.Pos();
        // A replacement character is well formed only where the bytes spell it.
        if (r.Next() == kReplacement && bytes.substr(at, r.Pos() - at) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

size_t Utf8Length(std::string_view utf8) {
    size_t n = 0;
    Utf8Reader r(utf8);
    while (!r.AtEnd()) {
        r.Next();
        ++n;
    }
    return n;
}

std::string Utf8Left(std::string_view utf8, size_t chars) {
    // Cut between characters, keeping the bytes as they were (a malformed
    // subpart counts as one character, as it does for Utf8Length).
    Utf8Reader r(utf8);
    for (size_t n = 0; n < chars && !r.AtEnd(); ++n) r.Next();
    return std::string(utf8.substr(0, r.Pos()));
}

std::string UCase(std::string_view utf8) {
    std::u32string u = Utf8ToUtf32(utf8);
    for (auto& c : u) {
        if (c >= U'a' && c <= U'z')
            c -= 0x20;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c -= 0x20;
        else if (c == 0xFF)
            c = 0x178;
        else if (c == 0x153 || c == 0x161 || c == 0x17E)
            c -= 1;
    }
    return Utf32ToUtf8(u);
}

}  // namespace plat
