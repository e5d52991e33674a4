// The two digits of a year, as Format(jahr Mod 100, "00") writes them.
#include <gtest/gtest.h>

#include <cstdint>

#include "installer/zwei_stellig.h"

namespace {

TEST(ZweiStellig, TheRemainderOfAHundredInTwoDigitsWithTheYearsSign) {
    const struct {
        int32_t jahr;
        const char* zwei;
    } faelle[] = {
        {2012, "12"}, {2005, "05"}, {1999, "99"}, {2100, "00"}, {0, "00"}, {7, "07"},
        {-5, "-05"},   // Mod keeps the sign of the year
        {-2012, "-12"},
        {32767, "67"}, {-32768, "-68"},  // the ends of a 16-bit version year
    };
    for (const auto& f : faelle) EXPECT_EQ(lodrin4::ZweiStellig(f.jahr), f.zwei) << f.jahr;
}

}  // namespace
