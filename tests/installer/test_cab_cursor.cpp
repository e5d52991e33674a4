// The decompressors' cursors: each folder begun once however the requests
// move between folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cab_extract_env.h"

namespace cab_test {

// A cabinet of four MS-ZIP folders, the requests moving between them: in
// turn, in blocks (the folders in reverse), or at random (each folder's
// members in another order too). Each folder is unpacked once, with what is
// passed over kept on the disk or in memory, announced or not.
TEST_F(CabExtract, EachFolderIsUnpackedOnceHoweverTheRequestsMoveBetweenFolders) {
    constexpr int kFolders = 4, kChapters = 24;
    std::vector<std::string> chapters;
    std::vector<std::string> content;
    for (int c = 0; c < kChapters; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        content.push_back(Data(30000, 500 + static_cast<unsigned>(c)));
    }
    // A fixed scramble of 0 .. n-1.
    auto scramble = [](int c) { return static_cast<int>((static_cast<unsigned>(c) * 7919u + 13u) % 101u); };
    const struct {
        const char* what;
        int (*folderOf)(int chapter);
        bool scrambled;   // each folder's members in another order than the requests'
    } layouts[] = {
        {"in turn", [](int c) { return c % kFolders; }, false},
        {"in blocks, the folders in reverse", [](int c) { return kFolders - 1 - c * kFolders / kChapters; }, false},
        {"at random", [](int c) { return static_cast<int>((static_cast<unsigned>(c) * 2654435761u >> 7) % kFolders); },
         true},
    };
    const struct {
        const char* what;
        bool announced, onDisk;
    } places[] = {
        {"announced, kept on the disk", true, true},
        {"announced, kept in memory", true, false},
        {"not announced, kept in memory", false, false},
    };
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    for (const auto& layout : layouts) {
        std::vector<std::vector<int>> order(kFolders);
        for (int c = 0; c < kChapters; ++c) order[static_cast<size_t>(layout.folderOf(c))].push_back(c);
        std::vector<std::vector<cabfix::Member>> folders(kFolders);
        for (int f = 0; f < kFolders; ++f) {
            std::vector<int>& in = order[static_cast<size_t>(f)];
            ASSERT_FALSE(in.empty()) << layout.what;
            if (layout.scrambled)
                std::sort(in.begin(), in.end(), [&](int a, int b) { return scramble(a) < scramble(b); });
            for (int c : in) folders[static_cast<size_t>(f)].push_back({chapters[c], content[c]});
        }
        cabfix::WriteFolders(src + "/Kap.cab", folders);
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(layout.what) + ", " + place.what);
            CabCache cabs;
            if (place.announced) cabs.WillAskFor(chapters);
            if (place.onDisk) cabs.KeepOnDiskIn(scratch);
            for (int c = 0; c < kChapters; ++c) {
                ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[c], dst + "/" + chapters[c], 1, src, &cabs), 0)
                    << chapters[c];
                EXPECT_TRUE(ReadBytes(dst + "/" + chapters[c]) == content[c]) << chapters[c];
            }
            EXPECT_EQ(cabs.GetStats().folderStarts, kFolders);
            EXPECT_EQ(cabs.GetStats().restarts, 0);
            EXPECT_EQ(place.onDisk ? cabs.GetStats().spilled : cabs.GetStats().spilledToDisk, 0);
        }
    }
}

// Requests that take the folders in turn, going forward in each: every folder
// has a cursor of its own, so none is begun twice, and nothing is kept on the
// way, announced or not.
TEST_F(CabExtract, FoldersTakenInTurnAreEachBegunOnceAndNothingIsKept) {
    constexpr int kFolders = 4, kChapters = 16;
    std::vector<std::string> chapters, content;
    std::vector<std::vector<cabfix::Member>> folders(kFolders);
    for (int c = 0; c < kChapters; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        content.push_back(Data(30000, 700 + static_cast<unsigned>(c)));
        folders[static_cast<size_t>(c % kFolders)].push_back({chapters.back(), content.back()});
    }
    cabfix::WriteFolders(src + "/Kap.cab", folders);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "not announced");
        CabCache cabs;
        if (announced) cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        for (int c = 0; c < kChapters; ++c) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[c], dst + "/" + chapters[c], 1, src, &cabs), 0);
            EXPECT_TRUE(ReadBytes(dst + "/" + chapters[c]) == content[c]) << chapters[c];
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.folderStarts, kFolders);
        EXPECT_EQ(st.restarts, 0);
        EXPECT_EQ(st.spilled, 0);
        EXPECT_EQ(st.spilledToDisk, 0);
        EXPECT_EQ(st.diskBytes, 0);
        EXPECT_EQ(st.readAhead, announced ? kChapters - 1 : 0);
        EXPECT_EQ(st.fromReadAhead, st.readAhead);
    }
}

}  // namespace cab_test
