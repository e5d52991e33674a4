// The places on the disk on their own: a member kept in a file of its own
// becomes its destination file, what is kept comes back as it went in, the
// room of what is given back is taken again, each writer keeps to a lane of
// its own, a full place leaves the rest to the next, a place on the
// destination's disk leaves what the chapters still need, and threads keep
// and give back side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cab_extract_env.h"
#include "installer/cab_places.h"
#include "support/refusing_files.h"
#include "support/small_disk.h"
#include "support/test_files.h"
#include "support/watched_files.h"

namespace {

using lodrin4::cab::Kept;
using lodrin4::cab::Piece;
using lodrin4::cab::Places;
using cab_test::KeptBytes;

// Keeps the bytes in pieces of `chunk`, as a decompressor hands them over:
// how many the places took.
size_t Keep(Places& places, Kept& kept, const std::string& bytes, size_t chunk = 32768, int lane = 0) {
    size_t taken = 0;
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        const std::string_view piece = std::string_view(bytes).substr(at, chunk);
        const size_t n = places.Append(kept, piece, lane);
        taken += n;
        if (n < piece.size()) break;
    }
    return taken;
}

// The furthest byte of the places' files that any of the members uses.
int64_t Furthest(const std::vector<const Kept*>& kept) {
    int64_t end = 0;
    for (const Kept* k : kept)
        for (const Piece& p : k->pieces) end = std::max(end, p.offset + p.length);
    return end;
}

// The destination's folder is the cabinet tests' (ka_12), the scratch folder beside it.
class CabPlaces : public cab_test::CabExtract {
protected:
    std::string scratch = tmp / "scratch";
    const std::string& destination = dst;
    void SetUp() override {
        CabExtract::SetUp();
        testutil::WriteBytes(scratch + "/.keep", "");
    }
    // The places in the scratch folder and the destination's folder, made.
    void Use(Places& places) {
        places.UseScratchFolder(scratch);
        places.UseDestinationFolder(destination);
        ASSERT_TRUE(places.Open());
    }
};

TEST_F(CabPlaces, WhatIsKeptComesBackAndTheRoomGivenBackIsTakenAgain) {
    testutil::RefusingFiles noOwnFiles;   // the shared files alone
    testutil::ScopedFileLayer layer(noOwnFiles);
    Places places;
    EXPECT_FALSE(places.Open());   // no scratch folder: no place
    Use(places);
    const std::string a = cab_test::Data(100000, 1), b = cab_test::Data(100000, 2), c = cab_test::Data(100000, 3);
    Kept ka, kb, kc;
    ASSERT_EQ(Keep(places, ka, a), a.size());
    ASSERT_EQ(Keep(places, kb, b), b.size());
    EXPECT_TRUE(ka.OnDisk());
    EXPECT_EQ(ka.Length(), 100000);
    EXPECT_TRUE(KeptBytes(places, ka) == a);
    EXPECT_TRUE(KeptBytes(places, kb) == b);
    EXPECT_EQ(places.GetCounts().held, 200000);

    places.GiveBack(ka);
    EXPECT_EQ(places.GetCounts().held, 100000);
    ASSERT_EQ(Keep(places, kc, c), c.size());
    EXPECT_TRUE(KeptBytes(places, kc) == c);
    EXPECT_TRUE(KeptBytes(places, kb) == b);
    EXPECT_EQ(Furthest({&kb, &kc}), 200000);   // a's room, not a new stretch of the file
    places.HeldInMemory(50000);
    const Places::Counts n = places.GetCounts();
    EXPECT_EQ(n.written, 300000);
    EXPECT_EQ(n.held, 200000);
    EXPECT_EQ(n.peak, 250000);   // the places and memory at one time

    places.GiveBack(kb);
    places.GiveBack(kc);
    places.HeldInMemory(0);
    EXPECT_EQ(places.GetCounts().held, 0);
    Kept again;
    ASSERT_EQ(Keep(places, again, a), a.size());
    EXPECT_EQ(Furthest({&again}), 100000);   // the file is written from its start again
    EXPECT_EQ(testutil::Listing(scratch), std::vector<std::string>{".keep"});
}

// A file layer whose folders for files made without a name tell the room
// given (the files themselves are the real layer's).
class RoomTold : public plat::FileSystem {
public:
    explicit RoomTold(int64_t room) : room_(room) {}
    std::unique_ptr<plat::UnnamedFolder> OpenUnnamedFolder(std::string_view folder) const override {
        std::unique_ptr<plat::UnnamedFolder> real = FileSystem::OpenUnnamedFolder(folder);
        if (!real) return nullptr;
        return std::make_unique<Folder>(std::move(real), room_);
    }

private:
    class Folder : public plat::UnnamedFolder {
    public:
        Folder(std::unique_ptr<plat::UnnamedFolder> real, int64_t room) : real_(std::move(real)), room_(room) {}
        std::unique_ptr<plat::UnnamedFile> Make() override { return real_->Make(); }
        std::optional<int64_t> Room() const override { return room_; }

    private:
        std::unique_ptr<plat::UnnamedFolder> real_;
        int64_t room_;
    };
    int64_t room_;
};

// A member kept whole in a file of its own in the destination's folder: it
// reads back as it went in, nothing shows in the folder, and published it is
// the destination file, its room held by the chapter; a member kept in
// pieces elsewhere is not published.
TEST_F(CabPlaces, AMembersOwnFileBecomesItsDestinationFile) {
    Places places;
    Use(places);
    if (!plat::Files().OpenUnnamedFolder(destination)) GTEST_SKIP() << "no files made without a name to publish here";
    const std::string a = cab_test::Data(100000, 11);
    Kept ka;
    ASSERT_EQ(Keep(places, ka, a), a.size());
    ASSERT_EQ(ka.pieces.size(), 1u);
    EXPECT_EQ(ka.pieces.front().place, lodrin4::cab::kOwnFile);
    EXPECT_TRUE(KeptBytes(places, ka) == a);
    EXPECT_EQ(testutil::Listing(destination), std::vector<std::string>{".keep"});
    EXPECT_EQ(places.GetCounts().held, 100000);
    EXPECT_EQ(places.GetCounts().ownFiles, 1);

    std::unique_ptr<plat::FileWriter> out = places.Publish(ka, destination + "/N1.ka1");
    ASSERT_TRUE(out);
    out->Commit();
    places.GiveBack(ka);
    ka = Kept();
    EXPECT_EQ(places.GetCounts().held, 0);
    EXPECT_TRUE(testutil::ReadBytes(destination + "/N1.ka1") == a);
    EXPECT_EQ(testutil::Listing(destination), (std::vector<std::string>{".keep", "N1.ka1"}));

    Kept inMemory;
    inMemory.pieces.push_back({-1, 0, 0, 3, nullptr});
    inMemory.bytes = "abc";
    EXPECT_FALSE(places.Publish(inMemory, destination + "/N2.ka1"));
}

// Each member's own file is an open file of the process: past the number
// allowed the members go to the shared files, and a file given back makes
// room for the next. The number allowed leaves the process room for
// everything else it opens.
TEST_F(CabPlaces, MembersOwnFilesStayWithinTheOpenFilesAllowed) {
    Places places(1, 2);
    Use(places);
    if (!plat::Files().OpenUnnamedFolder(destination)) GTEST_SKIP() << "no files made without a name to publish here";
    const std::string bytes = cab_test::Data(50000, 13);
    Kept a, b, c, d;
    for (Kept* k : {&a, &b, &c}) ASSERT_EQ(Keep(places, *k, bytes), bytes.size());
    EXPECT_EQ(a.pieces.front().place, lodrin4::cab::kOwnFile);
    EXPECT_EQ(b.pieces.front().place, lodrin4::cab::kOwnFile);
    EXPECT_EQ(c.pieces.front().place, 0);
    places.GiveBack(a);
    ASSERT_EQ(Keep(places, d, bytes), bytes.size());
    EXPECT_EQ(d.pieces.front().place, lodrin4::cab::kOwnFile);
    EXPECT_TRUE(KeptBytes(places, c) == bytes);
    EXPECT_TRUE(KeptBytes(places, d) == bytes);

    struct Case {
        std::optional<int64_t> limit;
        int64_t own;
    };
    for (const Case& k : {Case{std::nullopt, Places::kMostOwnFiles}, Case{1024, 384}, Case{200, 0},
                          Case{int64_t(1) << 20, Places::kMostOwnFiles}})
        EXPECT_EQ(Places::OwnFilesWithin(k.limit), k.own);
}

// A member's own file holds bytes its chapter needs on the disk anyway: it
// is made while the disk keeps what the other chapters still need and the
// reserve; else the member goes to the scratch folder.
TEST_F(CabPlaces, AMembersOwnFileLeavesWhatTheOtherChaptersNeed) {
    const int64_t mb = int64_t(1) << 20;
    RoomTold files(3 * mb);
    testutil::ScopedFileLayer layer(files);
    Places places;
    Use(places);
    if (!plat::Files().OpenUnnamedFolder(destination)) GTEST_SKIP() << "no files made without a name to publish here";
    const std::string big = cab_test::Data(size_t(mb), 12);
    places.StillNeeded(2 * mb + mb / 2);   // 3 MB - 1 MB < 2.5 MB - 1 MB + the reserve
    Kept first;
    ASSERT_EQ(Keep(places, first, big, size_t(mb)), big.size());
    EXPECT_EQ(first.pieces.front().place, 0);
    places.GiveBack(first);

    places.StillNeeded(mb + mb / 2);   // 3 MB - 1 MB >= 1.5 MB - 1 MB + the reserve
    Kept second, third;
    ASSERT_EQ(Keep(places, second, big, size_t(mb)), big.size());
    EXPECT_EQ(second.pieces.front().place, lodrin4::cab::kOwnFile);
    // The next one's chapter: 1.5 MB still needed, 1 MB of it in its own file already.
    ASSERT_EQ(Keep(places, third, big, size_t(mb)), big.size());
    EXPECT_EQ(third.pieces.front().place, lodrin4::cab::kOwnFile);
    EXPECT_TRUE(KeptBytes(places, third) == big);
}

// The scratch folder fills: the destination's folder takes the rest of the
// member; room given back in the scratch folder makes it take bytes again.
TEST_F(CabPlaces, AFullPlaceLeavesTheRestToTheNextUntilRoomIsGivenBack) {
    testutil::RefusingFiles files;   // which makes no member a file of its own
    files.UnnamedIn("scratch", 150000);
    testutil::ScopedFileLayer layer(files);
    Places places;
    Use(places);
    const std::string a = cab_test::Data(100000, 4), b = cab_test::Data(100000, 5), c = cab_test::Data(60000, 6);
    Kept ka, kb, kc;
    ASSERT_EQ(Keep(places, ka, a), a.size());
    ASSERT_EQ(Keep(places, kb, b), b.size());
    ASSERT_GE(kb.pieces.size(), 2u);
    EXPECT_EQ(kb.pieces.front().place, 0);
    EXPECT_EQ(kb.pieces.back().place, 1);
    EXPECT_TRUE(KeptBytes(places, kb) == b);
    places.GiveBack(ka);
    ASSERT_EQ(Keep(places, kc, c), c.size());
    EXPECT_EQ(kc.pieces.size(), 1u);
    EXPECT_EQ(kc.pieces.front().place, 0);
    EXPECT_TRUE(KeptBytes(places, kc) == c);

    // Neither takes more: what they did take stays the member's.
    testutil::RefusingFiles none;
    none.UnnamedIn("scratch", 0).UnnamedIn("ka_12", 0);
    testutil::ScopedFileLayer full(none);
    Places nowhere;
    Use(nowhere);
    Kept kd;
    EXPECT_EQ(Keep(nowhere, kd, a), 0u);
    EXPECT_TRUE(kd.pieces.empty());
}

// On the destination's disk (the destination's folder, and the scratch folder
// on the same disk), the places take bytes only while the disk keeps what the
// chapters still need and a reserve beside it; as the chapters are written,
// and as room is given back, they take bytes again.
TEST_F(CabPlaces, APlaceOnTheDestinationsDiskLeavesWhatTheChaptersStillNeed) {
    const int64_t mb = int64_t(1) << 20;
    testutil::SmallDisk disk(tmp.path(), 4 * mb);   // both folders lie on it
    testutil::ScopedFileLayer layer(disk);
    Places places;
    Use(places);
    places.StillNeeded(2 * mb + mb / 2);
    const std::string big = cab_test::Data(size_t(mb), 7);
    Kept first;
    const size_t taken = Keep(places, first, big);
    EXPECT_LT(taken, big.size());
    EXPECT_GT(taken, size_t(mb / 4));
    EXPECT_GE(disk.LeastFree(), 2 * mb + mb / 2 + Places::kReserve);
    EXPECT_TRUE(KeptBytes(places, first) == big.substr(0, taken));

    places.StillNeeded(mb);   // chapters were written meanwhile
    Kept second;
    EXPECT_EQ(Keep(places, second, big), big.size());
    EXPECT_GE(disk.LeastFree(), mb + Places::kReserve);
    places.GiveBack(first);
    places.GiveBack(second);
    EXPECT_EQ(places.GetCounts().held, 0);
    EXPECT_GE(disk.Free(), 4 * mb - 2 * 4096);   // every whole page went back to the disk
}

// Each writer keeps to the file of its lane: two lanes each begin at the
// start of a file of their own, room given back in a lane is taken again by
// that lane, and a lane past the last is the last.
TEST_F(CabPlaces, EachLaneWritesAFileOfItsOwn) {
    testutil::RefusingFiles noOwnFiles;   // the shared files alone
    testutil::ScopedFileLayer layer(noOwnFiles);
    Places places(3);
    Use(places);
    const std::string a = cab_test::Data(50000, 8), b = cab_test::Data(70000, 9), c = cab_test::Data(30000, 10);
    Kept ka, kb, kc, kd;
    ASSERT_EQ(Keep(places, ka, a, 32768, 1), a.size());
    ASSERT_EQ(Keep(places, kb, b, 32768, 2), b.size());
    ASSERT_EQ(ka.pieces.size(), 1u);
    ASSERT_EQ(kb.pieces.size(), 1u);
    EXPECT_EQ(ka.pieces.front().lane, 1);
    EXPECT_EQ(kb.pieces.front().lane, 2);
    EXPECT_EQ(ka.pieces.front().offset, 0);
    EXPECT_EQ(kb.pieces.front().offset, 0);
    EXPECT_TRUE(KeptBytes(places, ka) == a);
    EXPECT_TRUE(KeptBytes(places, kb) == b);

    places.GiveBack(ka);
    ASSERT_EQ(Keep(places, kc, c, 32768, 1), c.size());
    EXPECT_EQ(kc.pieces.front().offset, 0);
    ASSERT_EQ(Keep(places, kd, c, 32768, 7), c.size());
    EXPECT_EQ(kd.pieces.front().lane, 2);
    EXPECT_EQ(kd.pieces.front().offset, static_cast<int64_t>(b.size()));
    EXPECT_TRUE(KeptBytes(places, kb) == b);
    EXPECT_TRUE(KeptBytes(places, kd) == c);
}

// Threads keep members, read them back and give them back side by side, in
// one lane, each in a lane of its own, and each member in a file of its own;
// the bytes of each stay its own.
TEST_F(CabPlaces, ThreadsKeepReadAndGiveBackSideBySide) {
    struct Case {
        int lanes;
        bool ownFiles;
    };
    for (const Case c : {Case{1, false}, Case{4, false}, Case{4, true}}) {
        SCOPED_TRACE(testing::Message() << c.lanes << " lanes, own files " << c.ownFiles);
        testutil::RefusingFiles noOwnFiles;
        std::optional<testutil::ScopedFileLayer> layer;
        if (!c.ownFiles) layer.emplace(noOwnFiles);
        Places places(c.lanes);
        Use(places);
        std::vector<std::thread> threads;
        std::vector<int> wrong(4, 0);
        for (unsigned t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (unsigned m = 0; m < 40; ++m) {
                    const std::string bytes = cab_test::Data(1000 + (m * 7919 + t * 104729) % 70000, t * 100 + m);
                    Kept kept;
                    if (Keep(places, kept, bytes, 8192, static_cast<int>(t)) != bytes.size() ||
                        KeptBytes(places, kept) != bytes)
                        ++wrong[t];
                    places.GiveBack(kept);
                }
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(wrong, std::vector<int>(4, 0));
        EXPECT_EQ(places.GetCounts().held, 0);
        EXPECT_LE(places.GetCounts().peak, 4 * 71000);
    }
}

}  // namespace
