// StringBuilder.h: the text buffer of the checker, growing in large steps.
#include "checker/basis/StringBuilder.h"
#include "checker/orvalis_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

TEST(Textpuffer, WaechstInGrossenSchritten) {
    StringBuilder sb;
    sb.Capacity(5);
    sb.Append(u"abc");
    EXPECT_EQ(sb.Reserviert(), 5u);
    sb.Append(u"defg");
    EXPECT_EQ(sb.GetString(), u"abcdefg");
    EXPECT_EQ(sb.Reserviert(), 10005u);
    sb.Append(u"");
    EXPECT_EQ(sb.GetString(), u"abcdefg");
    sb.Append(std::u16string(20000, u'x'));
    EXPECT_EQ(sb.GetString().size(), 20007u);
    EXPECT_EQ(sb.Reserviert(), 30005u);
    sb.Capacity(0);
    EXPECT_EQ(sb.GetString(), u"");
    sb.Append(u"z");
    EXPECT_EQ(sb.GetString(), u"z");
    StringBuilder8 s8;
    s8.Append("ok");
    EXPECT_EQ(s8.GetString(), "ok");
    // Taken out, the text leaves the reserved blanks behind and the builder empty.
    s8.Capacity(100);
    s8.Append("ab");
    s8.Append(std::string_view("cdef").substr(1, 2));
    EXPECT_EQ(s8.NimmString(), "abde");
    EXPECT_EQ(s8.GetString(), "");
    EXPECT_EQ(s8.Reserviert(), 0u);
}

}  // namespace
