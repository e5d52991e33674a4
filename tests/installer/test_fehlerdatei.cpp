// The error file's lines: a text is written as one line, its control
// characters as blanks, every other character and every malformed byte as it
// was.
#include "installer/fehlerdatei.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(Fehlerdatei, EineZeileMakesEveryControlCharacterABlank) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"zwei\r\nzeilen\tund\x7f" "ende", "zwei  zeilen und ende"},
        {std::string("a\0b", 3), "a b"},
        {"\xC2\x80" "C1\xC2\x85" "NEL\xC2\x9F", " C1 NEL "},                   // U+0080, U+0085, U+009F
        {"\xC2\xA0" "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "\xC2\xA0" "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
        // Malformed bytes are no control characters, even where they look
        // like part of one.
        {"\xC2", "\xC2"},
        {"\xC2" "A", "\xC2" "A"},
        {"\x85\xC0\x85", "\x85\xC0\x85"},                                     // a lone continuation byte, an overlong
        {"\xE2\x82" "x", "\xE2\x82" "x"},                                     // a cut sequence
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(lodrin4::EineZeile(in), out) << in;
}

}  // namespace
