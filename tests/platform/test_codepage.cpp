/*
 * Checks the platform's code page tables and text conversions against glibc's iconv and against
 * fixed examples. The Iconv wrapper converts one byte per call and resets its state each time, so
 * each of the 256 bytes is compared on its own. When iconv rejects a byte, the wrapper returns
 * nullopt, and the test then states what the platform must give instead. Round trips through UTF-8
 * and UTF-16, together with the shared malformed UTF-8 cases, check that a character with no
 * CP1252 byte, and each malformed unit, becomes exactly one question mark.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/unicode.h"
#include "support/utf8_cases.h"

namespace {

// Converts one byte with glibc's iconv; nullopt when iconv rejects it.
// The target is either a one-byte code page or UTF-32LE (returned as the code point).
class Iconv {
public:
    // iconv_open returns (iconv_t)-1 on failure. ok() tests for that value, and the destructor
    // closes only a handle that actually opened.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    // Copying is deleted so that a handle can never be closed twice.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::vector<unsigned char>> Convert(unsigned char b) {
        // Calling iconv with null buffers resets the shift state, so the result for a byte never
        // depends on earlier calls.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset the state
        char in[1] = {static_cast<char>(b)};
        char out[16];
        char* ip = in;
        char* op = out;
        // Sixteen output bytes are ample for the single character one input byte can give. The
        // result's length is taken from how far op advanced.
        size_t il = 1, ol = sizeof out;
        // iconv returns (size_t)-1 when the byte is invalid, incomplete or has no mapping in the
        // target.
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return std::nullopt;
        return std::vector<unsigned char>(out, op);
    }
    std::optional<char32_t> ToCodePoint(unsigned char b) {
        auto v = Convert(b);
        // A UTF-32 result must be exactly four bytes; any other size counts as rejected.
        if (!v || v->size() != 4) return std::nullopt;
        const auto& o = *v;
        // The bytes are assembled little-endian. For example, output E4 00 00 00 gives the code
        // point 0xE4.
        return static_cast<char32_t>(o[0] | (o[1] << 8) | (o[2] << 16) | (o[3] << 24));
    }

private:
    iconv_t cd_;
};

TEST(Codepage, Cp1252TableAgreesWithIconv) {
    Iconv cv("UTF-32LE", "WINDOWS-1252");
    ASSERT_TRUE(cv.ok());
    int mapped = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        auto u = cv.ToCodePoint(static_cast<unsigned char>(b));
        if (!u) {
            // The bytes iconv rejects: Windows maps them to the C1 control of the same value.
            EXPECT_TRUE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D);
            EXPECT_EQ(plat::Cp1252ToUnicode(static_cast<unsigned char>(b)), static_cast<char32_t>(b));
            continue;
        }
        ++mapped;
        EXPECT_EQ(plat::Cp1252ToUnicode(static_cast<unsigned char>(b)), *u);
    }
    // All 256 bytes minus the five bytes iconv rejects gives 251.
    EXPECT_EQ(mapped, 251);
}

TEST(Codepage, Cp850TableAgreesWithIconv) {
    Iconv cv("UTF-32LE", "CP850");
    ASSERT_TRUE(cv.ok());
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        auto u = cv.ToCodePoint(static_cast<unsigned char>(b));
        // Every byte of CP850 must map, so a single rejection fails the test.
        ASSERT_TRUE(u.has_value());
        EXPECT_EQ(plat::Cp850ToUnicode(static_cast<unsigned char>(b)), *u);
    }
}

TEST(Codepage, UnicodeToCp1252InvertsTheTable) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        unsigned char out = 0;
        // Each byte must come back unchanged from Unicode. This includes the five bytes that map
        // to their own C1 control.
        ASSERT_TRUE(plat::UnicodeToCp1252(plat::Cp1252ToUnicode(static_cast<unsigned char>(b)), out));
        EXPECT_EQ(out, b);
    }
    unsigned char out = 0;
    EXPECT_FALSE(plat::UnicodeToCp1252(0x0080, out));  // byte 0x80 is the euro sign
    // Code points with no CP1252 byte, both inside and beyond the 16-bit range, must be refused.
    EXPECT_FALSE(plat::UnicodeToCp1252(0x4E2D, out));
    EXPECT_FALSE(plat::UnicodeToCp1252(0x2500, out));
    EXPECT_FALSE(plat::UnicodeToCp1252(0x1F600, out));
}

TEST(Codepage, OemToAnsiAgreesWithIconvWhereBothMap) {
    Iconv cv("WINDOWS-1252", "CP850");
    ASSERT_TRUE(cv.ok());
    int agreed = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // Cp850ToCp1252Byte always yields a byte; iconv's answer is the reference wherever iconv
        // has one.
        unsigned char got = plat::Cp850ToCp1252Byte(static_cast<unsigned char>(b));
        auto want = cv.Convert(static_cast<unsigned char>(b));
        if (!want) {
            // No CP1252 character: an ASCII look-alike, the broken bar, or "?".
            EXPECT_TRUE(got < 0x80 || got == 0xA6) << int(got);
            continue;
        }
        ASSERT_EQ(want->size(), 1u);
        EXPECT_EQ(got, (*want)[0]);
        ++agreed;
    }
    EXPECT_EQ(agreed, 256 - 31);  // 31 characters of code page 850 are missing from CP1252
}

TEST(Codepage, OemToAnsiExamples) {
    struct Case {
        unsigned char oem;
        unsigned char ansi;
    };
    const Case cases[] = {
        {129, 252},   // ü
        {154, 220},   // Ü
        {0x84, 0xE4}, // ä
        {0xE1, 0xDF}, // ß
        {0xF5, 0xA7}, // §
        {0x9F, 0x83}, // ƒ sits in the 0x80-0x9F block of CP1252
        {'A', 'A'},
        {0x00, 0x00},
        {0xC4, '-'},  // ─
        {0xB3, 0xA6}, // │
        {0xDA, '+'},  // ┌
        {0xCE, '+'},  // ╬
        {0xD5, 'i'},  // ı
        {0xB0, '?'},  // ░
        {0xFE, '?'},  // ■
    };
    // The OEM byte is traced as a number, so a failing case can be identified.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.oem));
        EXPECT_EQ(plat::Cp850ToCp1252Byte(c.oem), c.ansi);
    }
}

TEST(Codepage, Cp1252TextConversions) {
    std::string all;
    // The string holds all 256 bytes, NUL included, so both round trips cover every byte.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(plat::Utf8ToCp1252(plat::Cp1252ToUtf8(all)), all);
    EXPECT_EQ(plat::Utf16ToCp1252(plat::Cp1252ToUtf16(all)), all);
    EXPECT_EQ(plat::Cp1252ToUtf8("\x80\xE4"), "\xE2\x82\xAC\xC3\xA4");
    // Byte 0x81, undefined in CP1252, becomes U+0081, just as Cp1252ToUnicode maps it.
    EXPECT_EQ(plat::Cp1252ToUtf16("\x80\x81"), u"\u20AC\u0081");
    EXPECT_EQ(plat::Cp850ToUtf16("\x81\xC4"), u"\u00FC\u2500");
}

TEST(Codepage, UnmappableBecomesQuestionMark) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp1252;
    };
    // Each case goes through both the UTF-8 path and the UTF-16 path, and both must give the same
    // bytes.
    const Case cases[] = {
        {"euro and umlaut", "\xE2\x82\xAC\xC3\xA4", "\x80\xE4"},
        {"chinese", "x\xE4\xB8\xADy", "x?y"},
        {"emoji is one character", "\xF0\x9F\x98\x80", "?"},
        {"box drawing", "\xE2\x94\x80", "?"},
        {"malformed", "a\xC3", "a?"},
        {"C1 control of an undefined byte", "\xC2\x81", "\x81"},
        {"C1 control of a defined byte", "\xC2\x80", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp1252);
        EXPECT_EQ(plat::Utf16ToCp1252(plat::Utf8ToUtf16(c.utf8)), c.cp1252);
    }
    // A high surrogate with no low surrogate after it is one malformed unit: it yields one "?" and
    // the "a" after it survives.
    const char16_t lone[] = {0xD800, u'a', 0};
    EXPECT_EQ(plat::Utf16ToCp1252(lone), "?a");
}

TEST(Codepage, AMalformedUnitIsOneQuestionMark) {
    for (const auto& c : testutil::Utf8Cases()) {
        SCOPED_TRACE(c.what);
        std::string want;
        for (const auto& p : c.pieces) {
            unsigned char b = 0;
            // The expected text is built per piece. A well-formed piece gives its CP1252 byte if
            // one exists and "?" otherwise, and a malformed piece gives exactly one "?".
            want += p.wellFormed && plat::UnicodeToCp1252(p.ch, b) ? static_cast<char>(b) : '?';
        }
        EXPECT_EQ(plat::Utf8ToCp1252(c.bytes), want);
        // The same expectation must hold after the detour through Utf8ToUtf16.
        EXPECT_EQ(plat::Utf16ToCp1252(plat::Utf8ToUtf16(c.bytes)), want);
    }
}

}  // namespace
