// Folders held open: names found regardless of case from one reading, what is
// made through a folder landing in that very folder whatever is put in its
// place, and only some of many subfolders open at once.
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform_test_util.h"
#include "support/error_of.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_test::ReadBytes;
using platform_test::TempFolder;
using platform_test::WriteBytes;
using testutil::ErrorOf;

// Every name in a folder, hidden ones included, straight from the system.
std::vector<std::string> RawNames(const std::string& folder) { return testutil::Listing(folder); }

void MakeReadOnly(const std::string& p) { ::chmod(p.c_str(), 0444); }

const plat::FileSystem& F() { return plat::Files(); }

// A folder resolved once: names are found regardless of case from one reading
// of it, and what is made through it is found without reading it again.
TEST(FilesFolder, NamesFoundRegardlessOfCaseFromOneReading) {
    TempFolder t;
    fs::create_directories(t / "ziel/Bilder");
    WriteBytes(t / "ziel/Alt.JPG", "alt");
    WriteBytes(t / "ziel/alt.jpg", "klein");
    EXPECT_EQ(ErrorOf([&] { F().OpenFolder(t / "fehlt"); }), plat::errPathNotFound);
    EXPECT_EQ(ErrorOf([&] { F().OpenFolder(t / "ziel/Alt.JPG"); }), plat::errPathNotFound);
    auto ordner = F().OpenFolder(t.path() + "\\ZIEL\\");
    EXPECT_EQ(ordner->Path(), t / "ziel");
    EXPECT_EQ(ordner->Find("alt.jpg"), std::optional<std::string>("alt.jpg"));   // the exact name first
    EXPECT_EQ(ordner->Find("ALT.jpg"), std::optional<std::string>("Alt.JPG"));   // else the first in byte order
    EXPECT_EQ(ordner->Find("bilder"), std::optional<std::string>("Bilder"));
    EXPECT_EQ(ordner->Find("neu.jpg"), std::nullopt);
    EXPECT_EQ(ordner->Status("Bilder")->kind, plat::FileStatus::Kind::Directory);
    EXPECT_FALSE(ordner->Status("neu.jpg"));

    // Read once: a name put there behind its back afterwards is not seen ...
    WriteBytes(t / "ziel/spaeter.jpg", "x");
    EXPECT_EQ(ordner->Find("spaeter.jpg"), std::nullopt);
    // ... what is made through it is.
    auto w = ordner->CreateAtomic("Neu.jpg");
    w->Write("neu", 3);
    EXPECT_EQ(ordner->Find("neu.jpg"), std::nullopt);   // not before its commit
    w->Commit();
    EXPECT_EQ(ordner->Find("neu.jpg"), std::optional<std::string>("Neu.jpg"));
    EXPECT_EQ(ReadBytes(t / "ziel/Neu.jpg"), "neu");
    // Written under the spelling that stands, replacing it.
    w = ordner->CreateAtomic("ALT.jpg");
    w->Write("ersetzt", 7);
    w->Commit();
    EXPECT_EQ(ReadBytes(t / "ziel/Alt.JPG"), "ersetzt");
    EXPECT_EQ(ReadBytes(t / "ziel/alt.jpg"), "klein");
    // A read-only file or a folder is not replaced.
    MakeReadOnly(t / "ziel/alt.jpg");
    EXPECT_EQ(ErrorOf([&] { ordner->CreateAtomic("alt.jpg"); }), plat::errPermission);
    EXPECT_EQ(ErrorOf([&] { ordner->CreateAtomic("bilder"); }), plat::errPathFileAccess);

    // A folder made through it is found, and known empty.
    ordner->MkDir("Unter");
    EXPECT_EQ(ErrorOf([&] { ordner->MkDir("unter"); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { ordner->MkDir("BILDER"); }), plat::errPathFileAccess);
    auto unter = ordner->Sub(*ordner->Find("unter"));
    EXPECT_EQ(unter->Path(), t / "ziel/Unter");
    EXPECT_EQ(unter->Find("x"), std::nullopt);
    auto bilder = ordner->Sub("Bilder");
    WriteBytes(t / "ziel/Bilder/b.jpg", "b");   // before its first look-up: seen
    EXPECT_EQ(bilder->Find("B.JPG"), std::optional<std::string>("b.jpg"));
    EXPECT_EQ(RawNames(t / "ziel"), (std::vector<std::string>{"Alt.JPG", "Bilder", "Neu.jpg", "Unter", "alt.jpg",
                                                              "spaeter.jpg"}));
}

// A folder is held open: what is made or copied through it lands in that
// very folder, also when a link was put in its place meanwhile, and a
// subfolder is opened without following a link.
TEST(FilesFolder, HeldOpenSoNothingGoesThroughALinkPutInItsPlace) {
    TempFolder t;
    fs::create_directories(t / "jahr/Kapitel");
    fs::create_directories(t / "draussen");
    WriteBytes(t / "jahr/datei", "d");
    fs::create_directory_symlink(t / "draussen", t / "jahr/verweis");
    WriteBytes(t / "quelle/plan.pdf", "plan");
    ::chmod((t / "quelle/plan.pdf").c_str(), 04444);
    auto jahr = F().OpenFolder(t / "jahr");
    EXPECT_EQ(ErrorOf([&] { jahr->Sub("verweis"); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { jahr->Sub("datei"); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { jahr->Sub("fehlt"); }), plat::errPathNotFound);

    auto kapitel = jahr->Sub("Kapitel");
    fs::rename(t / "jahr/Kapitel", t / "jahr/weg");
    fs::create_directory_symlink(t / "draussen", t / "jahr/Kapitel");
    kapitel->Copy(t.path() + "\\QUELLE\\plan.pdf", "plan.pdf");
    kapitel->MkDir("D");
    auto w = kapitel->CreateAtomic("neu.txt");
    w->Write("neu", 3);
    w->Commit();
    EXPECT_EQ(RawNames(t / "draussen"), std::vector<std::string>{});
    EXPECT_EQ(RawNames(t / "jahr/weg"), (std::vector<std::string>{"D", "neu.txt", "plan.pdf"}));
    EXPECT_EQ(ReadBytes(t / "jahr/weg/plan.pdf"), "plan");
    struct stat st {};
    ASSERT_EQ(::stat((t / "jahr/weg/plan.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);   // as Copy: the source's bits, writable, no setuid
    EXPECT_EQ(kapitel->Find("PLAN.PDF"), std::optional<std::string>("plan.pdf"));
    // A copy never follows a link of its source, nor replaces a folder.
    fs::create_symlink(t / "quelle/plan.pdf", t / "quelle/verweis.pdf");
    EXPECT_EQ(ErrorOf([&] { kapitel->Copy(t / "quelle/verweis.pdf", "v.pdf"); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { kapitel->Copy(t / "quelle/plan.pdf", "D"); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { kapitel->Copy(t / "quelle/fehlt.pdf", "f.pdf"); }), plat::errFileNotFound);

    // A folder made through one object and opened again later shows what was
    // made in it through another.
    auto d = kapitel->Sub("D");
    d->MkDir("Tief");
    EXPECT_EQ(kapitel->Sub("D")->Find("tief"), std::optional<std::string>("Tief"));
}

// An archive may make thousands of folders: only some of them stay open at
// once, the others are opened again when used, and must then still be the
// folder they were.
TEST(FilesFolder, ManySubfoldersOpenAtOnceAreOpenedAgainWhenUsed) {
    TempFolder t;
    fs::create_directories(t / "ziel");
    auto offene = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    const size_t vorher = offene();
    auto ziel = F().OpenFolder(t / "ziel");
    std::vector<std::unique_ptr<plat::Folder>> unter;
    for (int i = 0; i < 300; ++i) {
        ziel->MkDir("u" + std::to_string(i));
        unter.push_back(ziel->Sub("u" + std::to_string(i)));
    }
    EXPECT_LT(offene(), vorher + 100);
    for (size_t i = 0; i < unter.size(); ++i) {
        auto w = unter[i]->CreateAtomic("f.txt");
        w->Write("x", 1);
        w->Commit();
    }
    for (int i = 0; i < 300; ++i) EXPECT_TRUE(fs::is_regular_file(t / ("ziel/u" + std::to_string(i) + "/f.txt"))) << i;
    EXPECT_LT(offene(), vorher + 100);
    // The first was closed long ago; another folder now stands under its name.
    fs::rename(t / "ziel/u0", t / "ziel/alt");
    fs::create_directories(t / "ziel/u0");
    EXPECT_EQ(ErrorOf([&] { unter[0]->CreateAtomic("g.txt"); }), plat::errPathFileAccess);
    EXPECT_FALSE(fs::exists(t / "ziel/u0/g.txt"));
}

}  // namespace
