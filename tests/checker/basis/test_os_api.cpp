// OS_API.cpp: the text conversion of exchange-file lines, the bytes of a line
// as read and back, the DOS code page into ANSI text, UTF-8 decoded.
#include <gtest/gtest.h>

#include <string>

#include "checker/basis/OS_API.h"

using namespace orvalis;

namespace {

TEST(Umwandlung, DosCodepageNachAnsi) {
    // 850: 129 is u-umlaut and 154 U-umlaut; in ANSI 252 and 220.
    const std::u16string zeile = ZeileAusBytes(std::string("\x81\x9A" "ab", 4));
    EXPECT_EQ(OemNachAnsi(zeile), u"\u00FC\u00DCab");
    EXPECT_EQ(OemNachAnsi(zeile).size(), 4u);
    // Cut at the first NUL.
    EXPECT_EQ(OemNachAnsi(ZeileAusBytes(std::string("ab\0cd", 5))), u"ab");
    // The characters as read go back to the bytes read, the five undefined
    // bytes of the ANSI code page included.
    std::string alle;
    for (int b = 0; b < 256; ++b) alle.push_back(static_cast<char>(b));
    EXPECT_EQ(BytesAusZeile(ZeileAusBytes(alle)), alle);
    EXPECT_EQ(ZeileAusBytes("\x80")[0], u'\u20AC');
}

TEST(Umwandlung, Utf8) {
    EXPECT_EQ(Utf8NachUnicode(ZeileAusBytes("\xC3\xA4")), u"\u00E4");
    EXPECT_EQ(Utf8NachUnicode(ZeileAusBytes("\xC3")), u"\uFFFD");
    EXPECT_EQ(Utf8NachUnicode(u""), u"");
    // Columns count UTF-16 units of the decoded text.
    EXPECT_EQ(Utf8NachUnicode(ZeileAusBytes("G\xE2\x82\xAC" "x")).size(), 3u);
}

}  // namespace
