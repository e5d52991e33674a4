/*
 * Checks the conversions from text and from doubles to the numbers the plat layer models: 16-bit
 * and 32-bit integers and single floats. Val reads a leading number leniently and gives 0 when
 * none is there. IsNumeric, TextToDouble, CIntText and CLngText need the whole text to be a number
 * and take the decimal separator as an argument. Integer conversions round half to even before
 * their range check, so a value just past a limit can still fit or overflow. Failures are run-time
 * errors whose number ErrorOf returns (0 when none): 6 where the tests speak of overflow, 13 for a
 * type mismatch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/rterror.h"
#include "platform/vbnum.h"
#include "support/error_of.h"

namespace {

using testutil::ErrorOf;

// One Val input and the double it must yield; EXPECT_DOUBLE_EQ allows a few units in the last
// place, so 0.01 from "1e-2" need not match bit for bit.
struct ValCase {
    const char* text;
    double value;
};

TEST(Val, ReadsTheLeadingNumber) {
    // Hex values up to FFFF wrap at 16 bits and larger ones at 32 bits, as &H10000 staying 65536
    // shows: &HFFFF is 65535 - 65536 = -1, and &H80000000 is 2147483648 - 2^32. A sign before &
    // stops the reading.
    const ValCase cases[] = {
        {"1 500", 1500},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"&H10", 16},
        {"&h1f", 31},
        {"&O17", 15},
        {"&o777", 511},
        {"1E3", 1000},
        {"1e3", 1000},
        {"1D2", 100},
        {"1E+2", 100},
        {"1e-2", 0.01},
        {"2.5", 2.5},
        {"3.5", 3.5},
        {"  -12.5abc", -12.5},
        {"+7", 7},
        {"- 5", -5},
        {"--5", 0},
        {"1,5", 1},           // "." is the only decimal separator, whatever the locale
        {".5", 0.5},
        {"5.", 5},
        {"1.2.3", 1.2},
        {"1E", 1},            // an exponent without digits is not read
        {"1E+", 1},
        {"12abc", 12},
        {"\t\n42", 42},
        {"1\n2", 12},         // line feeds are skipped inside the number too
        {"1 2 . 5", 12.5},
        {"\r5", 0},           // a carriage return is not a blank
        {"0x10", 0},
        {"&HFFFF", -1},       // 16-bit hex literal, two's complement as the original
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H80000000", -2147483648.0},
        {"&H1FZ", 31},
        {"&HZ", 0},
        {"&X1", 0},
        {"&O8", 0},
        {"-&H10", 0},
        {"1E-400", 0},
        {"007", 7},
    };
    for (const ValCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(plat::Val(c.text), c.value);
    }
}

// Only the too-large end raises: 1E400 is beyond double while 1E-400 above just becomes 0, and
// &H100000000 needs 33 bits, one more than the 32-bit wrap allows.
TEST(Val, TooLargeIsOverflow) {
    EXPECT_EQ(ErrorOf([] { plat::Val("1E400"); }), 6);
    EXPECT_EQ(ErrorOf([] { plat::Val("&H100000000"); }), 6);
}

struct RoundCase {
    double in;
    double out;
};

TEST(RoundHalfEven, HalfGoesToEvenNeighbour) {
    const RoundCase cases[] = {
        {2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {0.5, 0},     {1.5, 2},
        {-0.5, 0},  {2.4999, 2}, {2.5001, 3}, {-1.2, -1}, {-1.7, -2}, {0, 0},
        {10.5, 10}, {11.5, 12}, {1e15 + 0.5, 1e15},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(plat::RoundHalfEven(c.in), c.out);
    }
}

// Shared by the CInt and CLng tests; error is the expected run-time error number, 0 for none.
struct IntCase {
    const char* text;
    int32_t value;  // expected value when error is 0
    int32_t error;
};

// Val runs first, so its hex wrap reaches CInt as -1 already. The range check follows rounding:
// 32767.5 rounds to the even 32768, one past int16, and raises, while -32768.5 rounds to -32768
// and fits; -32768.6 becomes -32769 and raises.
TEST(CInt, ValueOfTextToSixteenBits) {
    const IntCase cases[] = {
        {"10.5", 10, 0},    {"11.5", 12, 0},      {"2.5", 2, 0},        {"3.5", 4, 0},
        {"-2.5", -2, 0},    {"-3.5", -4, 0},      {"abc", 0, 0},        {"32767.4", 32767, 0},
        {"32767.5", 0, 6},  {"-32768.5", -32768, 0}, {"-32768.6", 0, 6}, {"40000", 0, 6},
        {"&HFFFF", -1, 0},  {"1E5", 0, 6},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        int16_t v = 0;
        // v is only assigned if the conversion returns, which is why it is compared only when no
        // error is expected.
        EXPECT_EQ(ErrorOf([&] { v = plat::CInt(plat::Val(c.text)); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// 2147483647.5 rounds up to 2^31 and overflows, whereas -2147483648.5 rounds to the even INT32_MIN
// and fits.
TEST(CLng, ValueOfTextToThirtyTwoBits) {
    const IntCase cases[] = {
        {"40000", 40000, 0},
        {"2147483647", 2147483647, 0},
        {"2147483648", 0, 6},
        {"2147483647.5", 0, 6},
        {"-2147483648", INT32_MIN, 0},
        {"-2147483648.5", INT32_MIN, 0},
        {"-2147483649", 0, 6},
        {"10.5", 10, 0},
        {"11.5", 12, 0},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t v = 0;
        EXPECT_EQ(ErrorOf([&] { v = plat::CLng(plat::Val(c.text)); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(v, c.value);
        }
    }
}

// Both int32 limits are accepted; one past either end raises 6.
TEST(LongResult, SixtyFourBitArithmeticMustFitThirtyTwoBits) {
    EXPECT_EQ(plat::LongResult(int64_t(INT32_MAX)), INT32_MAX);
    EXPECT_EQ(plat::LongResult(int64_t(INT32_MIN)), INT32_MIN);
    EXPECT_EQ(plat::LongResult(int64_t(-1) * 15), -15);
    EXPECT_EQ(ErrorOf([] { plat::LongResult(int64_t(INT32_MAX) + 1); }), 6);
    EXPECT_EQ(ErrorOf([] { plat::LongResult(int64_t(INT32_MIN) - 1); }), 6);
    // 200000000 * 15 = 3000000000 fits int64 but exceeds INT32_MAX 2147483647.
    EXPECT_EQ(ErrorOf([] { plat::LongResult(int64_t(200000000) * 15); }), 6);  // a twips product
}

// The largest finite float is about 3.4028e38, so 3.4e38 fits and 3.5e38 raises; infinity and NaN
// raise the same error, and only underflow passes quietly.
TEST(CSng, BeyondTheSingleRangeIsOverflow) {
    EXPECT_EQ(plat::CSng(3.4e38), 3.4e38f);
    EXPECT_EQ(plat::CSng(-3.4e38), -3.4e38f);
    EXPECT_EQ(plat::CSng(1e-50), 0.0f);  // too small only loses its digits
    EXPECT_EQ(plat::CSng(12.3), 12.3f);
    for (double v : {3.5e38, -1e39, 1e300, double(HUGE_VAL), std::nan("")}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(ErrorOf([v] { plat::CSng(v); }), 6);
    }
}

TEST(CInt, NotANumberIsOverflow) {
    EXPECT_EQ(ErrorOf([] { plat::CInt(std::nan("")); }), 6);
    EXPECT_EQ(ErrorOf([] { plat::CLng(HUGE_VAL); }), 6);
}

// sep is the decimal separator handed to IsNumeric; with ',' a '.' is not accepted, and the other
// way round.
struct NumericCase {
    const char* text;
    char sep;
    bool numeric;
};

// Unlike Val, leftover text fails: "1 2" and "- 1" are false though Val reads 12 and -5. Tabs, CR
// and LF may surround the number, and a number beyond double range is false, not an error.
TEST(IsNumeric, WholeTextMustBeANumber) {
    const NumericCase cases[] = {
        {"12", '.', true},     {" 12 ", '.', true},   {"\t12\r\n", '.', true}, {"", '.', false},
        {"   ", '.', false},   {"1 2", '.', false},   {"abc", '.', false},     {"12abc", '.', false},
        {"-1.5", '.', true},   {"+1.5", '.', true},   {"1.", '.', true},       {".5", '.', true},
        {".", '.', false},     {"-", '.', false},     {"1e3", '.', true},      {"1E+3", '.', true},
        {"1e", '.', false},    {"1D2", '.', true},    {"&H1F", '.', true},     {"&h1f", '.', true},
        {"&O17", '.', true},   {"&O8", '.', false},   {"&H", '.', false},      {"&HG", '.', false},
        {"1,5", ',', true},    {"1.5", ',', false},   {"1,5", '.', false},     {"1E400", '.', false},
        {"- 1", '.', false},   {"0012", '.', true},
    };
    for (const NumericCase& c : cases) {
        // The separator is in the trace because "1,5" is tested with both separators.
        SCOPED_TRACE(std::string(c.text) + " sep " + c.sep);
        EXPECT_EQ(plat::IsNumeric(c.text, c.sep), c.numeric);
    }
}

// Rejected text raises 13 instead of returning false, except a number too large, which raises 6;
// the calls without a separator read '.' as the decimal point.
TEST(TextToDouble, ConvertsOrRaisesTypeMismatch) {
    EXPECT_DOUBLE_EQ(plat::TextToDouble("1,5", ','), 1.5);
    EXPECT_DOUBLE_EQ(plat::TextToDouble(" -2.25 "), -2.25);
    EXPECT_DOUBLE_EQ(plat::TextToDouble("&HFFFF"), -1);
    EXPECT_DOUBLE_EQ(plat::TextToDouble("1E3"), 1000);
    EXPECT_EQ(ErrorOf([] { plat::TextToDouble("abc"); }), 13);
    EXPECT_EQ(ErrorOf([] { plat::TextToDouble("1 2"); }), 13);
    EXPECT_EQ(ErrorOf([] { plat::TextToDouble("1E400"); }), 6);
}

// The text must be wholly a number, so even empty text is 13; then CInt's rounding and range
// apply: "1,5" with ',' is 1.5 and becomes 2, "2,5" becomes the even 2, and 40000 overflows.
TEST(CIntText, TypeMismatchOverflowAndRounding) {
    struct Case {
        const char* text;
        char sep;
        int32_t value;
        int32_t error;
    };
    const Case cases[] = {
        {"abc", '.', 0, 13},     {"", '.', 0, 13},       {"12abc", '.', 0, 13}, {"40000", '.', 0, 6},
        {" 10.5 ", '.', 10, 0},  {"11.5", '.', 12, 0},   {"1,5", ',', 2, 0},    {"-32768", '.', -32768, 0},
        {"2,5", ',', 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int16_t v = 0;
        EXPECT_EQ(ErrorOf([&] { v = plat::CIntText(c.text, c.sep); }), c.error);
        if (c.error == 0) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(CLngText, TypeMismatchOverflowAndRounding) {
    EXPECT_EQ(plat::CLngText("40000"), 40000);
    // -7.5 rounds to the even -8.
    EXPECT_EQ(plat::CLngText("-7.5"), -8);
    EXPECT_EQ(ErrorOf([] { plat::CLngText("abc"); }), 13);
    EXPECT_EQ(ErrorOf([] { plat::CLngText("3000000000"); }), 6);
}

}  // namespace
