// mpXML.cpp, mpXML_Suche.cpp: the text-based XML class, its elements built
// and escaped, the document element, names and attributes, and the search for
// the children of the top element on its reading side.
#include "checker/basis/mpXML.h"
#include "checker/orvalis_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

TEST(XML, ElementeBauenUndMaskieren) {
    mpXML x;
    std::u16string e = x.createElement(u"Error");
    EXPECT_EQ(e, u"<Error/>");
    x.setAttribute(u"N", u"2031", e);
    x.setAttribute(u"T", u"l\u2019unit\u00E9 <5> & \"x\"", e);
    EXPECT_EQ(e, u"<Error N=\"2031\" T=\"l&apos;unit\u00E9 &lt;5&gt; &amp; &quot;x&quot;\"/>");

    EXPECT_EQ(mpXML::ConvertStringToXMLString(u"a\tb\r\nc&d\u2019"), u"abc&amp;d\u2019");
    // The ANSI characters 128-144 and 147-159 are dropped; 127, 145, 146 stay.
    EXPECT_EQ(mpXML::ConvertStringToXMLString(u"\u20AC\u0160\u201C\u2122\u0178\u007F\u2018x"), u"\u007F\u2018x");
}

TEST(XML, DocumentElementUndNamen) {
    mpXML x;
    x.DocumentElement(u"<?xml version=\"1.0\"?>\r\n<Kapitel N=\"241\"/>");
    EXPECT_EQ(x.DocumentElement(), u"<Kapitel N=\"241\"/>");
    x.DocumentElement(u"<?xml?>ohne");
    EXPECT_EQ(x.DocumentElement(), u"");
    x.DocumentElement(u"<a/>");
    EXPECT_EQ(x.DocumentElement(), u"<a/>");

    EXPECT_EQ(x.getName(u"<Kapitel N=\"1\">"), u"Kapitel");
    EXPECT_EQ(x.getName(u"<H>"), u"H");
    EXPECT_EQ(x.getName(u"<H"), u"");
    EXPECT_EQ(x.getName(u"<H/>"), u"H");
    EXPECT_EQ(x.getName(u"<H A=\"1\"/>"), u"H");
    EXPECT_EQ(x.getAttribut(u"N", u"<K XN=\"1\" N=\"2\">"), u"1");  // found inside XN
    EXPECT_EQ(x.getAttribut(u"N", u"<K A=\"1\"><N N=\"2\"/>"), u"");  // after the first ">"
    EXPECT_EQ(x.getAttribut(u"A", u"<K A=\"x&amp;y\">"), u"x&amp;y");
    EXPECT_EQ(x.getAttribut(u"A", u"<K A=\"offen>"), u"");
}

TEST(XML, SucheElemente) {
    mpXML x;
    const std::u16string text = u"<Kapitel><H><U/></H><H/></Kapitel>";
    EXPECT_EQ(x.SucheElemente(u"H", text), (std::vector<std::u16string>{u"<H><U/></H>", u"<H/>"}));
    EXPECT_TRUE(x.SucheElemente(u"U", text).empty());
    EXPECT_EQ(x.SucheElemente(u"", text).size(), 2u);
    // An element whose content is text ends the search: what was found before stays.
    const std::u16string mitText = u"<K N=\"1\"><H A=\"1\"/><T>Text</T><H A=\"2\"/></K>";
    EXPECT_EQ(x.SucheElemente(u"H", mitText), std::vector<std::u16string>{u"<H A=\"1\"/>"});
    EXPECT_TRUE(x.SucheElemente(u"H", u"").empty());
    EXPECT_TRUE(x.SucheElemente(u"H", u"<K><H>").empty());
    // Nesting beyond reason ends the scan instead of the program.
    std::u16string tief;
    for (int n = 0; n < 100000; ++n) tief += u"<a>";
    EXPECT_TRUE(x.SucheElemente(u"a", tief).empty());
    EXPECT_TRUE(x.ZuTief());
    EXPECT_EQ(x.SucheElemente(u"H", text).size(), 2u);
    EXPECT_FALSE(x.ZuTief());
}

TEST(XML, SucheElementeHoechstens) {
    mpXML x;
    const std::u16string text = u"<K><H/><U/><H/><H/></K>";
    EXPECT_EQ(x.SucheElemente(u"H", text, 3).size(), 3u);
    EXPECT_FALSE(x.ZuViele());
    EXPECT_EQ(x.SucheElemente(u"H", text, 2).size(), 2u);
    EXPECT_TRUE(x.ZuViele());
    EXPECT_EQ(x.SucheElemente(u"U", text, 1).size(), 1u);  // only elements of the name count
    EXPECT_FALSE(x.ZuViele());
}

TEST(XML, LeerzeichenNurImStarttag) {
    // The blank that ends a name is looked for inside the tag only: a text
    // without blanks does not make every element read on to its end.
    mpXML x;
    std::u16string viele = u"<K>";
    for (int n = 0; n < 200000; ++n) viele += u"<H><U/></H>";
    viele += u"</K>";
    EXPECT_EQ(x.SucheElemente(u"H", viele).size(), 200000u);
    EXPECT_EQ(x.getName(u"<H>a b</H>"), u"H");
}

}  // namespace
