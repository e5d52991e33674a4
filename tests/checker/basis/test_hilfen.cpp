// File tests, listings, file names, the quicksort with its tie order, padding,
// the text buffer and the text-based XML class.
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "checker/basis/StringBuilder.h"
#include "checker/basis/Zusatzfunktionen.h"
#include "checker/basis/mpXML.h"
#include "checker/orvalis_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

TEST(Dateien, FileExistsUndDirectoryExists) {
    TempFolder tmp;
    WriteBytes(tmp / "a.txt", "x");
    WriteBytes(tmp / ".versteckt", "x");
    ::mkdir((tmp / "ordner").c_str(), 0755);
    EXPECT_TRUE(FileExists(tmp / "a.txt"));
    EXPECT_TRUE(FileExists(tmp / "A.TXT"));    // names resolve regardless of case
    EXPECT_TRUE(FileExists(tmp / "*.txt"));    // the path is a pattern
    EXPECT_FALSE(FileExists(tmp / "ordner"));  // a folder is no file
    EXPECT_FALSE(FileExists(tmp / ".versteckt"));
    EXPECT_FALSE(FileExists(tmp / "fehlt.txt"));
    EXPECT_FALSE(FileExists(""));

    EXPECT_TRUE(DirectoryExists(tmp / "ordner"));
    EXPECT_TRUE(DirectoryExists(tmp / "ordner/"));
    EXPECT_TRUE(DirectoryExists(tmp / "ordner\\"));
    EXPECT_FALSE(DirectoryExists(tmp / "a.txt"));
    EXPECT_FALSE(DirectoryExists(tmp / "fehlt"));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST(Dateien, GetFilesNachNamenSortiert) {
    TempFolder tmp;
    for (const char* n : {"N2412003.nvk", "n2412001.nvk", "N2412002.NVK", "x.txt", ".N2412000.nvk"})
        WriteBytes(tmp / n, "x");
    ::mkdir((tmp / "N2412009.nvk").c_str(), 0755);
    const std::vector<std::string> erwartet = {tmp.path() + "\\n2412001.nvk", tmp.path() + "\\N2412002.NVK",
                                               tmp.path() + "\\N2412003.nvk"};
    EXPECT_EQ(GetFiles(tmp.path(), "N24*.nvk"), erwartet);
    // A folder that ends with a separator gets no second one.
    EXPECT_EQ(GetFiles(tmp.path() + "/", "x.txt"), std::vector<std::string>{tmp.path() + "/x.txt"});
    EXPECT_TRUE(GetFiles(tmp / "fehlt", "*").empty());
    for (const std::string& p : erwartet) EXPECT_TRUE(FileExists(p)) << p;
}

TEST(Dateien, GetFileName) {
    EXPECT_EQ(GetFileName("C:\\kat\\N2412001.nvk"), "N2412001.nvk");
    EXPECT_EQ(GetFileName("/kat/N2412001.nvk"), "N2412001.nvk");
    EXPECT_EQ(GetFileName("C:N2412001.nvk"), "N2412001.nvk");
    EXPECT_EQ(GetFileName("N2412001.nvk"), "N2412001.nvk");
    EXPECT_EQ(GetFileName("/kat/"), "");
}

TEST(Sortierung, SortArraysMitItems) {
    std::vector<std::u16string> k = {u"d", u"a", u"c", u"b"};
    std::vector<std::u16string> i = {u"4", u"1", u"3", u"2"};
    SortArrays(k, i);
    EXPECT_EQ(k, (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(i, (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));

    // Lists of different length, and single elements, stay as they are.
    std::vector<std::string> k2 = {"b", "a"}, i2 = {"x"};
    SortArrays(k2, i2);
    EXPECT_EQ(k2, (std::vector<std::string>{"b", "a"}));
    std::vector<std::string> k3 = {"z"}, i3 = {"y"};
    SortArrays(k3, i3);
    EXPECT_EQ(k3, std::vector<std::string>{"z"});
    std::vector<std::string> leer1, leer2;
    SortArrays(leer1, leer2);
    EXPECT_TRUE(leer1.empty());
}

TEST(Sortierung, GleicheSchluesselInDerReihenfolgeDesQuicksort) {
    // The sort is not stable; these orders follow from its steps.
    struct Fall {
        std::vector<std::string> keys;
        std::vector<std::string> items;
    };
    const Fall faelle[] = {
        {{"k", "k"}, {"2", "1"}},
        {{"k", "k", "k"}, {"3", "2", "1"}},
        {{"k", "k", "k", "k"}, {"3", "4", "1", "2"}},
        {{"a", "a", "b", "b", "b"}, {"4", "2", "5", "1", "3"}},
    };
    const std::vector<std::vector<std::string>> eingaben = {
        {"1", "2"}, {"1", "2", "3"}, {"1", "2", "3", "4"}, {"1", "2", "3", "4", "5"}};
    const std::vector<std::vector<std::string>> schluessel = {
        {"k", "k"}, {"k", "k", "k"}, {"k", "k", "k", "k"}, {"b", "a", "b", "a", "b"}};
    for (size_t n = 0; n < eingaben.size(); ++n) {
        std::vector<std::string> k = schluessel[n], i = eingaben[n];
        SortArrays(k, i);
        EXPECT_EQ(k, faelle[n].keys) << n;
        EXPECT_EQ(i, faelle[n].items) << n;
    }
}

TEST(Sortierung, WieDerSchlichteQuicksortAufZufallslistenMitVielenGleichen) {
    // Random lists, from all keys equal to all keys different, and lists made
    // of ascending runs (the findings of one test, then those of the next, on
    // the same lines), whose equal keys the steps shuffle in their own way.
    std::mt19937 zufall(4711);
    for (int fall = 0; fall < 400; ++fall) {
        const int n = 1 + static_cast<int>(zufall() % (fall < 300 ? 300 : 5000));
        const int verschiedene = 1 + static_cast<int>(zufall() % static_cast<unsigned>(n));
        std::vector<int> keys(static_cast<size_t>(n));
        if (fall % 4 == 3) {
            // Two or three runs, each ascending with repeats.
            const int runs = 2 + fall % 2;
            for (int k = 0; k < n; ++k) keys[static_cast<size_t>(k)] = (k % ((n + runs - 1) / runs)) / (1 + fall % 3);
        } else {
            for (int& k : keys) k = static_cast<int>(zufall() % static_cast<unsigned>(verschiedene));
        }
        std::vector<int> items(keys.size());
        for (size_t k = 0; k < items.size(); ++k) items[k] = static_cast<int>(k);

        std::vector<int> k1 = keys, i1 = items, k2 = keys, i2 = items, k3 = keys, i3 = items;
        orvalis_test::SchlichterQuicksort(k1, 0, n - 1, i1);
        SortArrays(k2, i2);
        QuickSortArrays(k3, 0, n - 1, i3);
        ASSERT_EQ(k2, k1) << "case " << fall;
        ASSERT_EQ(i2, i1) << "case " << fall;
        ASSERT_EQ(i3, i1) << "case " << fall;
    }
}

TEST(Sortierung, LangeLaeufeOhneTiefeRekursion) {
    // 400,000 entries in two ascending runs interleaved by key: the plain
    // steps recurse once per pair here. The sort must finish, and sort.
    const int n = 400000;
    std::vector<int64_t> keys(n);
    for (int k = 0; k < n / 2; ++k) {
        keys[static_cast<size_t>(k)] = 2 * k;
        keys[static_cast<size_t>(n / 2 + k)] = 2 * k + 1;
    }
    std::vector<int32_t> items(keys.size());
    for (size_t k = 0; k < items.size(); ++k) items[k] = static_cast<int32_t>(k);
    SortArrays(keys, items);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(items[1], n / 2);
}

TEST(Sortierung, UTF16EinheitenNachCode) {
    // Keys compare unit by unit: the euro sign (U+20AC) after y with diaeresis (U+00FF).
    std::vector<std::u16string> k = {u"\u20AC", u"\u00FF", u"Z", u"a"};
    std::vector<int> i = {1, 2, 3, 4};
    SortArrays(k, i);
    EXPECT_EQ(i, (std::vector<int>{3, 4, 2, 1}));
}

TEST(Auffuellen, PadLeftPadRight) {
    EXPECT_EQ(PadLeft(u"12345", 4), u"12345");
    EXPECT_EQ(PadLeft(u"7", 3), u"  7");
    EXPECT_EQ(PadRight(u"7", 3), u"7  ");
    EXPECT_EQ(PadRight(u"", 0), u"");
    EXPECT_EQ(PadLeft(std::string("ä"), 3), "  ä");  // characters, not bytes
    EXPECT_EQ(PadRight(std::string("12345"), -1), "12345");
    EXPECT_EQ(ArrayLength(std::vector<int>{}), 0);
    EXPECT_EQ(ArrayLength(std::vector<int>{1, 2}), 2);
}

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
