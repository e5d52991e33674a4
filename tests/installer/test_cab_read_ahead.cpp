// The next request unpacked ahead on the cache's thread: the read-ahead on
// its own (with an unpacker of the test's), and through the cache.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cab_extract_env.h"
#include "installer/cab_read_ahead.h"

namespace cab_test {

using lodrin4::cab::Cursor;
using lodrin4::cab::ReadAhead;

// A job handed over comes back with what was unpacked whole and with its
// cursor, which is the run's again; one job at a time; the thread holds
// every asynchronous signal.
TEST(CabReadAhead, AJobComesBackWithWhatItUnpackedAndItsCursor) {
    std::atomic<bool> signalsHeld{false};
    ReadAhead ahead([&](ReadAhead::Job& job, std::vector<std::string>& bytes, const std::atomic<bool>&) {
        sigset_t mask;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        signalsHeld = sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1;
        for (size_t n = 0; n < job.members.size(); ++n) bytes[n] = "member " + std::to_string(job.members[n]);
        return job.members.size() - 1;   // the last one not whole
    });
    EXPECT_FALSE(ahead.Finish());
    ReadAhead::Job job;
    job.cursor = std::make_unique<Cursor>();
    const Cursor* cursor = job.cursor.get();
    job.members = {3, 5, 8};
    ASSERT_TRUE(ahead.Start(job));
    EXPECT_TRUE(ahead.Busy());
    EXPECT_EQ(job.cursor, nullptr);   // the thread's now
    EXPECT_NE(cursor->sys.stop, nullptr);
    ReadAhead::Job second;
    second.cursor = std::make_unique<Cursor>();
    EXPECT_FALSE(ahead.Start(second));
    EXPECT_NE(second.cursor, nullptr);   // stays the caller's
    std::optional<ReadAhead::Result> r = ahead.Finish();
    ASSERT_TRUE(r);
    EXPECT_FALSE(ahead.Busy());
    EXPECT_EQ(r->job.cursor.get(), cursor);
    EXPECT_EQ(cursor->sys.stop, nullptr);   // the run's again: it may open the archive
    EXPECT_EQ(r->whole, 2u);
    EXPECT_EQ(r->bytes[1], "member 5");
    EXPECT_EQ(ahead.Unpacked(), 2);
    EXPECT_TRUE(signalsHeld);
}

// Whether the job under way is done is known without waiting for it: not
// while the thread still unpacks, at once when it has; nothing handed over is
// never done.
TEST(CabReadAhead, DoneTellsWithoutWaitingWhetherTheJobCanBeTakenBack) {
    std::atomic<bool> release{false};
    ReadAhead ahead([&](ReadAhead::Job&, std::vector<std::string>&, const std::atomic<bool>& stop) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release.load() && !stop.load() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        return size_t(1);
    });
    EXPECT_FALSE(ahead.Done());
    ReadAhead::Job job;
    job.members = {4};
    ASSERT_TRUE(ahead.Start(job));
    EXPECT_FALSE(ahead.Done());   // the unpacker holds on
    release = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ahead.Done() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    EXPECT_TRUE(ahead.Done());
    EXPECT_TRUE(ahead.Busy());   // done, but not given back yet
    EXPECT_EQ(ahead.Finish()->whole, 1u);
    EXPECT_FALSE(ahead.Done());
}

// Stop ends a job that would not end by itself, at once; it is dropped, and
// the next job starts a thread again.
TEST(CabReadAhead, StopEndsTheJobUnderWayAtOnce) {
    std::atomic<bool> stopped{false};
    std::atomic<int> jobs{0};
    ReadAhead ahead([&](ReadAhead::Job&, std::vector<std::string>&, const std::atomic<bool>& stop) {
        if (++jobs == 1) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!stop.load() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
            stopped = stop.load();
            return size_t(0);
        }
        return size_t(1);
    });
    ReadAhead::Job job;
    job.members = {1};
    ASSERT_TRUE(ahead.Start(job));
    ahead.Stop();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(ahead.Busy());
    EXPECT_FALSE(ahead.Finish());
    EXPECT_EQ(ahead.Unpacked(), 0);
    ReadAhead::Job next;
    next.members = {2};
    ASSERT_TRUE(ahead.Start(next));
    EXPECT_EQ(ahead.Finish()->whole, 1u);
}

// Told what the run will ask for, the cache unpacks the next request in the
// background while the caller works on the one it has, with the members on
// the way to it that are still to come. A request that is not the one
// unpacked ahead still gets its own member, and what was unpacked ahead waits
// in memory for its request while that is among the next ones said (else it
// is kept as a member passed over is); a run that keeps to the order said has
// every member after the first unpacked ahead.
TEST_F(CabExtract, TheNextRequestIsUnpackedAheadAndAnyOrderStillGetsItsMembers) {
    const auto members = GcabOfChapters(8, 40000, 800);
    const std::vector<std::string> chapters = NamesOf(members);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const struct {
        const char* what;
        std::vector<size_t> order;
        bool onDisk, saidAsAsked;
        int64_t readAhead, fromReadAhead, kept;
    } cases[] = {
        {"in the order said", {0, 1, 2, 3, 4, 5, 6, 7}, true, false, 7, 7, 0},
        {"two swapped", {0, 2, 1, 3, 4, 5, 6, 7}, true, false, 6, 6, 0},
        {"two swapped, kept in memory", {0, 2, 1, 3, 4, 5, 6, 7}, false, false, 6, 6, 0},
        {"one left out, asked for last", {0, 1, 2, 4, 5, 6, 7, 3}, true, false, 6, 5, 1},
        {"reversed", {7, 6, 5, 4, 3, 2, 1, 0}, true, false, 0, 0, 7},
        // 2 passes over 0 and 1, which are kept; then 3, 4 and 5 are unpacked
        // ahead while 0 is written, and 6 and 7 while 1 is: they wait in
        // memory for their requests. (With a place on the disk, the folder
        // has a thread of its own instead.)
        {"said as asked, not in the archive's order", {2, 0, 1, 5, 3, 4, 7, 6}, false, true, 5, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CabCache cabs;
        if (c.saidAsAsked) {
            std::vector<std::string> said;
            for (size_t i : c.order) said.push_back(chapters[i]);
            cabs.WillAskFor(said);
        } else {
            cabs.WillAskFor(chapters);
        }
        if (c.onDisk) cabs.KeepOnDiskIn(scratch);
        for (size_t i : c.order) {
            const auto& [name, data] = members[i];
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == data) << name;
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.folderStarts, 1);
        EXPECT_EQ(st.readAhead, c.readAhead);
        EXPECT_EQ(st.fromReadAhead, c.fromReadAhead);
        EXPECT_EQ(st.spilled + st.spilledToDisk, c.kept);
        EXPECT_EQ(st.fromSpill, c.kept);
        EXPECT_EQ(c.onDisk ? st.spilled : st.spilledToDisk, 0);
        EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// Damaged data met while unpacking ahead is met again by the member's own
// request: every request has the outcome it has when nothing is unpacked
// ahead (the same members fail, the others come out whole).
TEST_F(CabExtract, DamageMetWhileUnpackingAheadFailsTheSameRequests) {
    std::vector<std::vector<cabfix::Member>> folders(2);
    std::vector<std::string> chapters;
    for (unsigned c = 0; c < 12; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        folders[c < 6 ? 0 : 1].push_back({chapters.back(), Data(40000, 900 + c)});
    }
    cabfix::WriteFolders(src + "/Kap.cab", folders);
    cabfix::DamageData(src + "/Kap.cab");
    std::vector<std::string> orderAsked = chapters;
    orderAsked.push_back(chapters[1]);   // before the damage, asked for again
    orderAsked.push_back(chapters[4]);
    auto run = [&](bool announced) {
        CabCache cabs;
        if (announced) cabs.WillAskFor(orderAsked);
        const Outcomes o = AskFor(orderAsked, cabs);
        EXPECT_EQ(cabs.GetStats().readAhead > 0, announced);
        return o;
    };
    const Outcomes plain = run(false);
    const Outcomes ahead = run(true);
    EXPECT_EQ(ahead.results, plain.results);
    EXPECT_TRUE(ahead.contents == plain.contents);
    // The damage fails some requests and spares others.
    EXPECT_NE(std::count(plain.results.begin(), plain.results.end(), 0), 0);
    EXPECT_NE(std::count(plain.results.begin(), plain.results.end(), 1), 0);
}

// Closed, or ended, while a member is being unpacked ahead: the unpacking
// stops before the member is whole, nothing is left behind, and the archive
// is read anew after Close.
TEST_F(CabExtract, ClosingWhileUnpackingAheadStopsIt) {
    // The second member is large: unpacked ahead while the first is written,
    // it is far from whole when the cache is closed.
    Chapters made = MakeChapters(3, size_t(1) << 20, 950);
    made.contents[1] = Data(size_t(4) << 20, 951);
    made.contents[2] = Data(size_t(4) << 20, 952);
    WriteFoldersOf(src + "/Kap.cab", {{0, 1, 2}}, made.names, made.contents);
    const std::vector<std::string>& chapters = made.names;
    {
        CabCache cabs;
        cabs.WillAskFor(chapters);
        ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[0], dst + "/a", 1, src, &cabs), 0);
        cabs.Close();
        EXPECT_EQ(cabs.GetStats().readAhead, 0);   // the second member was never whole
        EXPECT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[1], dst + "/b", 1, src, &cabs), 0);
        EXPECT_TRUE(ReadBytes(dst + "/b") == made.contents[1]);
        EXPECT_EQ(cabs.GetStats().opens, 2);
        // and ended while the third is unpacked ahead
    }
    EXPECT_TRUE(ReadBytes(dst + "/a") == made.contents[0]);
    EXPECT_EQ(Listing(dst), (std::vector<std::string>{".keep", "a", "b"}));
}

}  // namespace cab_test
