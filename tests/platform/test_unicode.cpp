// Unicode text: the one UTF-8 decoder and what is malformed for it, the
// conversions between the UTF forms, and the case of letters.
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/utf8_cases.h"

namespace {

using testutil::Utf8Cases;
using testutil::Utf8Piece;

constexpr char32_t kLastCodePoint = 0x10FFFF;

std::string Hex(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

TEST(Utf8Decoder, FindsTheUnitsOfEveryCase) {
    for (const auto& c : Utf8Cases()) {
        SCOPED_TRACE(c.what);
        std::vector<Utf8Piece> found;
        for (size_t i = 0; i < c.bytes.size();) {
            const plat::Utf8Unit u = plat::DecodeUtf8(c.bytes, i);
            found.push_back({c.bytes.substr(i, u.size), u.wellFormed, u.ch});
            i += u.size;
        }
        ASSERT_EQ(found.size(), c.pieces.size());
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].bytes, c.pieces[k].bytes) << k;
            EXPECT_EQ(found[k].wellFormed, c.pieces[k].wellFormed) << k;
            EXPECT_EQ(found[k].ch, c.pieces[k].ch) << k;
        }
    }
}

TEST(Utf8Decoder, ConversionsWriteTheReplacementCharacterForAMalformedUnit) {
    for (const auto& c : Utf8Cases()) {
        SCOPED_TRACE(c.what);
        std::u32string chars;
        bool wellFormed = true;
        for (const Utf8Piece& p : c.pieces) {
            chars += p.ch;
            wellFormed = wellFormed && p.wellFormed;
        }
        EXPECT_EQ(plat::Utf8ToUtf32(c.bytes), chars);
        EXPECT_EQ(plat::Utf8ToUtf16(c.bytes), plat::Utf8ToUtf16(plat::Utf32ToUtf8(chars)));
        EXPECT_EQ(plat::Utf16ToUtf8(plat::Utf8ToUtf16(c.bytes)), plat::Utf32ToUtf8(chars));
        EXPECT_EQ(plat::Utf8Length(c.bytes), c.pieces.size());
        EXPECT_EQ(plat::IsWellFormedUtf8(c.bytes), wellFormed);
        // Cut between units, the bytes as they were.
        std::string left;
        for (size_t n = 0; n <= c.pieces.size(); ++n) {
            EXPECT_EQ(plat::Utf8Left(c.bytes, n), left) << n;
            if (n < c.pieces.size()) left += c.pieces[n].bytes;
        }
    }
}

TEST(Utf8Decoder, NextCharOrByteTakesEachByteOfAMalformedUnitByItself) {
    for (char32_t base : {char32_t(0), char32_t(0xDC00)}) {
        for (const auto& c : Utf8Cases()) {
            SCOPED_TRACE(c.what);
            std::u32string got;
            for (size_t i = 0; i < c.bytes.size();) got += plat::NextCharOrByte(c.bytes, i, base);
            EXPECT_EQ(got, testutil::CharsOrBytes(c, base));
        }
    }
}

TEST(Utf8Decoder, EveryCodePointRoundTrips) {
    int wrong = 0;
    for (char32_t c = 0; c <= kLastCodePoint; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string s;
        plat::AppendUtf8(s, c);
        const plat::Utf8Unit u = plat::DecodeUtf8(s, 0);
        if (!u.wellFormed || u.ch != c || u.size != s.size()) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Utf16, ConversionsAndLoneSurrogates) {
    EXPECT_EQ(plat::Utf8ToUtf16("a\xC3\xA4\xF0\x9F\x98\x80"), u"a\u00E4\U0001F600");
    EXPECT_EQ(plat::Utf8ToUtf16(""), u"");
    EXPECT_EQ(plat::Utf16ToUtf8(u"a\u00E4\U0001F600"), "a\xC3\xA4\xF0\x9F\x98\x80");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_EQ(plat::Utf16ToUtf8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    const char16_t reversed[] = {0xDC00, 0xD800, 0};
    EXPECT_EQ(plat::Utf16ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(plat::Utf32ToUtf8(U"\u20AC"), "\xE2\x82\xAC");
    const char32_t bad[] = {0xD800, 0x110000, 0};
    EXPECT_EQ(plat::Utf32ToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8Length, CountsCharacters) {
    const std::string s = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";  // a ä € 😀
    EXPECT_EQ(plat::Utf8Length(s), 4u);
    EXPECT_EQ(plat::Utf8Length(""), 0u);
    EXPECT_EQ(plat::Utf8Left(s, 0), "");
    EXPECT_EQ(plat::Utf8Left(s, 2), "a\xC3\xA4");
    EXPECT_EQ(plat::Utf8Left(s, 3), "a\xC3\xA4\xE2\x82\xAC");
    EXPECT_EQ(plat::Utf8Left(s, 99), s);
}

// The case fold the database engine had: its text comparison, DISTINCT and
// the order of its indexes rest on it, so it must not change for any
// character.
char32_t EngineFoldBefore(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137)) return c | 1;
    if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// The case fold file names had: ASCII and the Latin letters of CP1252.
char32_t FileNameFoldBefore(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    const std::map<char32_t, char32_t> more = {{0x160, 0x161}, {0x152, 0x153}, {0x17D, 0x17E}, {0x178, 0xFF}};
    auto it = more.find(c);
    return it == more.end() ? c : it->second;
}

TEST(CaseFold, TheDatabaseEnginesFoldOnEveryCodePoint) {
    int wrong = 0;
    for (char32_t c = 0; c <= kLastCodePoint; ++c)
        if (plat::FoldChar(c) != EngineFoldBefore(c) && ++wrong <= 5) ADD_FAILURE() << Hex(c);
    EXPECT_EQ(wrong, 0);
}

TEST(CaseFold, FileNamesKeepEveryPairTheyHadAndGainTheEnginesLetters) {
    int folded = 0;
    for (char32_t c = 0; c <= 0x17F; ++c) {
        if (FileNameFoldBefore(c) == c) continue;
        EXPECT_EQ(plat::FoldChar(c), FileNameFoldBefore(c)) << Hex(c);
        ++folded;
    }
    EXPECT_EQ(folded, 26 + 30 + 4);
    // Letters that file names matched only as they were spelt.
    const std::pair<const char*, const char*> nowAlike[] = {
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA.txt", "\xC5\x82\xC3\x93\x44\xC5\xB9.TXT"},   // Łódź / łÓDŹ
        {"\xCE\xA9\xCE\xA3", "\xCF\x89\xCF\x83"},                                   // ΩΣ / ωσ
        {"\xD0\x96\xD0\x81", "\xD0\xB6\xD1\x91"},                                   // ЖЁ / жё
        {"\xC4\xB2", "\xC4\xB3"},                                                   // Ĳ / ĳ
    };
    for (const auto& [a, b] : nowAlike) EXPECT_EQ(plat::FoldText(a, 0xDC00), plat::FoldText(b, 0xDC00)) << a;
}

TEST(CaseFold, LatinExtendedAFoldsByItsCasePairs) {
    // The whole block, U+0100 to U+017F: each capital letter folds to its own
    // small letter, every other character stays. I with dot above and dotless
    // i are no case pair, nor are kra, n preceded by apostrophe and long s
    // capitals of anything.
    struct Lauf {
        char32_t von, bis;
        bool grossGerade;   // capitals on even code points (else on odd)
    };
    const Lauf paare[] = {{0x100, 0x12F, true}, {0x132, 0x137, true}, {0x139, 0x148, false},
                          {0x14A, 0x177, true}, {0x179, 0x17E, false}};
    std::map<char32_t, char32_t> erwartet;
    for (char32_t c = 0x100; c <= 0x17F; ++c) erwartet[c] = c;
    for (const Lauf& l : paare)
        for (char32_t c = l.von; c <= l.bis; ++c)
            if ((c % 2 == 0) == l.grossGerade) erwartet[c] = c + 1;
    erwartet[0x178] = 0xFF;   // Y with diaeresis: its small letter is in Latin-1
    for (const auto& [c, f] : erwartet) EXPECT_EQ(plat::FoldChar(c), f) << Hex(c);
    for (char32_t c : {char32_t(0x130), char32_t(0x131), char32_t(0x138), char32_t(0x149), char32_t(0x17F)})
        EXPECT_EQ(plat::FoldChar(c), c) << Hex(c);
    EXPECT_EQ(plat::FoldChar(U'I'), U'i');
}

TEST(CaseFold, UpperCaseIsTheInverseOfTheFold) {
    int wrong = 0;
    for (char32_t c = 0; c <= kLastCodePoint; ++c) {
        const char32_t up = plat::UpperChar(c), down = plat::FoldChar(c);
        // Upper case keeps a character's place in the fold, and a small
        // letter with a capital becomes that capital.
        bool ok = plat::FoldChar(up) == down;
        if (down != c) ok = ok && up == c;                        // c is a capital
        if (up != c) ok = ok && plat::FoldChar(up) == c;          // c is a small letter
        if (down != c && plat::UpperChar(down) != c) ok = false;  // its small letter leads back to it
        if (!ok && ++wrong <= 5) ADD_FAILURE() << Hex(c);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(CaseFold, FoldTextKeepsAMalformedByteAsTheCallerAsks) {
    // Latin-1 for the database engine: the byte C4 equals "ä".
    EXPECT_EQ(plat::FoldText("\xC4" "B", 0), U"\u00E4b");
    // Apart from every character for file names.
    EXPECT_EQ(plat::FoldText("\xC4" "B", 0xDC00), U"\xDCC4" "b");
    EXPECT_NE(plat::FoldText("\xC4", 0xDC00), plat::FoldText("\xC3\xA4", 0xDC00));
}

TEST(UCase, TheLettersOfTheCaseFold) {
    const std::pair<const char*, const char*> cases[] = {
        // a ä ÿ œ š ž ß € ÷: only letters with a capital change.
        {"a\xC3\xA4\xC3\xBF\xC5\x93\xC5\xA1\xC5\xBE\xC3\x9F\xE2\x82\xAC\xC3\xB7",
         "A\xC3\x84\xC5\xB8\xC5\x92\xC5\xA0\xC5\xBD\xC3\x9F\xE2\x82\xAC\xC3\xB7"},
        {"/tmp/Stamm/kapliste.mdb", "/TMP/STAMM/KAPLISTE.MDB"},
        {"\xC5\x82\xC3\xB3\x64\xC5\xBA", "\xC5\x81\xC3\x93\x44\xC5\xB9"},   // łódź
        {"\xCF\x89\xCF\x83\xCF\x82", "\xCE\xA9\xCE\xA3\xCF\x82"},           // ωσς: final sigma stays
        {"\xD0\xB6\xD1\x91", "\xD0\x96\xD0\x81"},                           // жё
        {"\xC4\xB1i", "\xC4\xB1I"},                                         // dotless i stays, i is I
        {"\xC4\xB0", "\xC4\xB0"},                                           // İ
        {"a\xC3", "A\xEF\xBF\xBD"},                                         // a malformed unit is U+FFFD
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(plat::UCase(in), out) << in;
}

}  // namespace
