// Folders unpacked whole on threads of their own. A folder whose members the
// run asks for far out of the folder's order (a cabinet in reverse, chapters
// scattered among the folders) cannot be unpacked beside the run's work a
// request at a time: its first request may lie at its end. Such a folder is
// unpacked whole, from its start, by a thread of its own with a decompressor
// of its own, side by side with the other folders (as many at a time as
// threads are given; the others wait), and every member still to come goes
// to the places on the disk; a request waits only until its member is there.
//
//     FolderRuns runs(places, threads, setUp);
//     runs.Queue(set, folder);                 // set up (setUp) once a thread is free
//     for (FolderRuns::Ready& r : runs.Await(set, member)) ...   // members on the disk, handed over
//
// A run's thread touches its decompressor (and the archive that opened before
// it started), the members of the archive (which do not change), and the
// places on the disk (which guard themselves); what it hands over goes under
// the runs' lock. A run that meets an error, or finds no place for a member,
// ends: what it did not get to is the run's to unpack as it asks for it.
// Stop ends every run at once. The threads start with every asynchronous
// signal blocked.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "installer/cab_archive.h"
#include "installer/cab_cursor.h"
#include "installer/cab_places.h"

namespace lodrin4::cab {

class FolderRuns {
public:
    // A folder set up for its thread: the cursor begun in it, and its
    // members to keep, in the folder's order.
    using Run = CursorJob;
    // Sets up a folder waiting, once a thread is free for it, on the run's
    // thread (it opens the archive); nothing when the folder no longer needs
    // a thread of its own.
    using SetUp = std::function<std::optional<Run>(CabSet& set, int folder)>;
    // Unpacks member k with the run's cursor into `kept` on the places (in
    // the run's lane of them), until done, failed or stopped: whether it is
    // whole. On the folder's thread.
    using Unpacker =
        std::function<bool(Run& run, size_t k, Kept& kept, Places& places, int lane, const std::atomic<bool>& stop)>;

    FolderRuns(Places& places, size_t threads, SetUp setUp, Unpacker unpack = UnpackWithCursor);
    ~FolderRuns();
    FolderRuns(const FolderRuns&) = delete;
    FolderRuns& operator=(const FolderRuns&) = delete;

    // The folder waits for a thread; started at once when one is free.
    void Queue(CabSet& set, int folder);
    // Whether a run is to unpack member k of the set (it has not yet handed
    // it over, nor ended).
    bool Plans(const CabSet& set, size_t k) const;

    // A member a run put whole on the disk, now the caller's.
    struct Ready {
        CabSet* set;
        size_t member;
        Kept kept;
    };
    // Takes over what the runs have put on the disk, lets go of the runs that
    // ended, and starts the folders waiting while threads are free.
    std::vector<Ready> Collect();
    // Waits until the run that is to unpack member k has put it on the disk,
    // or has ended without it; then collects. With `orAnother`, also once
    // any run has handed over another member (at once where one has and was
    // not collected yet), so that the caller may use its wait.
    std::vector<Ready> Await(const CabSet& set, size_t k, bool orAnother = false);
    // Ends every run at once (what they had under way is dropped) and drops
    // the folders waiting.
    void Stop();

    // Members put whole on the disk by the runs.
    int64_t Unpacked() const { return unpacked_.load(); }

    // libmspack's unpacking with the run's cursor, onto the places.
    static bool UnpackWithCursor(Run& run, size_t k, Kept& kept, Places& places, int lane,
                                 const std::atomic<bool>& stop);

private:
    struct Under {
        Run run;
        int lane = 1;   // of the places: its own among the runs under way, past the run's thread's 0
        std::thread thread;
        std::map<size_t, Kept> ready;   // under mu_: whole on the disk, not yet taken over
        bool ended = false;             // under mu_
    };
    void Start();                  // the folders waiting, while threads are free
    void Body(Under& under);       // a run's thread

    Places& places_;
    const size_t threads_;
    const SetUp setUp_;
    const Unpacker unpack_;
    // The run's thread alone.
    std::vector<std::unique_ptr<Under>> runs_;           // under way, or ended and not yet let go
    std::deque<std::pair<CabSet*, int>> queued_;         // folders waiting for a thread
    std::map<std::pair<const CabSet*, size_t>, Under*> planned_;
    // Shared with the runs' threads.
    std::mutex mu_;
    std::condition_variable cv_;
    std::pair<const Under*, size_t> awaited_{nullptr, 0};   // under mu_: the member Await waits on
    bool awaitsAnother_ = false;                            // under mu_: ... or any hand-over
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> unpacked_{0};
};

}  // namespace lodrin4::cab
