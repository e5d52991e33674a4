// Console text: line ends of the boxes become terminal line ends, and nothing
// from data can reach the terminal as a control sequence.
#include "platform/consoletext.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/utf8_cases.h"

namespace {

TEST(ConsoleText, LineEndsAndControlCharacters) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"CR LF and a lone CR end a line", "eins\r\nzwei\rdrei\n", "eins\nzwei\ndrei\n"},
        {"CR LF CR LF keeps the empty line", "a\r\n\r\nb", "a\n\nb"},
        {"a tab stays", "Name:\tWert", "Name:\tWert"},
        {"an escape sequence in a file name", "Datei \x1B]0;pwned\x07.cab", "Datei \\x1B]0;pwned\\x07.cab"},
        {"a colour sequence", "\x1B[31mrot", "\\x1B[31mrot"},
        {"NUL, backspace and DEL", std::string("a\0b\x08" "c\x7F", 6), "a\\x00b\\x08c\\x7F"},
        {"C1 control CSI in UTF-8", "x\xC2\x9B" "2J", "x\\u009B2J"},
        {"C1 control NEL", "\xC2\x85", "\\u0085"},
        {"letters beyond ASCII stay", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a no-break space stays", "\xC2\xA0", "\xC2\xA0"},
        {"a lone 8-bit CSI byte", "a\x9B" "2J", "a\\x9B2J"},
        {"an overlong ESC", "\xC0\x9B", "\\xC0\\x9B"},
        {"a cut sequence at the end", "ab\xE2\x82", "ab\\xE2\\x82"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    };
    // The case name is printed when a case fails.
    for (const auto& c : cases) EXPECT_EQ(plat::ConsoleText(c.in), c.out) << c.what;
}

// Well-formed pieces pass unchanged, and each byte of a malformed piece gets its own escape; for
// example, the cut sequence E2 82 gives \xE2\x82.
TEST(ConsoleText, EachByteOfAMalformedUnitIsEscaped) {
    for (const auto& c : testutil::Utf8Cases()) {
        std::string want;
        for (const auto& p : c.pieces) {
            if (p.wellFormed) {
                want += p.bytes;   // the cases hold no control character
                continue;
            }
            for (unsigned char b : p.bytes) {
                char buf[8];
                // Eight bytes hold the four-character escape and its terminator. %02X gives the
                // upper-case digits that ConsoleText uses.
                std::snprintf(buf, sizeof buf, "\\x%02X", b);
                want += buf;
            }
        }
        EXPECT_EQ(plat::ConsoleText(c.bytes), want) << c.what;
    }
}

}  // namespace
