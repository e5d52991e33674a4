// Zusatzfunktionen.cpp: file and folder tests, listings, file names, padding.
#include <sys/stat.h>

#include "checker/basis/Zusatzfunktionen.h"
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
    // The file is written above, but a name beginning with a dot is not found.
    EXPECT_FALSE(FileExists(tmp / ".versteckt"));
    EXPECT_FALSE(FileExists(tmp / "fehlt.txt"));
    // An empty path finds nothing, for files and folders alike.
    EXPECT_FALSE(FileExists(""));

    EXPECT_TRUE(DirectoryExists(tmp / "ordner"));
    // A trailing separator, slash or backslash, is accepted.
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
    // Only files whose names match the pattern without regard to case are listed, sorted by name
    // without regard to case, each joined to the folder with a backslash; the folder named like a
    // match and the dot file stay out.
    const std::vector<std::string> erwartet = {tmp.path() + "\\n2412001.nvk", tmp.path() + "\\N2412002.NVK",
                                               tmp.path() + "\\N2412003.nvk"};
    EXPECT_EQ(GetFiles(tmp.path(), "N24*.nvk"), erwartet);
    // A folder that ends with a separator gets no second one.
    EXPECT_EQ(GetFiles(tmp.path() + "/", "x.txt"), std::vector<std::string>{tmp.path() + "/x.txt"});
    EXPECT_TRUE(GetFiles(tmp / "fehlt", "*").empty());
    // The backslash-joined paths still resolve.
    for (const std::string& p : erwartet) EXPECT_TRUE(FileExists(p)) << p;
}

TEST(Dateien, GetFileName) {
    EXPECT_EQ(GetFileName("C:\\kat\\N2412001.nvk"), "N2412001.nvk");
    EXPECT_EQ(GetFileName("/kat/N2412001.nvk"), "N2412001.nvk");
    // A drive colon also ends the folder part.
    EXPECT_EQ(GetFileName("C:N2412001.nvk"), "N2412001.nvk");
    EXPECT_EQ(GetFileName("N2412001.nvk"), "N2412001.nvk");
    // A path ending in a separator has an empty file name.
    EXPECT_EQ(GetFileName("/kat/"), "");
}

TEST(Auffuellen, PadLeftPadRight) {
    // A text longer than the width is not cut.
    EXPECT_EQ(PadLeft(u"12345", 4), u"12345");
    EXPECT_EQ(PadLeft(u"7", 3), u"  7");
    EXPECT_EQ(PadRight(u"7", 3), u"7  ");
    EXPECT_EQ(PadRight(u"", 0), u"");
    EXPECT_EQ(PadLeft(std::string("ä"), 3), "  ä");  // characters, not bytes
    // A negative width leaves the text as it is.
    EXPECT_EQ(PadRight(std::string("12345"), -1), "12345");
    EXPECT_EQ(ArrayLength(std::vector<int>{}), 0);
    EXPECT_EQ(ArrayLength(std::vector<int>{1, 2}), 2);
}

}  // namespace
