// A damaged block of a cabinet's folder: the members whose bytes reach it, or
// lie after it in its folder, fail; every other member comes out whole, in
// any order, with the cache or without, told the requests or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cab_extract_env.h"
#include "installer/cab_blocks.h"
#include "platform/files.h"
#include "support/child_process.h"
#include "support/counting_reads.h"

namespace cab_test {

// The checks of the blocks, on their own: a sound cabinet is sound to its
// end (gcab's checksums are right), and a damaged block ends what is sound
// at its start, for every end after it.
TEST(BlockCheck, ASoundFolderIsSoundToItsEndAndADamagedBlockEndsItAtItsStart) {
    testutil::TempFolder tmp{"cabblocks"};
    std::vector<std::string> names;
    for (unsigned i = 0; i < 6; ++i) {
        names.push_back("M" + std::to_string(i));
        testutil::WriteBytes(tmp / ("inhalt/" + names.back()), Data(50000, 60 + i));
    }
    for (cabfix::Packing packing : {cabfix::Packing::Stored, cabfix::Packing::MsZip}) {
        SCOPED_TRACE(packing == cabfix::Packing::Stored ? "stored" : "MS-ZIP");
        const std::string cab = tmp / "k.cab";
        cabfix::Gcab(cab, tmp / "inhalt", names, packing);
        const auto starts = cabfix::BlockStarts(cab);
        ASSERT_EQ(starts.size(), 1u);
        const uint64_t end = starts[0].back();
        EXPECT_EQ(end, 300000u);
        lodrin4::cab::BlockCheck sound(plat::Files().OpenRead(cab), 1);
        EXPECT_TRUE(sound.SoundUpTo(0, end));
        EXPECT_FALSE(sound.SoundUpTo(0, end + 1));   // nothing lies past the last block
        EXPECT_FALSE(sound.SoundUpTo(1, 1));         // a folder the archive does not have

        cabfix::DamageBlock(cab, 0, 4, 3, 1);
        lodrin4::cab::BlockCheck damaged(plat::Files().OpenRead(cab), 1);
        EXPECT_TRUE(damaged.SoundUpTo(0, starts[0][4]));
        EXPECT_FALSE(damaged.SoundUpTo(0, starts[0][4] + 1));
        EXPECT_FALSE(damaged.SoundUpTo(0, end));
        EXPECT_TRUE(damaged.SoundUpTo(0, 1000));   // asked again for less: still sound

        lodrin4::cab::BlockCheck otherCount(plat::Files().OpenRead(cab), 2);   // not as libmspack counted: unchecked
        EXPECT_TRUE(otherCount.SoundUpTo(0, end));
    }
}

// The blocks are read a stretch of the archive at a time, not a read for
// each block's header and another for its data: four folders checked in turn
// cost a read for several of their blocks, and say what a read of each block
// on its own says (a damaged block ends its folder's sound part there).
TEST(BlockCheck, FoldersCheckedInTurnAreReadAStretchAtATime) {
    testutil::TempFolder tmp{"cabblocks"};
    std::vector<std::vector<cabfix::Member>> folders(4);
    for (unsigned f = 0; f < 4; ++f)
        for (unsigned m = 0; m < 3; ++m) folders[f].push_back({"M" + std::to_string(f * 3 + m), Data(60000, 70 + f * 3 + m)});
    const std::string cab = tmp / "k.cab";
    cabfix::WriteFolders(cab, folders, cabfix::Packing::Stored, cabfix::Checksums::Written);
    cabfix::DamageBlock(cab, 2, 4, 3, 1);
    std::atomic<int> reads{0};
    lodrin4::cab::BlockCheck check(std::make_unique<testutil::CountingReader>(plat::Files().OpenRead(cab), reads), 4);
    const int atOpen = reads.load();
    const uint64_t blocks = 180000 / 32768 + 1;   // of each folder
    for (uint64_t end = 32768; end < 180000 + 32768; end += 32768)
        for (int f = 0; f < 4; ++f) EXPECT_EQ(check.SoundUpTo(f, std::min<uint64_t>(end, 180000)), f != 2 || end <= 4 * 32768) << f;
    EXPECT_LT(reads.load() - atOpen, static_cast<int>(4 * blocks));   // a read serves several blocks
}

// A cabinet whose block `block` of folder `folder` is damaged: each member
// whose bytes reach that block or lie after it in the folder fails, asked for
// in any order, through a cache (told the requests, with a scratch folder,
// or not) or without one; the members of the other folders, and the others
// of that folder, come out whole, and gcab -x refuses the cabinet. Where a
// stored block has a checksum, the members that fail are those libmspack
// refuses when each is asked for alone. An MS-ZIP folder is inflated by
// MsZipFolder block by block: exactly the members that reach the block fail, where
// libmspack, whose decompressor reads its input ahead, meets the damage a
// little before the member that reaches it and refuses a few members more.
// Where only its signature is broken, libmspack refuses nothing and gives
// other bytes: the members that fail are those that reach it.
TEST_F(CabExtract, ADamagedBlockFailsTheMembersThatReachItOrLieAfterIt) {
    const struct {
        const char* what;
        int folders;
        cabfix::Packing packing;
        bool gcab;         // made by gcab (one folder), else by our writer with checksums
        bool signature;    // the block's "CK" broken (MS-ZIP, no checksum), else its bytes
        size_t folder, block;
    } cases[] = {
        {"stored by gcab, one folder", 1, cabfix::Packing::Stored, true, false, 0, 20},
        {"stored, 8 folders", 8, cabfix::Packing::Stored, false, false, 3, 1},
        {"MS-ZIP by gcab, one folder", 1, cabfix::Packing::MsZip, true, false, 0, 20},
        {"MS-ZIP without checksums, its signature broken, 4 folders", 4, cabfix::Packing::MsZip, false, true, 2, 2},
    };
    const Chapters made = MakeChapters(40, 30000, 2000);
    const std::vector<std::string>& chapters = made.names;
    const std::vector<std::string>& content = made.contents;
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cab = src + "/Kap.cab";
        std::vector<std::vector<int>> layout(static_cast<size_t>(c.folders));
        for (int k = 0; k < 40; ++k) layout[static_cast<size_t>(k * c.folders / 40)].push_back(k);
        if (c.gcab) {
            for (int k = 0; k < 40; ++k) WriteBytes(tmp / ("inhalt/" + chapters[k]), content[k]);
            cabfix::Gcab(cab, tmp / "inhalt", chapters, c.packing);
        } else {
            std::vector<std::vector<cabfix::Member>> folders;
            for (const auto& in : layout) {
                folders.emplace_back();
                for (int k : in) folders.back().push_back({chapters[k], content[k]});
            }
            cabfix::WriteFolders(cab, folders, c.packing,
                                 c.signature ? cabfix::Checksums::None : cabfix::Checksums::Written);
        }
        const auto starts = cabfix::BlockStarts(cab);
        if (c.signature) {
            cabfix::BreakSignature(cab, c.folder, c.block);
        } else {
            cabfix::DamageBlock(cab, c.folder, c.block, 7, 3);
        }
        // Whether each member stays short of the damage: of another folder, or
        // ending where the damaged block begins or before.
        std::vector<int32_t> shortOf, otherFolder;
        for (size_t f = 0; f < layout.size(); ++f) {
            uint64_t at = 0;
            for (int k : layout[f]) {
                at += content[k].size();
                shortOf.push_back(f != c.folder || at <= starts[c.folder][c.block]);
                otherFolder.push_back(f != c.folder);
            }
        }
        std::vector<int32_t> expected = shortOf;
        if (!c.signature) {
            std::vector<int32_t> libmspack;
            for (const std::string& name : chapters) libmspack.push_back(LibmspackAlone(cab, name, tmp / "alone").has_value());
            for (size_t k = 0; k < libmspack.size(); ++k) {
                if (!shortOf[k]) {
                    EXPECT_EQ(libmspack[k], 0) << "libmspack took " << chapters[k];
                }
                if (otherFolder[k]) {
                    EXPECT_EQ(libmspack[k], 1) << "libmspack refused " << chapters[k];
                }
            }
            if (c.packing == cabfix::Packing::Stored) expected = libmspack;
        }
        ASSERT_NE(std::count(expected.begin(), expected.end(), 0), 0);
        ASSERT_NE(std::count(expected.begin(), expected.end(), 1), 0);
        if (c.gcab) {
            testutil::Child gcab;
            gcab.argv = {"/usr/bin/gcab", "-x", "-C", tmp / "gcab", cab};
            gcab.outputDir = tmp / "gcab-ausgaben";
            WriteBytes(gcab.outputDir + "/.keep", "");
            const testutil::ChildExit refused = testutil::RunChild(gcab);
            EXPECT_NE(refused.status, 0);
            EXPECT_NE(refused.err.find("incorrect checksum"), std::string::npos) << refused.err;
        }

        const std::vector<std::string> reversed(chapters.rbegin(), chapters.rend());
        for (const std::vector<std::string>* order : {&chapters, &reversed}) {
            for (int how = 0; how < 3; ++how) {
                SCOPED_TRACE(std::string(order == &chapters ? "in order" : "reversed") +
                             (how == 0 ? ", without a cache" : how == 1 ? ", a cache told nothing" : ", a cache told all"));
                std::optional<CabCache> cabs;
                if (how > 0) cabs.emplace();
                if (how == 2) {
                    cabs->WillAskFor(chapters);
                    cabs->KeepOnDiskIn(scratch);
                }
                std::vector<int32_t> got(chapters.size());
                for (const std::string& name : *order) {
                    const size_t k = static_cast<size_t>(std::find(chapters.begin(), chapters.end(), name) - chapters.begin());
                    std::remove((dst + "/x").c_str());
                    got[k] = ExtractFileFromCab("Kap.cab", "@" + name, dst + "/x", 1, src, cabs ? &*cabs : nullptr) != 0;
                    if (got[k]) {
                        EXPECT_TRUE(ReadBytes(dst + "/x") == content[k]) << name;
                    }
                    if (cabs) {
                        EXPECT_EQ(LocalFault(*cabs), 0) << name;   // the archive's fault, not this machine's
                    }
                }
                EXPECT_EQ(got, expected);
            }
        }
        EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
    }
}

}  // namespace cab_test
