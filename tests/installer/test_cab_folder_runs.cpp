// Folders asked for out of their order, unpacked whole on threads of their
// own: the folder runs on their own (with an unpacker of the test's), and
// through the cache.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cab_extract_env.h"
#include "installer/cab_cache.h"
#include "installer/cab_folder_runs.h"

namespace cab_test {

namespace {

using lodrin4::cab::CabSet;
using lodrin4::cab::Cursor;
using lodrin4::cab::FolderRuns;
using lodrin4::cab::Kept;
using lodrin4::cab::Places;

// A door the test opens for the threads that wait at it.
class Door {
public:
    void Open() {
        std::lock_guard<std::mutex> lock(mu_);
        open_ = true;
        cv_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return open_; });
    }
    // Waits at most a while, so that a class that never opens it fails
    // rather than hangs: whether it was opened.
    bool WaitAWhile() {
        std::unique_lock<std::mutex> lock(mu_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Waits, on a thread of the cache's, until it is told to stop; at most a
// while, so that a runs' class that never says so fails rather than hangs.
bool UntilStopped(const std::atomic<bool>& stop) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stop.load()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

class CabFolderRuns : public ::testing::Test {
protected:
    testutil::TempFolder tmp{"cabruns"};
    CabSet set;   // stands for an archive: the runs only tell its members apart
    Places places;
    std::vector<int> setUp;   // the folders set up, in turn

    void SetUp() override {
        testutil::WriteBytes(tmp / "scratch/.keep", "");
        places.UseScratchFolder(tmp / "scratch");
        ASSERT_TRUE(places.Open());
    }
    // Folder f holds members 10f, 10f+1, 10f+2.
    FolderRuns::SetUp Folders() {
        return [this](CabSet& s, int folder) {
            setUp.push_back(folder);
            const size_t first = static_cast<size_t>(folder) * 10;
            return std::optional<FolderRuns::Run>(FolderRuns::Run{&s, std::make_unique<Cursor>(), {first, first + 1, first + 2}});
        };
    }
    static std::string Content(size_t k) { return "member " + std::to_string(k); }
};

}  // namespace

// One thread: the second folder waits until the first one's run has ended;
// each member is handed over once it is whole on the disk, and a request
// waits only for its own member. The runs' threads hold every asynchronous
// signal.
TEST_F(CabFolderRuns, FoldersWaitForAThreadAndEachMemberIsHandedOverWhenWhole) {
    Door door;
    std::atomic<bool> signalsHeld{true};
    FolderRuns runs(places, 1, Folders(), [&](FolderRuns::Run&, size_t k, Kept& kept, Places& p, int lane, const std::atomic<bool>&) {
        sigset_t mask;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        if (!sigismember(&mask, SIGTERM) || !sigismember(&mask, SIGINT)) signalsHeld = false;
        if (k == 2) door.Wait();
        return p.Append(kept, Content(k), lane) == Content(k).size();
    });
    runs.Queue(set, 0);
    runs.Queue(set, 1);
    EXPECT_EQ(setUp, std::vector<int>{0});
    EXPECT_TRUE(runs.Plans(set, 2));
    EXPECT_FALSE(runs.Plans(set, 10));   // waiting, not set up yet

    std::vector<FolderRuns::Ready> got = runs.Await(set, 1);   // member 2 is still behind the door
    std::vector<size_t> members;
    for (const auto& r : got) members.push_back(r.member);
    EXPECT_EQ(members, (std::vector<size_t>{0, 1}));
    EXPECT_TRUE(KeptBytes(places, got[1].kept) == Content(1));
    EXPECT_FALSE(runs.Plans(set, 1));
    EXPECT_TRUE(runs.Plans(set, 2));
    EXPECT_EQ(setUp, std::vector<int>{0});

    door.Open();
    got = runs.Await(set, 2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(KeptBytes(places, got[0].kept) == Content(2));
    // Its run ends; the next folder gets the thread.
    while (setUp.size() < 2) got = runs.Collect();
    EXPECT_EQ(setUp, (std::vector<int>{0, 1}));
    got = runs.Await(set, 12);
    while (runs.Plans(set, 10) || runs.Plans(set, 11) || runs.Plans(set, 12)) {
        for (auto& r : runs.Collect()) got.push_back(std::move(r));
    }
    EXPECT_EQ(runs.Unpacked(), 6);
    EXPECT_TRUE(signalsHeld);
}

// A wait that the caller would use ends at each member handed over, while
// the member waited for is not there yet; without that wish it ends only
// with that member.
TEST_F(CabFolderRuns, AWaitTheCallerWouldUseEndsAtEveryHandOver) {
    Door door;
    std::atomic<bool> opened{false};
    FolderRuns runs(places, 1, Folders(), [&](FolderRuns::Run&, size_t k, Kept& kept, Places& p, int lane, const std::atomic<bool>&) {
        if (k == 2) opened = door.WaitAWhile();
        return p.Append(kept, Content(k), lane) == Content(k).size();
    });
    runs.Queue(set, 0);
    std::vector<size_t> members;
    while (members.size() < 2) {
        for (const auto& r : runs.Await(set, 2, true)) members.push_back(r.member);
        ASSERT_TRUE(runs.Plans(set, 2));   // the member waited for is still behind the door
    }
    EXPECT_EQ(members, (std::vector<size_t>{0, 1}));
    door.Open();
    const std::vector<FolderRuns::Ready> got = runs.Await(set, 2, true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].member, 2u);
    EXPECT_TRUE(opened);
}

// A run that meets an error ends there: its member's bytes go back, and the
// members it did not reach are nobody's to wait for.
TEST_F(CabFolderRuns, ARunThatFailsEndsAndLeavesTheRestToTheRun) {
    FolderRuns runs(places, 2, Folders(), [&](FolderRuns::Run&, size_t k, Kept& kept, Places& p, int lane, const std::atomic<bool>&) {
        p.Append(kept, Content(k), lane);
        return k != 1;
    });
    runs.Queue(set, 0);
    const std::vector<FolderRuns::Ready> got = runs.Await(set, 2);
    EXPECT_FALSE(runs.Plans(set, 1));
    EXPECT_FALSE(runs.Plans(set, 2));
    size_t handed = got.size();
    while (runs.Plans(set, 0)) handed += runs.Collect().size();
    EXPECT_EQ(handed, 1u);
    EXPECT_EQ(places.GetCounts().held, static_cast<int64_t>(Content(0).size()));
}

// Runs under way at one time write in lanes of their own, never the run's
// thread's (0); a run started after one ended takes the lane it left.
TEST_F(CabFolderRuns, RunsUnderWayWriteInLanesOfTheirOwn) {
    Door door;
    std::mutex mu;
    std::map<size_t, int> laneOf;
    FolderRuns runs(places, 2, Folders(), [&](FolderRuns::Run&, size_t k, Kept& kept, Places& p, int lane, const std::atomic<bool>&) {
        {
            std::lock_guard<std::mutex> lock(mu);
            laneOf[k] = lane;
        }
        if (k == 0) door.Wait();
        return p.Append(kept, Content(k), lane) == Content(k).size();
    });
    runs.Queue(set, 0);
    runs.Queue(set, 1);
    runs.Queue(set, 2);
    std::vector<FolderRuns::Ready> got = runs.Await(set, 12);   // folder 1 runs beside folder 0, held at its door
    while (setUp.size() < 3) got = runs.Collect();                // folder 2 takes folder 1's thread
    got = runs.Await(set, 22);
    door.Open();
    while (runs.Plans(set, 2)) got = runs.Collect();
    std::lock_guard<std::mutex> lock(mu);
    EXPECT_EQ(laneOf[0], 1);
    EXPECT_EQ(laneOf[10], 2);
    EXPECT_EQ(laneOf[20], 2);
}

// Stop ends runs that would not end by themselves, at once, and drops the
// folders waiting, which are never set up.
TEST_F(CabFolderRuns, StopEndsTheRunsAtOnceAndDropsTheFoldersWaiting) {
    Door inside;
    std::atomic<bool> stopped{false};
    {
        FolderRuns runs(places, 1, Folders(), [&](FolderRuns::Run&, size_t, Kept&, Places&, int, const std::atomic<bool>& stop) {
            inside.Open();
            stopped = UntilStopped(stop);
            return false;
        });
        runs.Queue(set, 0);
        runs.Queue(set, 1);
        inside.Wait();
        runs.Stop();
        EXPECT_TRUE(stopped);
        EXPECT_FALSE(runs.Plans(set, 0));
        EXPECT_TRUE(runs.Collect().empty());
        EXPECT_EQ(setUp, std::vector<int>{0});
        EXPECT_EQ(runs.Unpacked(), 0);
    }
}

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
            // Each asked for once: where the system names files made without
            // a name, every one kept became its destination file.
            if (plat::Files().OpenUnnamedFolder(dst)) {
                EXPECT_EQ(st.published, st.fromSpill);
            }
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
// threads stop before they have unpacked their folders, nothing is left
// behind, and the archive is read anew.
TEST_F(CabExtract, ClosingStopsTheFoldersThreads) {
    // The last member of each folder is large: its thread is far from done
    // with it when the cache is closed.
    Chapters made = MakeChapters(6, size_t(1) << 20, 1300);
    made.contents[0] = Data(size_t(4) << 20, 1310);
    made.contents[3] = Data(size_t(4) << 20, 1313);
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
        EXPECT_LT(cabs.GetStats().inParallel, 6);   // the threads did not unpack their folders to the end
        EXPECT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[4], dst + "/b", 1, src, &cabs), 0);
        EXPECT_TRUE(ReadBytes(dst + "/b") == content[4]);
        EXPECT_EQ(cabs.GetStats().opens, 2);
        // and ended while the threads unpack the rest
    }
    EXPECT_TRUE(ReadBytes(dst + "/a") == content[1]);
    EXPECT_EQ(Listing(dst), (std::vector<std::string>{".keep", "a", "b"}));
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
}

// While a request waits for a folder's thread, the caller looks at each
// member the thread has kept in a file of its own meanwhile, once, with its
// bytes, before that member is asked for; a look that throws changes no
// request. Here the first request's member (at the folder's end) is held
// back until the caller has looked at all the others.
TEST_F(CabExtract, WhileARequestWaitsTheCallerLooksAtTheMembersKeptMeanwhile) {
    if (!plat::Files().OpenUnnamedFolder(dst)) GTEST_SKIP() << "no files without a name here";
    const Chapters made = MakeChapters(12, 30000, 1700);
    const std::vector<std::string>& chapters = made.names;
    WriteFoldersOf(src + "/Kap.cab", {{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}}, chapters, made.contents);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    Door allLookedAt;
    std::atomic<bool> heldBack{false};
    auto cache = std::make_unique<lodrin4::cab::Cache>(
        CabCache::kDefaultSpillBudget, 4,
        [&](FolderRuns::Run& run, size_t k, Kept& kept, Places& p, int lane, const std::atomic<bool>& stop) {
            if (run.set->members[k].name == chapters[0]) heldBack = allLookedAt.WaitAWhile();
            return FolderRuns::UnpackWithCursor(run, k, kept, p, lane, stop);
        });
    CabCache cabs(std::move(cache));
    cabs.KeepOnDiskIn(scratch);
    std::map<std::string, std::string> looked;   // name -> bytes
    int twice = 0;
    cabs.WhileWaiting([&](const std::string& name, plat::UnnamedFile& file, int64_t length) {
        std::string bytes(static_cast<size_t>(length), '\0');
        bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
        if (!looked.emplace(name, bytes).second) ++twice;
        if (looked.size() == chapters.size() - 1) allLookedAt.Open();
        throw std::runtime_error("a look that fails");
    });
    cabs.WillAskFor(chapters);
    const Outcomes o = AskFor(chapters, cabs);
    EXPECT_TRUE(heldBack);
    EXPECT_EQ(twice, 0);
    ASSERT_EQ(looked.size(), chapters.size() - 1);
    for (size_t c = 1; c < chapters.size(); ++c) {
        ASSERT_TRUE(looked.count(chapters[c])) << chapters[c];
        EXPECT_TRUE(looked[chapters[c]] == made.contents[c]) << chapters[c];
    }
    EXPECT_EQ(o.results, std::vector<int32_t>(chapters.size(), 1));
    EXPECT_TRUE(o.contents == made.contents);
    EXPECT_EQ(cabs.GetStats().published, static_cast<int64_t>(chapters.size()));
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
}

// Told a guess before it can say what it will ask for (its list not made
// yet), the cache begins the folders the guess takes out of their order at
// once, on their threads; told the requests, it serves them as it would
// without the guess.
TEST_F(CabExtract, AGuessBeginsTheFoldersItTakesOutOfTheirOrderAtOnce) {
    const Chapters made = MakeChapters(12, 30000, 1400);
    const std::vector<std::string>& chapters = made.names;
    WriteFoldersOf(src + "/Kap.cab", {{5, 4, 3, 2, 1, 0}, {6, 7, 8, 9, 10, 11}}, chapters, made.contents);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    CabCache cabs(CabCache::kDefaultSpillBudget, 4);
    cabs.KeepOnDiskIn(scratch);
    cabs.Foresee("Kap.cab", src, dst, chapters);
    // The folder in reverse is begun, the one in order is left to the run.
    EXPECT_EQ(cabs.GetStats().folderStarts, 1);
    cabs.WillAskFor(chapters);
    const Outcomes o = AskFor(chapters, cabs);
    EXPECT_EQ(o.results, std::vector<int32_t>(chapters.size(), 1));
    EXPECT_TRUE(o.contents == made.contents);
    const CabCache::Stats& st = cabs.GetStats();
    EXPECT_EQ(st.inParallel, 6);
    EXPECT_EQ(st.folderStarts, 2);
    EXPECT_EQ(st.restarts, 0);
    EXPECT_EQ(st.diskHeld, 0);
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
}

// A guess that was wrong (members guessed that the run does not ask for, one
// asked for that was not guessed, another order): every request has the
// outcome it has without the guess, and what was kept for the guess alone is
// given back once the folder's thread hands it over.
TEST_F(CabExtract, AWrongGuessChangesNoOutcomeAndKeepsNothingItWasWrongAbout) {
    const Chapters made = MakeChapters(12, 30000, 1500);
    const std::vector<std::string>& chapters = made.names;
    WriteFoldersOf(src + "/Kap.cab", {{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}}, chapters, made.contents);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    // Guessed: all but chapter 3. Asked for: 3, 4, 2 and last 0, which lies
    // at the folder's end: its thread has handed over all the others by then.
    std::vector<std::string> guess = chapters;
    guess.erase(guess.begin() + 3);
    const std::vector<std::string> asked = {chapters[3], chapters[4], chapters[2], chapters[0]};
    auto run = [&](bool guessed) {
        CabCache cabs(CabCache::kDefaultSpillBudget, 4);
        cabs.KeepOnDiskIn(scratch);
        if (guessed) cabs.Foresee("Kap.cab", src, dst, guess);
        cabs.WillAskFor(asked);
        const Outcomes o = AskFor(asked, cabs);
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.diskHeld, 0);
        EXPECT_EQ(st.inParallel > 0, guessed);
        return o;
    };
    const Outcomes without = run(false);
    const Outcomes with = run(true);
    EXPECT_EQ(with.results, std::vector<int32_t>(asked.size(), 1));
    EXPECT_EQ(with.results, without.results);
    EXPECT_TRUE(with.contents == without.contents);
    EXPECT_EQ(with.contents[3], made.contents[0]);
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
}

}  // namespace cab_test
