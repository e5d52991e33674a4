// Folders asked for out of their order, unpacked whole on threads of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cab_extract_env.h"

namespace cab_test {

// Told the requests and given a place on the disk, the cache unpacks each
// folder whose members the requests take out of its order on a thread of its
// own, side by side with the others (more folders than threads wait for one),
// and puts them on the disk; a folder taken forward stays with the unpacking
// ahead. Every member comes out whole, in the order said or in another, each
// folder is begun once, and nothing shows in any folder.
TEST_F(CabExtract, FoldersAskedForOutOfTheirOrderAreUnpackedSideBySide) {
    constexpr int kFolders = 10, kEach = 3;
    Chapters made = MakeChapters(static_cast<unsigned>(kFolders * kEach), 30000, 1000);
    std::vector<std::string>& chapters = made.names;
    const std::vector<std::string>& content = made.contents;
    // Folder 0 holds its chapters in the requests' order; each other folder
    // holds them in reverse.
    std::vector<std::vector<int>> layout(kFolders);
    for (int c = 0; c < kFolders * kEach; ++c) layout[static_cast<size_t>(c % kFolders)].push_back(c);
    for (int f = 1; f < kFolders; ++f) std::reverse(layout[static_cast<size_t>(f)].begin(), layout[static_cast<size_t>(f)].end());
    WriteFoldersOf(src + "/Kap.cab", layout, chapters, content);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    std::vector<std::string> shuffled = chapters;
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::reverse(shuffled.begin(), shuffled.begin() + 12);
    for (const std::vector<std::string>* asked : {&chapters, &shuffled}) {
        SCOPED_TRACE(asked == &chapters ? "in the order said" : "in another order");
        CabCache cabs;
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        for (const std::string& name : *asked) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            const size_t c = static_cast<size_t>(std::find(chapters.begin(), chapters.end(), name) - chapters.begin());
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == content[c]) << name;
            EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
        }
        // How many folders get a thread depends on the processors and on
        // when the threads end: a folder the run reaches before a thread is
        // free for it, the run unpacks itself, keeping what it passes over.
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.folderStarts, kFolders);
        EXPECT_EQ(st.restarts, 0);
        EXPECT_GT(st.inParallel, 0);
        EXPECT_EQ(st.spilled, 0);
        EXPECT_EQ(st.heldPeak, 0);
        if (asked == &chapters) {
            EXPECT_EQ(st.fromSpill, st.spilledToDisk);
        }
        EXPECT_EQ(Listing(dst).size(), chapters.size() + 1);
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// Damage met by a folder's own thread ends that thread; the requests it did
// not get to are unpacked as they come and meet the damage again: every
// request has the outcome it has when the cache is told nothing.
TEST_F(CabExtract, DamageMetByAFoldersThreadFailsTheSameRequests) {
    const Chapters made = MakeChapters(12, 40000, 900);
    const std::vector<std::string>& chapters = made.names;
    const std::vector<std::string>& content = made.contents;
    WriteFoldersOf(src + "/Kap.cab", {{5, 4, 3, 2, 1, 0}, {11, 10, 9, 8, 7, 6}}, chapters, content);
    cabfix::Truncate(src + "/Kap.cab", static_cast<size_t>(std::filesystem::file_size(src + "/Kap.cab") * 3 / 4));
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    auto run = [&](bool told) {
        CabCache cabs;
        if (told) {
            cabs.WillAskFor(chapters);
            cabs.KeepOnDiskIn(scratch);
        }
        const Outcomes o = AskFor(chapters, cabs);
        EXPECT_EQ(cabs.GetStats().inParallel > 0, told);
        return o;
    };
    const Outcomes plain = run(false);
    const Outcomes side = run(true);
    EXPECT_EQ(side.results, plain.results);
    EXPECT_TRUE(side.contents == plain.contents);
    EXPECT_NE(std::count(plain.results.begin(), plain.results.end(), 0), 0);
    EXPECT_NE(std::count(plain.results.begin(), plain.results.end(), 1), 0);
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
}

// The places on the disk fill while the folders' threads write to them: the
// destination's folder takes over from the scratch folder, and when both are
// full the threads end and the run unpacks the rest itself. No extraction
// fails for it and nothing is left behind.
TEST_F(CabExtract, FoldersThreadsThatFindTheDiskFullLeaveTheRestToTheRun) {
    const Chapters made = MakeChapters(12, 20000, 1200);
    const std::vector<std::string>& chapters = made.names;
    const std::vector<std::string>& content = made.contents;
    WriteFoldersOf(src + "/Kap.cab", {{5, 4, 3, 2, 1, 0}, {11, 10, 9, 8, 7, 6}}, chapters, content);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int64_t>> rooms;
        bool all;   // the threads put every member on the disk
    } cases[] = {
        {"no file can be made in the scratch folder", {{"scratch", RefusingFiles::kCannotMake}}, true},
        {"the scratch folder fills after 50 kB", {{"scratch", 50000}}, true},
        {"both folders fill", {{"scratch", 50000}, {"ka_12", 30000}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefusingFiles files;
        for (const auto& [folder, bytes] : c.rooms) files.UnnamedIn(folder, bytes);
        testutil::ScopedFileLayer layer(files);
        CabCache cabs;
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        for (size_t k = 0; k < chapters.size(); ++k) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[k], dst + "/" + chapters[k], 1, src, &cabs), 0);
            EXPECT_EQ(LocalFault(cabs), 0);
            EXPECT_TRUE(ReadBytes(dst + "/" + chapters[k]) == content[k]) << chapters[k];
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.inParallel == 12, c.all);
        EXPECT_GT(st.inParallel, 0);
        EXPECT_EQ(Listing(dst).size(), chapters.size() + 1);
        EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// Closed, or ended, while folders are unpacked on threads of their own: the
// threads stop, nothing is left behind, and the archive is read anew.
TEST_F(CabExtract, ClosingStopsTheFoldersThreads) {
    const Chapters made = MakeChapters(6, size_t(2) << 20, 1300);
    const std::vector<std::string>& chapters = made.names;
    const std::vector<std::string>& content = made.contents;
    WriteFoldersOf(src + "/Kap.cab", {{2, 1, 0}, {5, 4, 3}}, chapters, content);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    {
        CabCache cabs;
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[1], dst + "/a", 1, src, &cabs), 0);
        cabs.Close();
        EXPECT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[4], dst + "/b", 1, src, &cabs), 0);
        EXPECT_TRUE(ReadBytes(dst + "/b") == content[4]);
        EXPECT_EQ(cabs.GetStats().opens, 2);
        // and ended while the threads unpack the rest
    }
    EXPECT_TRUE(ReadBytes(dst + "/a") == content[1]);
    EXPECT_EQ(Listing(dst), (std::vector<std::string>{".keep", "a", "b"}));
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
}

}  // namespace cab_test
