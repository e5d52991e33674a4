// Paths in the original's form: each component resolved regardless of case,
// in every script the original knew; a path from an empty setting refused; the
// folder of a native path.
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform_test_util.h"
#include "support/error_of.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform_test::TempFolder;
using platform_test::WriteBytes;

using testutil::ErrorOf;

const plat::FileSystem& F() { return plat::Files(); }

struct ResolveCase {
    const char* given;     // relative to the test folder, in the original's form
    const char* expected;  // relative to the test folder, native
};

template <size_t N>
void ExpectResolved(const TempFolder& t, const ResolveCase (&cases)[N]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(F().Resolve(t.path() + "\\" + c.given), t.path() + "/" + c.expected);
    }
}

TEST(FilesResolve, ResolvesEachComponentRegardlessOfCase) {
    TempFolder t;
    WriteBytes(t / "ko_grund.mdb", "x");
    WriteBytes(t / "a/b/c", "abc");
    WriteBytes(t / "Dir/Sub/File.TXT", "f");
    const ResolveCase cases[] = {
        {"Ko_grund.mdb", "ko_grund.mdb"},
        {"ko_grund.mdb", "ko_grund.mdb"},
        {"a\\b/c", "a/b/c"},
        {"A\\B\\C", "a/b/c"},
        {"dir\\SUB\\file.txt", "Dir/Sub/File.TXT"},
        {"a\\\\b\\c", "a/b/c"},                  // a doubled separator changes nothing
        {"dir\\missing\\x.txt", "Dir/missing/x.txt"},  // missing parts kept as given
        {"Dir\\Sub\\", "Dir/Sub/"},
    };
    ExpectResolved(t, cases);
    EXPECT_TRUE(F().FileExists(t.path() + "\\Ko_grund.mdb"));
    EXPECT_EQ(F().ReadAll(t.path() + "\\a\\b/c"), "abc");
    EXPECT_TRUE(F().DirExists(t.path() + "\\DIR\\sub"));
    EXPECT_FALSE(F().FileExists(t.path() + "\\DIR\\sub"));
    EXPECT_FALSE(F().DirExists(t.path() + "\\Ko_grund.mdb"));
}

TEST(FilesResolve, RefusesBareBackslashPathAndEmptyPath) {
    TempFolder t;
    EXPECT_EQ(ErrorOf([] { F().Resolve("\\name"); }), plat::errPathNotFound);
    EXPECT_EQ(ErrorOf([] { F().Resolve("\\"); }), plat::errPathNotFound);
    EXPECT_EQ(ErrorOf([] { F().ReadAll("\\etc\\passwd"); }), plat::errPathNotFound);
    EXPECT_EQ(ErrorOf([] { F().List("\\*.*"); }), plat::errPathNotFound);
    EXPECT_EQ(ErrorOf([] { F().Kill("\\name"); }), plat::errPathNotFound);
    EXPECT_EQ(ErrorOf([] { F().WriteAtomic("\\name", "x"); }), plat::errPathNotFound);
    EXPECT_EQ(ErrorOf([] { F().MkDir("\\name"); }), plat::errPathNotFound);
    EXPECT_FALSE(F().FileExists("\\etc\\passwd"));
    EXPECT_FALSE(F().DirExists("\\"));
    EXPECT_EQ(ErrorOf([] { F().Resolve(""); }), plat::errBadFileNameOrNumber);
    EXPECT_FALSE(F().FileExists(""));
    // A Linux absolute path is an ordinary path.
    EXPECT_TRUE(F().DirExists(t.path()));
    EXPECT_EQ(F().Resolve("/"), "/");
}

TEST(FilesPaths, DirNameOfANativePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c.so", "/a/b"}, {"/a/b/", "/a"}, {"/a//", "/"}, {"/c.so", "/"}, {"/", "/"},
        {"c.so", "."},         {"", "."},       {"a/b", "a"},  {"a/b//", "a"},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(plat::DirName(path), folder) << path;
}

TEST(FilesResolve, LettersBeyondLatin1RegardlessOfCase) {
    // The original's file system ignored the case of every letter: a name in
    // Polish, Greek or Russian is found however its letters are written,
    // but I with dot above and dotless i are letters of their own.
    TempFolder t;
    WriteBytes(t / "\xC5\x81\xC3\xB3\x64\xC5\xBA/\xCE\xA3\xCF\x87\xCE\xAD\xCE\xB4\xCE\xB9\xCE\xBF.txt", "pl");
    WriteBytes(t / "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.txt", "ru");
    WriteBytes(t / "\xC4\xB0stanbul.txt", "tr");
    const ResolveCase cases[] = {
        {"\xC5\x82\xC3\x93\x44\xC5\xB9\\\xCF\x83\xCE\xA7\xCE\xAD\xCE\x94\xCE\x99\xCE\x9F.TXT",
         "\xC5\x81\xC3\xB3\x64\xC5\xBA/\xCE\xA3\xCF\x87\xCE\xAD\xCE\xB4\xCE\xB9\xCE\xBF.txt"},   // łÓDŹ\σΧέΔΙΟ.TXT
        {"\xD0\xBC\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90.TXT",
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.txt"},                                // мОСКВА.TXT
        {"\xC4\xB0STANBUL.TXT", "\xC4\xB0stanbul.txt"},
        {"istanbul.txt", "istanbul.txt"},                                                      // not found
        {"\xC4\xB1stanbul.txt", "\xC4\xB1stanbul.txt"},
    };
    ExpectResolved(t, cases);
    EXPECT_EQ(F().List(t.path() + "\\\xD0\xBC*", plat::attrNormal),
              std::vector<std::string>{"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.txt"});
}

}  // namespace
