// A short text kept inside its holder: what is assigned reads back, up to the
// width of its field, and a copy is a text of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "checker/basis/Kurztext.h"
#include "checker/lauf/Inhaltslisten.h"

using namespace orvalis;

TEST(Kurztext, HaeltTexteBisZurBreite) {
    Kurztext<30> t;
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t, u"");
    const std::u16string voll(30, u'\u00E4');
    t = voll;
    EXPECT_EQ(t.size(), 30u);
    EXPECT_EQ(t.Text(), voll);
    Kurztext<30> kopie = t;
    t = u"Aushub \u20AC";
    EXPECT_EQ(t, u"Aushub \u20AC");
    EXPECT_NE(t, u"Aushub");
    EXPECT_EQ(kopie, voll);
    t = u"";
    EXPECT_TRUE(t.empty());
    EXPECT_THROW(t = std::u16string(31, u'x'), std::length_error);
    EXPECT_TRUE(t.empty());  // a refused text leaves the one before
}

TEST(Kurztext, ZeichenAusserhalbDerAnsiCodepage) {
    // Units that no byte of the ANSI code page stands for (a file in UTF-8),
    // alone and beside ANSI characters; copies and moves are texts of their own.
    const std::u16string polnisch = u"\u0141\u00F3d\u017A \u20AC";  // Ł, ó, d, ź (ANSI has no Ł)
    const std::u16string ersatz = std::u16string(30, u'\uFFFD');
    Kurztext<30> t(polnisch);
    EXPECT_EQ(t, polnisch);
    EXPECT_EQ(t.size(), polnisch.size());
    Kurztext<30> kopie = t;
    Kurztext<30> zuweisung;
    zuweisung = t;
    t = ersatz;
    EXPECT_EQ(t.Text(), ersatz);
    EXPECT_EQ(kopie, polnisch);
    EXPECT_EQ(zuweisung, polnisch);
    Kurztext<30> bewegt = std::move(kopie);
    EXPECT_EQ(bewegt, polnisch);
    zuweisung = std::move(bewegt);
    EXPECT_EQ(zuweisung, polnisch);
    EXPECT_THROW(zuweisung = std::u16string(31, u'\u0141'), std::length_error);
    EXPECT_EQ(zuweisung, polnisch);  // a refused text leaves the one before
    zuweisung = zuweisung;
    EXPECT_EQ(zuweisung, polnisch);
    zuweisung = u"Aushub f\u00FCr Sch\u00E4chte";  // back to bytes
    EXPECT_EQ(zuweisung, u"Aushub f\u00FCr Sch\u00E4chte");
    // The five bytes the code page leaves undefined stand for themselves.
    zuweisung = u"\u0081\u008D\u008F\u0090\u009D";
    EXPECT_EQ(zuweisung, u"\u0081\u008D\u008F\u0090\u009D");
    // Every unit in the places of long and short texts.
    for (char16_t c : {u'A', u'\u00A0', u'\u00FF', u'\u0080', u'\u0081', u'\u009F', u'\u0100', u'\u0152', u'\u20AC',
                       u'\uFFFF'})
        for (size_t laenge : {1, 7, 8, 9, 17, 30})
            for (size_t stelle = 0; stelle < laenge; ++stelle) {
                std::u16string text(laenge, u'x');
                text[stelle] = c;
                zuweisung = text;
                EXPECT_EQ(zuweisung.Text(), text) << int(c) << " " << laenge << " " << stelle;
            }
}

TEST(Kurztext, EinByteJeZeichenDerAnsiCodepage) {
    // A file holds one title for every position: the field takes no more than
    // one byte a column, and its length and kind.
    EXPECT_LE(sizeof(Kurztext<30>), 32u);
}

TEST(Kurztext, DieAdresseDerEinheitenStehtAusgerichtet) {
    // The address of units kept apart stands where a leak checker looks for
    // pointers: aligned as one, in the field and in the position entry that
    // holds it, which stays at 72 bytes.
    EXPECT_EQ(alignof(Kurztext<30>), alignof(char16_t*));
    PositionEintrag p;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&p.Titel) % alignof(char16_t*), 0u);
    EXPECT_EQ(reinterpret_cast<const char*>(&p.Titel), reinterpret_cast<const char*>(&p));
    EXPECT_LE(sizeof(PositionEintrag), 72u);
}
