// The user's number format: the one the locale named by the environment
// gives, a fixed one in its place while one is set, and the decimal separator
// as the number readers take it.
#include <gtest/gtest.h>

#include "platform/numformat.h"
#include "platform_test_util.h"

namespace {

using platform_test::ScopedEnv;

TEST(NumberFormat, TheLocaleNamedByTheEnvironmentOrTheDefaults) {
    // The C locale groups no digits: the group separator stays the default.
    // A locale the machine lacks gives the defaults as well.
    for (const char* locale : {"C", "xx_NOWHERE.UTF-8"}) {
        ScopedEnv all("LC_ALL", locale);
        const plat::NumberFormat f = plat::UserNumberFormat();
        EXPECT_EQ(f.decimalSeparator, ".") << locale;
        EXPECT_EQ(f.groupSeparator, ",") << locale;
    }
}

TEST(NumberFormat, AFixedFormatWinsUntilItIsTakenBack) {
    ScopedEnv all("LC_ALL", "C");
    plat::SetUserNumberFormat(plat::NumberFormat{",", "'"});
    EXPECT_EQ(plat::UserNumberFormat().decimalSeparator, ",");
    EXPECT_EQ(plat::UserNumberFormat().groupSeparator, "'");
    EXPECT_EQ(plat::UserNumberFormat().DecimalChar(), ',');
    plat::SetUserNumberFormat(std::nullopt);
    EXPECT_EQ(plat::UserNumberFormat().decimalSeparator, ".");
}

TEST(NumberFormat, ASeparatorOfSeveralBytesReadsAsAPoint) {
    EXPECT_EQ((plat::NumberFormat{"\xD9\xAB", " "}).DecimalChar(), '.');  // U+066B
    EXPECT_EQ((plat::NumberFormat{",", "."}).DecimalChar(), ',');
}

}  // namespace
