// The members passed over and kept until asked for: in memory within the
// budget, on the disk in files without a name, and what a place that refuses
// them does.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cab_extract_env.h"
#include "installer/cab_places.h"
#include "support/small_disk.h"

namespace cab_test {

// Chapters are asked for in the order of the chapter list, which need not be the
// archive's: whatever the order, the archive is opened once and unpacked once.
TEST_F(CabExtract, TheCacheUnpacksTheArchiveOnceInAnyOrder) {
    std::vector<std::pair<std::string, std::string>> members;
    for (unsigned i = 0; i < 12; ++i) members.push_back({"N" + std::to_string(100 + i) + "1112.ka1", Data(50000, i)});
    MakeGcab("Kap.cab", members);
    std::vector<size_t> inOrder(members.size()), reversed, shuffled;
    for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    reversed.assign(inOrder.rbegin(), inOrder.rend());
    shuffled = {5, 2, 11, 0, 7, 3, 9, 1, 10, 4, 8, 6};
    const struct {
        const char* what;
        const std::vector<size_t>& order;
        size_t budget;
        int64_t restarts, spilled;
    } cases[] = {
        {"archive order", inOrder, CabCache::kDefaultSpillBudget, 0, 0},
        {"reversed", reversed, CabCache::kDefaultSpillBudget, 0, 11},
        {"shuffled", shuffled, CabCache::kDefaultSpillBudget, 0, 10},
        {"reversed, nothing kept", reversed, 0, 11, 0},
        {"reversed, two members kept", reversed, 100000, 9, 2},
    };
    for (const auto& c : cases) {
        CabCache cabs(c.budget);
        for (size_t i : c.order) {
            const auto& [name, data] = members[i];
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << c.what;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == data) << c.what << " " << name;
        }
        EXPECT_EQ(cabs.GetStats().opens, 1) << c.what;
        EXPECT_EQ(cabs.GetStats().restarts, c.restarts) << c.what;
        EXPECT_EQ(cabs.GetStats().spilled, c.spilled) << c.what;
        EXPECT_EQ(cabs.GetStats().fromSpill, c.spilled) << c.what;
    }
}

// Told what the run will ask for, the cache keeps of the members it passes
// over only those still to come: members nobody asks for (nor can, behind an
// earlier member of their name) are unpacked on the way, never held. Within
// a small budget the members asked for are kept as far as it goes, and only
// past it is the folder unpacked again.
TEST_F(CabExtract, TheCacheHoldsOnlyMembersStillToBeAskedFor) {
    std::vector<std::pair<std::string, std::string>> members;
    std::vector<std::string> chapters;
    for (unsigned i = 0; i < 6; ++i) {
        chapters.push_back("N" + std::to_string(100 + i) + "1112.ka1");
        members.push_back({chapters.back(), Data(20000, 40 + i)});
        if (i >= 1 && i <= 4) members.push_back({"Junk" + std::to_string(i) + ".bin", Data(60000, 50 + i)});
    }
    MakeGcab("Kap.cab", members);
    auto content = [&](const std::string& name) {
        for (const auto& [n, d] : members)
            if (n == name) return d;
        return std::string();
    };
    const std::vector<std::string> reversed(chapters.rbegin(), chapters.rend());
    std::vector<std::string> c0Twice = reversed;
    c0Twice.push_back(chapters[0]);
    const struct {
        const char* what;
        std::optional<std::vector<std::string>> announced;
        const std::vector<std::string>& order;
        size_t budget;
        int64_t restarts, spilled, fromSpill, heldPeak;
    } cases[] = {
        {"not announced: everything passed over", std::nullopt, reversed, 1 << 20, 0, 9, 5, 5 * 20000 + 4 * 60000},
        {"announced: the chapters only", reversed, reversed, 1 << 20, 0, 5, 5, 5 * 20000},
        {"announced: a budget of two chapters", reversed, reversed, 40000, 3, 2, 2, 2 * 20000},
        {"a chapter announced twice stays until its second request", c0Twice, c0Twice, 1 << 20, 0, 5, 6, 5 * 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CabCache cabs(c.budget);
        if (c.announced) cabs.WillAskFor(*c.announced);
        for (const std::string& name : c.order) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == content(name)) << name;
        }
        EXPECT_EQ(cabs.GetStats().restarts, c.restarts);
        EXPECT_EQ(cabs.GetStats().spilled, c.spilled);
        EXPECT_EQ(cabs.GetStats().fromSpill, c.fromSpill);
        EXPECT_EQ(cabs.GetStats().heldPeak, c.heldPeak);
    }

    // A later member of a name an earlier one carries is never kept.
    cabfix::WriteCab(src + "/roh.cab", {{"A.ka1", "a"}, {"N1.ka1", "first"}, {"n1.KA1", "second"}, {"Z.ka1", "z"}});
    CabCache cabs;
    EXPECT_NE(ExtractFileFromCab("roh.cab", "@Z.ka1", dst + "/z", 1, src, &cabs), 0);
    EXPECT_EQ(cabs.GetStats().spilled, 2);
    EXPECT_EQ(cabs.GetStats().heldPeak, 1 + 5);
}

// Given a folder, the cache keeps what is still to come on the disk, in a
// file without a name there: every member announced comes from one pass over
// the folder, in any order, and nothing is held in memory. Junk nobody asks
// for is kept nowhere. Where no file can be made in the folder given, one in
// the destination's folder takes its place.
TEST_F(CabExtract, GivenAFolderTheCacheKeepsWhatIsToComeOnTheDisk) {
    std::vector<std::pair<std::string, std::string>> members;
    std::vector<std::string> chapters;
    for (unsigned i = 0; i < 8; ++i) {
        chapters.push_back("N" + std::to_string(100 + i) + "1112.ka1");
        members.push_back({chapters.back(), Data(20000, 70 + i)});
        if (i == 3) members.push_back({"Junk.bin", Data(60000, 99)});
    }
    MakeGcab("Kap.cab", members);
    auto content = [&](const std::string& name) {
        for (const auto& [n, d] : members)
            if (n == name) return d;
        return std::string();
    };
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const std::vector<std::string> reversed(chapters.rbegin(), chapters.rend());
    const std::vector<std::string> shuffled{chapters[5], chapters[1], chapters[7], chapters[0],
                                            chapters[6], chapters[3], chapters[2], chapters[4]};
    const struct {
        const char* what;
        const std::vector<std::string>& order;
        std::string folder;
        size_t budget;
        int64_t onDisk;
    } cases[] = {
        {"reversed", reversed, scratch, CabCache::kDefaultSpillBudget, 7},
        {"reversed, no memory at all", reversed, scratch, 0, 7},
        {"shuffled", shuffled, scratch, CabCache::kDefaultSpillBudget, 6},
        {"no scratch folder: the destination's folder", reversed, tmp / "fehlt", 40000, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CabCache cabs(c.budget);
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(c.folder);
        std::vector<std::string> written{".keep"};
        for (const std::string& name : c.order) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == content(name)) << name;
            // Nothing shows in the scratch folder or the destination's, at any time.
            written.insert(std::upper_bound(written.begin(), written.end(), name), name);
            EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
            EXPECT_EQ(Listing(dst), written);
        }
        EXPECT_EQ(cabs.GetStats().restarts, 0);
        EXPECT_EQ(cabs.GetStats().spilled, 0);
        EXPECT_EQ(cabs.GetStats().spilledToDisk, c.onDisk);
        EXPECT_EQ(cabs.GetStats().diskBytes, c.onDisk * 20000);
        EXPECT_EQ(cabs.GetStats().heldPeak, 0);
        EXPECT_EQ(cabs.GetStats().fromSpill, c.onDisk);
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// The places that keep what is passed over may fill up at any time, or refuse
// from the start: the next place takes the rest (the destination's folder,
// then memory within the budget, past which a folder is unpacked again), and
// no extraction fails for it, nor is anything left behind.
TEST_F(CabExtract, APlaceThatRefusesTheKeptBytesFailsNoExtraction) {
    const auto members = GcabOfChapters(12, 20000, 300);
    const std::vector<std::string> chapters = NamesOf(members);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const std::vector<std::string> reversed(chapters.rbegin(), chapters.rend());
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int64_t>> rooms;   // folder, bytes its file without a name takes
        size_t budget;
        bool restarts;
    } cases[] = {
        {"the scratch folder fills after 50 kB", {{"scratch", 50000}}, CabCache::kDefaultSpillBudget, false},
        {"no file can be made in the scratch folder", {{"scratch", RefusingFiles::kCannotMake}},
         CabCache::kDefaultSpillBudget, false},
        {"both folders fill: memory takes the rest", {{"scratch", 50000}, {"ka_12", 30000}},
         CabCache::kDefaultSpillBudget, false},
        {"both folders fill and memory holds 60 kB", {{"scratch", 50000}, {"ka_12", 30000}}, 60000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefusingFiles files;
        for (const auto& [folder, bytes] : c.rooms) files.UnnamedIn(folder, bytes);
        testutil::ScopedFileLayer layer(files);
        CabCache cabs(c.budget);
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        for (size_t k = 0; k < reversed.size(); ++k) {
            const std::string& name = reversed[k];
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            EXPECT_EQ(LocalFault(cabs), 0) << name;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == members[reversed.size() - 1 - k].second) << name;
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.restarts > 0, c.restarts);
        EXPECT_EQ(st.fromSpill, st.spilled + st.spilledToDisk);
        if (!c.restarts) {
            EXPECT_EQ(st.fromSpill, 11);
        }
        EXPECT_LE(st.heldPeak, static_cast<int64_t>(c.budget));
        EXPECT_EQ(Listing(dst).size(), chapters.size() + 1);   // the chapters and ".keep", nothing else
        EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// What a member took is given back once it is delivered, and its room is
// taken again: the members asked for in pairs, each pair the wrong way round,
// keep one member at a time, however many are passed over in all; on the
// disk (told the requests; no memory, so nothing is unpacked ahead) and in
// memory (told nothing).
TEST_F(CabExtract, WhatWasKeptIsGivenBackOnceDelivered) {
    const auto members = GcabOfChapters(12, 30000, 4500);
    const std::vector<std::string> chapters = NamesOf(members);
    std::vector<std::string> pairs;
    for (size_t k = 0; k < chapters.size(); k += 2) {
        pairs.push_back(chapters[k + 1]);
        pairs.push_back(chapters[k]);
    }
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    for (bool onDisk : {true, false}) {
        SCOPED_TRACE(onDisk ? "on the disk" : "in memory");
        CabCache cabs(onDisk ? 0 : CabCache::kDefaultSpillBudget);
        if (onDisk) {
            cabs.WillAskFor(pairs);
            cabs.KeepOnDiskIn(scratch);
        }
        const Outcomes o = AskFor(pairs, cabs);
        EXPECT_EQ(o.results, std::vector<int32_t>(12, 1));
        for (size_t n = 0; n < pairs.size(); ++n) {
            const size_t k = static_cast<size_t>(std::find(chapters.begin(), chapters.end(), pairs[n]) - chapters.begin());
            EXPECT_TRUE(o.contents[n] == members[k].second) << pairs[n];
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.fromSpill, 6);
        EXPECT_EQ(st.spillPeak, 30000);
        EXPECT_EQ(st.heldPeak, onDisk ? 0 : 30000);
        EXPECT_EQ(st.diskBytes, onDisk ? 6 * 30000 : 0);
        EXPECT_EQ(st.restarts, 0);
    }
}

// The scratch folder is full, and the destination's disk holds the chapters
// and little more: the members kept go to the destination's folder only as
// far as the disk keeps what the chapters still to come need there, then to
// memory within the budget, and past that the folder is unpacked again. No
// chapter fails for want of room, whatever the order, with or without the
// folders' threads; and the same where the scratch folder lies on that disk.
TEST_F(CabExtract, TheKeptMembersNeverTakeTheRoomTheChaptersNeed) {
    const int kChapters = 24;
    const Chapters made = MakeChapters(static_cast<unsigned>(kChapters), 60000, 4700);
    const std::vector<std::string>& chapters = made.names;
    const std::vector<std::string>& content = made.contents;
    const int64_t needed = int64_t(kChapters) * 60000 + int64_t(kChapters) * 4096;   // with each file's last page
    const std::string scratch = tmp / "scratch", onTheDisk = dst + "/scratch";
    WriteBytes(scratch + "/.keep", "");
    WriteBytes(onTheDisk + "/.keep", "");
    const std::vector<std::vector<int>> reversed{
        {23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}};
    const struct {
        const char* what;
        std::vector<std::vector<int>> layout;
        std::string scratch;
        size_t budget;
        bool restarts;   // memory holds too little: folders are unpacked again
    } cases[] = {
        {"in reverse, memory for the rest", reversed, scratch, CabCache::kDefaultSpillBudget, false},
        {"in reverse, memory for a few", reversed, scratch, 200000, true},
        {"at random over 4 folders", {{5, 17, 2, 11, 20, 8}, {14, 0, 23, 6, 9, 19}, {3, 12, 21, 1, 15, 7}, {18, 10, 4, 22, 13, 16}},
         scratch, 200000, true},
        {"the scratch folder on that disk, in reverse", reversed, onTheDisk, 200000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFoldersOf(src + "/Kap.cab", c.layout, chapters, content);
        // Room for the chapters, the reserve the places leave, and 300 kB.
        testutil::SmallDisk disk("ka_12", needed + lodrin4::cab::Places::kReserve + 300000);
        disk.NoUnnamedIn(scratch);
        testutil::ScopedFileLayer layer(disk);
        CabCache cabs(c.budget);
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(c.scratch);
        for (int k = 0; k < kChapters; ++k) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[k], dst + "/" + chapters[k], 1, src, &cabs), 0)
                << chapters[k] << ", fault " << LocalFault(cabs);
            EXPECT_TRUE(ReadBytes(dst + "/" + chapters[k]) == content[k]) << chapters[k];
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_GT(st.spilledToDisk, 0);   // the disk took what it could spare
        EXPECT_GT(st.heldPeak, 0);        // memory took more
        if (c.restarts) {
            EXPECT_GT(st.restarts, 0);
        }
        EXPECT_GE(disk.LeastFree(), lodrin4::cab::Places::kReserve / 2);
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
        EXPECT_EQ(Listing(dst), (std::vector<std::string>{".keep", "scratch"}));
    }
}

}  // namespace cab_test
