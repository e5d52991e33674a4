// TestFunktionen.cpp: the reserve chapters and positions, the joker
// comparison and the check digit of running numbers.
#include <gtest/gtest.h>

#include <string>

#include "checker/basis/TestFunktionen.h"

using namespace orvalis;

namespace {

// Each list holds values the checks must accept or refuse; zero is among the refused chapters and
// positions, and the failing value goes into the message.
TEST(TestFunktionen, Reserve) {
    for (int32_t k : {219, 900, 191, 999, 90}) EXPECT_TRUE(IstReserveKapitel(k)) << k;
    for (int32_t k : {211, 0, 100, 888}) EXPECT_FALSE(IstReserveKapitel(k)) << k;
    for (int32_t p : {119000, 191000, 100900, 100090, 199999})
        EXPECT_TRUE(IstReservePosition(p)) << p;
    for (int32_t p : {900000, 100009, 111100, 0, 900009}) EXPECT_FALSE(IstReservePosition(p)) << p;
}

TEST(TestFunktionen, JokerGleich) {
    struct Fall {
        std::u16string wert, muster;
        bool gleich;
    };
    // The star ends the comparison: the value must begin with what stands before the first star,
    // and what follows the star is not looked at, as the KL*Y and A*B* cases show; letters compare
    // with their case, and blanks count.
    const Fall faelle[] = {
        {u"KL12", u"KL*", true},   {u"KL", u"KL*", true},     {u"K", u"KL*", false},
        {u"", u"*", true},         {u"xyz", u"*", true},      {u"KL", u"KL ", false},
        {u"KL", u"KL", true},      {u"kl", u"KL", false},     {u"K*", u"K*", true},
        {u"K*", u"KL", false},     {u"KLX", u"KL*Y", true},   {u"AB", u"A*B*", true},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(JokerGleich(f.wert, f.muster), f.gleich)
            << std::string(f.wert.begin(), f.wert.end()) << " / " << std::string(f.muster.begin(), f.muster.end());
}

TEST(TestFunktionen, Pruefziffer) {
    // Each valid string ends in its check digit; the size, not the text, goes into the failure
    // message.
    for (const char16_t* s : {u"0000017", u"0", u"4006381333931", u"17", u"0000000"})
        EXPECT_TRUE(PruefzifferGueltig(s)) << std::u16string(s).size();
    // One digit off, an empty string, a blank or a letter each make the check fail.
    for (const char16_t* s : {u"0000018", u"5", u"", u"00000 7", u"000001X", u"4006381333932", u"a7"})
        EXPECT_FALSE(PruefzifferGueltig(s)) << std::u16string(s).size();
}

}  // namespace
