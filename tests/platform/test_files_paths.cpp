// Paths in the original's form: each component resolved regardless of case,
// in every script the original knew; a path from an empty setting refused; the
// folder of a native path.
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform_test_util.h"
#include "support/error_of.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform_test::ReadBytes;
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

// What the layer tells of a path (a file, a folder, what stands under the
// name with or without following a link) takes what the resolving of the
// path saw where it looked there itself: it says what the system says of the
// resolved path, for names that stand, links to them, links that lead
// nowhere, missing names, names under a file, and paths that end in a
// separator; with the folders' names kept and without.
TEST(FilesResolve, WhatAPathLeadsToIsWhatTheSystemSays) {
    TempFolder t;
    WriteBytes(t / "Datei.txt", "f");
    WriteBytes(t / "Ordner/innen.txt", "i");
    ASSERT_EQ(::symlink((t / "Datei.txt").c_str(), (t / "zur_datei").c_str()), 0);
    ASSERT_EQ(::symlink((t / "Ordner").c_str(), (t / "zum_ordner").c_str()), 0);
    ASSERT_EQ(::symlink((t / "nirgends").c_str(), (t / "ins_leere").c_str()), 0);
    const char* const paths[] = {"Datei.txt", "DATEI.TXT",  "Ordner",        "ordner\\",        "Ordner\\INNEN.txt",
                                 "zur_datei", "zum_ordner", "zum_ordner\\",  "zum_ordner\\innen.txt", "ins_leere",
                                 "fehlt",     "Ordner\\fehlt", "fehlt\\auch", "Datei.txt\\",     "Datei.txt\\x"};
    auto kind = [](const struct stat& st) {
        return S_ISREG(st.st_mode) ? plat::FileStatus::Kind::Regular
               : S_ISDIR(st.st_mode) ? plat::FileStatus::Kind::Directory
               : S_ISLNK(st.st_mode) ? plat::FileStatus::Kind::Link
                                     : plat::FileStatus::Kind::Other;
    };
    for (const bool keeping : {false, true}) {
        std::unique_ptr<plat::KeptFolderNames> kept;
        if (keeping) kept = std::make_unique<plat::KeptFolderNames>();
        for (const char* given : paths) {
            SCOPED_TRACE(std::string(given) + (keeping ? ", names kept" : ""));
            const std::string path = t.path() + "\\" + given;
            const std::string native = F().Resolve(path);
            struct stat st {};
            const bool stands = ::stat(native.c_str(), &st) == 0;
            EXPECT_EQ(F().FileExists(path), stands && S_ISREG(st.st_mode));
            EXPECT_EQ(F().DirExists(path), stands && S_ISDIR(st.st_mode));
            const std::optional<plat::FileStatus> followed = F().Status(path, true);
            ASSERT_EQ(followed.has_value(), stands);
            if (stands) {
                EXPECT_EQ(followed->kind, kind(st));
                EXPECT_EQ(followed->inode, static_cast<uint64_t>(st.st_ino));
            }
            const bool named = ::lstat(native.c_str(), &st) == 0;
            const std::optional<plat::FileStatus> itself = F().Status(path, false);
            ASSERT_EQ(itself.has_value(), named);
            if (named) {
                EXPECT_EQ(itself->kind, kind(st));
                EXPECT_EQ(itself->inode, static_cast<uint64_t>(st.st_ino));
            }
        }
    }
}

// Writing under a path takes what the resolving saw of it as its own look:
// a missing folder or a file in its place is 76, a folder under the name 75,
// a read-only file 70; a link under the name is replaced, never followed, and
// the read-only state changes on the name itself.
TEST(FilesResolve, AWriteTakesWhatTheResolvingSaw) {
    TempFolder t;
    WriteBytes(t / "Datei.txt", "f");
    WriteBytes(t / "Ordner/innen.txt", "i");
    WriteBytes(t / "fest.txt", "r");
    ASSERT_EQ(::chmod((t / "fest.txt").c_str(), 0444), 0);
    ASSERT_EQ(::symlink((t / "Datei.txt").c_str(), (t / "zur_datei").c_str()), 0);
    for (const bool keeping : {false, true}) {
        std::unique_ptr<plat::KeptFolderNames> kept;
        if (keeping) kept = std::make_unique<plat::KeptFolderNames>();
        const std::pair<const char*, int> refused[] = {
            {"fehlt\\neu.txt", plat::errPathNotFound}, {"Datei.txt\\neu.txt", plat::errPathNotFound},
            {"ORDNER", plat::errPathFileAccess},       {"FEST.txt", plat::errPermission},
        };
        for (const auto& [given, number] : refused) {
            SCOPED_TRACE(given);
            EXPECT_EQ(ErrorOf([&] { F().CreateAtomic(t.path() + "\\" + given)->Commit(); }), number);
        }
        auto write = [&](const char* given, const std::string& bytes) {
            std::unique_ptr<plat::FileWriter> w = F().CreateAtomic(t.path() + "\\" + given);
            w->Write(bytes.data(), bytes.size());
            w->Commit();
        };
        write("Ordner\\NEU.txt", "neu");
        EXPECT_EQ(ReadBytes(t / "Ordner/NEU.txt"), "neu");
        write("ordner\\Innen.TXT", "innen");   // the name that stands, in its own spelling
        EXPECT_EQ(ReadBytes(t / "Ordner/innen.txt"), "innen");
    }
    EXPECT_EQ(ErrorOf([&] { F().SetReadOnly(t.path() + "\\zur_datei", true); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { F().SetReadOnly(t.path() + "\\fehlt", true); }), plat::errFileNotFound);
    F().SetReadOnly(t.path() + "\\DATEI.txt", true);
    EXPECT_EQ(F().GetAttr(t.path() + "\\Datei.txt") & plat::attrReadOnly, plat::attrReadOnly);
    std::unique_ptr<plat::FileWriter> w = F().CreateAtomic(t.path() + "\\zur_datei");
    w->Write("ersetzt", 7);
    w->Commit();
    struct stat st {};
    ASSERT_EQ(::lstat((t / "zur_datei").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));   // the link replaced
    EXPECT_EQ(ReadBytes(t / "Datei.txt"), "f");   // what it led to untouched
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
