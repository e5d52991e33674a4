/*
 * Checks the text helpers by their results: trimming that strips only spaces unless the caller
 * passes a set of characters, for byte strings, views and sixteen-bit text; ASCII-only case
 * mapping and comparison that leave every other byte as it is; and splitting at one separator
 * character. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace {

// The default set is the space alone, so tabs and CR/LF inside the outer spaces survive; the
// second argument names every character to strip instead.
TEST(Trim, BlanksOnlyUnlessTheCallerNamesMore) {
    EXPECT_EQ(plat::Trim("  a b  "), "a b");
    EXPECT_EQ(plat::LTrim("  a b  "), "a b  ");
    EXPECT_EQ(plat::RTrim("  a b  "), "  a b");
    // The original's Trim keeps tabs and line ends.
    EXPECT_EQ(plat::Trim(" \ta\r\n "), "\ta\r\n");
    EXPECT_EQ(plat::Trim(" \ta\r\n ", " \t\r\n"), "a");
    EXPECT_EQ(plat::RTrim("a\t \t", " \t"), "a");
    EXPECT_EQ(plat::LTrim("\t a", " \t"), "a");
    // Empty or all-blank input must give an empty result from all three, not leave one blank
    // behind.
    for (const char* blank : {"", " ", "   "}) {
        EXPECT_EQ(plat::Trim(blank), "");
        EXPECT_EQ(plat::LTrim(blank), "");
        EXPECT_EQ(plat::RTrim(blank), "");
    }
    // Bytes of a UTF-8 sequence are never taken for blanks.
    EXPECT_EQ(plat::Trim(" \xC3\xA0 "), "\xC3\xA0");
}

TEST(Trim, ViewsAndSixteenBitText) {
    // TrimView returns a view into its argument, so the text must outlive v; here it is a literal.
    std::string_view v = plat::TrimView(std::string_view(" \tkey\t "), " \t");
    EXPECT_EQ(v, "key");
    EXPECT_EQ(plat::Trim(std::u16string_view(u"  \u00E0b  ")), u"\u00E0b");
    EXPECT_EQ(plat::LTrim(std::u16string_view(u"  x ")), u"x ");
    EXPECT_EQ(plat::RTrim(std::u16string_view(u" x  ")), u" x");
    // In sixteen-bit text too only U+0020 is a blank, so U+3000 on both sides stays.
    EXPECT_EQ(plat::Trim(std::u16string_view(u"\u3000x\u3000")), u"\u3000x\u3000");  // an ideographic blank stays
}

TEST(AsciiCase, LettersOnlyAndUtf8Kept) {
    EXPECT_EQ(plat::UpperAscii("abc-XYZ_09"), "ABC-XYZ_09");
    EXPECT_EQ(plat::LowerAscii("abc-XYZ_09"), "abc-xyz_09");
    EXPECT_EQ(plat::UpperAscii("\xC3\xA0z"), "\xC3\xA0Z");  // a Latin letter is left as it is
    EXPECT_EQ(plat::UpperAscii('q'), 'Q');
    EXPECT_EQ(plat::LowerAscii('@'), '@');
    EXPECT_TRUE(plat::EqualsIgnoreAsciiCase("Lodrin4.CKorConst", "LODRIN4.ckorconst"));
    EXPECT_FALSE(plat::EqualsIgnoreAsciiCase("abc", "abcd"));
    EXPECT_FALSE(plat::EqualsIgnoreAsciiCase("\xC3\xA0", "\xC3\x80"));  // Latin letters are not folded
    EXPECT_FALSE(plat::EqualsIgnoreAsciiCase("[", "{"));
    EXPECT_TRUE(plat::EqualsIgnoreAsciiCase("", ""));
}

// Empty pieces are kept, so n separators always give n+1 pieces: "" gives one empty piece, ";"
// gives two.
TEST(SplitAt, EveryPieceBetweenTheSeparatorsEmptyOnesIncluded) {
    struct Case {
        const char* text;
        std::vector<std::string_view> pieces;
    };
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a;b;c", {"a", "b", "c"}},
        {";", {"", ""}},
        {"a;;b;", {"a", "", "b", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::SplitAt(c.text, ';'), c.pieces) << c.text;
}

}  // namespace
