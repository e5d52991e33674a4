// A short text kept inside its holder: what is assigned reads back, up to the
// width of its field, and a copy is a text of its own.
#include <gtest/gtest.h>

#include <stdexcept>

#include "checker/Kurztext.h"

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
