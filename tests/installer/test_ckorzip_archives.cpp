// CKorZip on real archives made in the test, as the picture step and the
// suite's other programs use it: unpack with one FileStatus per file, list,
// overwrite off and on, the mask, a stop at the first file, a hostile archive.
#include <gtest/gtest.h>

#include <filesystem>

#include "lodrin4/CKorZip.h"
#include "support/test_files.h"
#include "trace/failsafe.h"
#include "support/zip_archives.h"
#include "support/scripted_report_window.h"

using namespace lodrin4;
using automation::Args;
using automation::EventInfo;
using automation::Variant;

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using namespace testutil;

// Each test gets a fresh temporary folder holding the picture archive and an empty "Bilder"
// destination. The zip object is pointed at that archive with the mask "*", and each FileStatus
// event is recorded by its file name in the order it arrives.
class KorZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        testutil::ResetDefaultForTests();
        fs::create_directory(dest);
        ziptest::WriteTwelvePictures(t / "ZOVOBld.zip");
        zip->ZipDateiName(t.path() + "\\ZOVOBld.zip");
        zip->ZielPfad(dest);
        zip->DateiNamenAuswahl("*");
        // Only FileStatus is handled. Argument 0 is the file name, and setting argument 6 to true
        // asks the component to stop. Because the name is pushed before the comparison,
        // events.size() is at least 1 there, so stopAt 0 never matches and nothing is stopped.
        zip->Advise([this](const EventInfo& e, Args& a) {
            if (e.name != "FileStatus") return;
            events.push_back(a[0].AsString());
            if (stopAt == events.size()) a[6] = Variant(true);
        });
    }
    TempFolder t;
    std::string dest = t / "Bilder";
    std::shared_ptr<CKorZip> zip = std::make_shared<CKorZip>();
    Strings events;
    size_t stopAt = 0;   // the FileStatus (counted from 1) that asks to stop; 0: none
};

// Keeps only the names of name/content pairs, in their order, so they can be compared with the
// recorded events.
Strings Names(const ziptest::Files& files) {
    Strings out;
    for (const auto& f : files) out.push_back(f.first);
    return out;
}

}  // namespace

TEST_F(KorZipArchiveTest, UnpacksTwelveFilesWithOneEventEach) {
    EXPECT_TRUE(zip->ZIPDateiEntpacken());
    const auto files = ziptest::TwelvePictures();
    EXPECT_EQ(events, Names(files));
    for (const auto& [name, content] : files) EXPECT_EQ(ReadBytes(dest + "/" + name), content);
    Strings all = Names(files);
    // The folder "Industr" shows in the recursive listing but raises no event, so it is added
    // before sorting to match the listing.
    all.push_back("Industr");
    std::sort(all.begin(), all.end());
    EXPECT_EQ(Listing(dest, true), all);
}

TEST_F(KorZipArchiveTest, ListsTheEntriesInArchiveOrder) {
    EXPECT_TRUE(zip->ZipDateiInhaltLesen());
    // Listing counts the folder entry "Industr/" as one of the 13 entries, indexed from 1. Entries
    // 1 to 9 are the pictures, 10 is the folder, and 11 to 13 are its files.
    ASSERT_EQ(zip->AnzahDateienInZipDatei(), 13);
    EXPECT_EQ(zip->GetDateiInZipDatei(1), "bild1.bmp");
    EXPECT_EQ(zip->GetDateiInZipDatei(10), "Industr/");
    EXPECT_EQ(zip->GetDateiInZipDatei(13), "Industr/ind3.jpg");
    // Reading the contents raises no event and writes nothing into the destination.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Listing(dest).empty());
}

TEST_F(KorZipArchiveTest, OverwriteOffKeepsExistingFilesAndOnReplacesThem) {
    WriteBytes(dest + "/bild2.bmp", "eigenes Bild");
    // Overwrite is off by default, so the existing bild2.bmp keeps its bytes and gets no event: 11
    // events for 12 files.
    EXPECT_TRUE(zip->ZIPDateiEntpacken());
    EXPECT_EQ(ReadBytes(dest + "/bild2.bmp"), "eigenes Bild");
    EXPECT_EQ(events.size(), 11u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "bild2.bmp"), 0);

    // Cleared so that the second run's events are counted on their own.
    events.clear();
    zip->DateienUeberschreiben(true);
    EXPECT_TRUE(zip->ZIPDateiEntpacken());
    // With overwrite on, the same run replaces the file with the archive's content and reports all
    // 12 files.
    EXPECT_EQ(ReadBytes(dest + "/bild2.bmp"), std::string(200, 'c'));
    EXPECT_EQ(events.size(), 12u);
}

TEST_F(KorZipArchiveTest, MaskSelectsFiles) {
    // The upper-case mask still selects the ".jpg" names, so the match ignores case. Only the
    // three Industr files come out, and the top level of the destination holds just their folder.
    zip->DateiNamenAuswahl("*.JPG");
    EXPECT_TRUE(zip->ZIPDateiEntpacken());
    EXPECT_EQ(events, (Strings{"Industr/ind1.jpg", "Industr/ind2.jpg", "Industr/ind3.jpg"}));
    EXPECT_EQ(Listing(dest), Strings{"Industr"});
}

TEST_F(KorZipArchiveTest, StopAtTheFirstFileLeavesExactlyThatFile) {
    // The abort is set on the very first event, yet the run still reports true.
    stopAt = 1;
    EXPECT_TRUE(zip->ZIPDateiEntpacken());
    EXPECT_EQ(events, Strings{"bild1.bmp"});
    // Hidden names included: no temporary file of a second file was begun.
    Strings raw;
    for (const auto& e : fs::directory_iterator(dest)) raw.push_back(e.path().filename().string());
    EXPECT_EQ(raw, Strings{"bild1.bmp"});
    EXPECT_EQ(ReadBytes(dest + "/bild1.bmp"), std::string(100, 'b'));
}

TEST_F(KorZipArchiveTest, HostileArchiveWritesItsSafeEntriesOnlyAndReportsFalse) {
    ziptest::WriteHostile(t / "feind.zip");
    zip->ZipDateiName(t / "feind.zip");
    // The run reports false for this archive, but its acceptable entries are still written and
    // each gets its event.
    EXPECT_FALSE(zip->ZIPDateiEntpacken());
    EXPECT_EQ(events, Names(ziptest::HostileSafeFiles()));
    for (const auto& [name, content] : ziptest::HostileSafeFiles()) EXPECT_EQ(ReadBytes(dest + "/" + name), content);
    EXPECT_EQ(Listing(dest, true),
              (Strings{"dir", "dir/win.txt", "link", "link/passwd", "ok.txt", "sub", "sub/ok2.txt"}));
    // The listing of the temporary folder shows only the destination and the two archives, so no
    // entry was written outside the destination.
    EXPECT_EQ(Listing(t.path()), (Strings{"Bilder", "ZOVOBld.zip", "feind.zip"}));
    EXPECT_FALSE(fs::exists(ziptest::AbsoluteEntryName()));

    // The next clean run counts its own errors only.
    zip->ZipDateiName(t / "ZOVOBld.zip");
    EXPECT_TRUE(zip->ZIPDateiEntpacken());
}

// A missing archive makes both unpacking and listing report false, and the entry count stays 0.
TEST_F(KorZipArchiveTest, MissingArchiveGivesFalse) {
    zip->ZipDateiName(t / "fehlt.zip");
    EXPECT_FALSE(zip->ZIPDateiEntpacken());
    EXPECT_FALSE(zip->ZipDateiInhaltLesen());
    EXPECT_EQ(zip->AnzahDateienInZipDatei(), 0);
}
