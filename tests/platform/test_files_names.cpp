// Names as the original's file system compared them: Dir's wildcard match
// against the recursive matcher it replaced (the same answer for every name
// and pattern, without its exponential time), and names regardless of case.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/files.h"
#include "platform/unicode.h"
#include "support/utf8_cases.h"

namespace {

// The former matcher, kept as the reference for its answers.
bool RecursiveMatch(const std::u32string& n, size_t i, const std::u32string& p, size_t j) {
    while (j < p.size()) {
        if (p[j] == U'*') {
            while (j < p.size() && p[j] == U'*') ++j;
            if (j == p.size()) return true;
            for (size_t k = i; k <= n.size(); ++k)
                if (RecursiveMatch(n, k, p, j)) return true;
            return false;
        }
        if (i >= n.size()) return false;
        if (p[j] != U'?' && p[j] != n[i]) return false;
        ++i;
        ++j;
    }
    return i == n.size();
}

bool Reference(const std::string& name, const std::string& pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    return RecursiveMatch(plat::FoldCase(name), 0, plat::FoldCase(pattern), 0);
}

std::string RandomText(std::mt19937& rng, const std::vector<std::string>& alphabet, size_t maxLen) {
    std::uniform_int_distribution<size_t> len(0, maxLen), pick(0, alphabet.size() - 1);
    std::string s;
    for (size_t n = len(rng); n > 0; --n) s += alphabet[pick(rng)];
    return s;
}

TEST(FilesPattern, SameAnswersAsTheRecursiveMatcher) {
    // Few letters, so that matches are frequent; both cases of a letter and
    // of a Latin letter beyond ASCII, and a dot for "*.*"-like patterns.
    const std::vector<std::string> letters = {"a", "b", "A", ".", "\xC3\xA4", "\xC3\x84"};
    std::vector<std::string> patternLetters = letters;
    for (const char* w : {"*", "*", "?"}) patternLetters.push_back(w);
    std::mt19937 rng(20240917);
    int matches = 0;
    for (int k = 0; k < 200000; ++k) {
        const std::string name = RandomText(rng, letters, 12);
        const std::string pattern = RandomText(rng, patternLetters, 9);
        const bool want = Reference(name, pattern);
        ASSERT_EQ(plat::MatchesPattern(name, pattern), want) << "'" << name << "' '" << pattern << "'";
        matches += want;
    }
    EXPECT_GT(matches, 10000);  // the comparison saw both answers often
}

TEST(FilesPattern, ManyStarsOnALongName) {
    // The recursive matcher took tens of seconds on this; it is answered at once.
    const std::string name(250, 'a');
    EXPECT_FALSE(plat::MatchesPattern(name, "*a*a*a*a*b"));
    EXPECT_FALSE(plat::MatchesPattern(name, "*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(plat::MatchesPattern(name + "b", "*a*a*a*a*a*a*a*a*b"));
    EXPECT_TRUE(plat::MatchesPattern(name, "*A*?*a*"));
}

TEST(FilesText, PatternsAndCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"abc.txt", "*.*", true},   {"abc", "*.*", true},      {"ABC.TXT", "a*.t?t", true},
        {"abc.txt", "?bc.txt", true}, {"bc.txt", "?bc.txt", false}, {"abc.txt", "*.dat", false},
        {"\xC3\x84rger.txt", "\xC3\xA4*", true},  // a Latin capital matches its small letter
        {"abc", "abcd", false},     {"abc", "a*c*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
    EXPECT_TRUE(plat::EqualsIgnoreCase("KO_GRUND.MDB", "ko_grund.mdb"));
    EXPECT_FALSE(plat::EqualsIgnoreCase("a", "b"));
    EXPECT_FALSE(plat::EqualsIgnoreCase("\xFC.txt", "\xE4.txt"));  // malformed names stay distinct
    EXPECT_TRUE(plat::EqualsIgnoreCase("\xFC.TXT", "\xFC.txt"));
}

TEST(FilesText, AMalformedByteOfANameEqualsOnlyItself) {
    for (const auto& c : testutil::Utf8Cases()) {
        SCOPED_TRACE(c.what);
        std::u32string want = testutil::CharsOrBytes(c, 0xDC00);
        for (char32_t& ch : want) ch = plat::FoldChar(ch);
        EXPECT_EQ(plat::FoldCase(c.bytes), want);
    }
    // Bytes that spell another name only when read some other way.
    EXPECT_FALSE(plat::EqualsIgnoreCase("\xE0\x81\x81", "a"));   // an overlong "A"
    EXPECT_FALSE(plat::EqualsIgnoreCase("\xC4", "\xC3\xA4"));     // Latin-1 "Ä", UTF-8 "ä"
}

}  // namespace
