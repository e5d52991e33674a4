// The cabinet cache's insides, shared by its files and by nothing else:
// libmspack's system table and the sinks it writes to (cab_archive.cpp),
// the archives opened and their members (CabSet), the decompressors with
// their cursors (Cursor, cab_cursor.cpp), the places that keep members passed
// over (cab_kept.cpp), the unpacking ahead on the cache's thread
// (cab_read_ahead.cpp), the folders unpacked on threads of their own
// (cab_folder_threads.cpp), and the extraction itself (ExtractFileFromCab.cpp).
//
// libmspack keeps one unpacking cursor per decompressor: asked for a member that
// lies after the last one it wrote, in the same folder, it goes on from there;
// asked for any other, it unpacks that member's folder again from its start.
// An error while unpacking stays with that cursor: every later member of the
// folder fails until the folder is begun afresh.
//
// Threads: the cache's own thread and the folders' threads touch only their
// decompressor, the archive it has open, their buffers and (the folders'
// threads) the places on the disk under diskMu; never the file layer, which
// the caller's thread alone uses. What they hand over is under mu.
#pragma once
#include <mspack.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "installer/ExtractFileFromCab.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/unicode.h"

namespace lodrin4 {
namespace cab {

// The name libmspack is given for the member's output; our open() hands out the
// sink that the extraction set up instead of opening a file of that name.
inline constexpr char kSinkName[] = "\x01sink";

class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(const char* p, size_t n) = 0;
};

// libmspack's system table, with the sink of the extraction under way. While
// one of the cache's threads unpacks (`background`), nothing is opened for
// reading (the file layer is not that thread's to use: libmspack only opens
// the archive when it begins a folder, which the caller's thread does before
// it hands a cursor over), and a read or write ends with an error once `stop`
// is set.
struct System {
    mspack_system table{};
    Sink* sink = nullptr;
    bool background = false;
    const std::atomic<bool>* stop = nullptr;
    bool Stopped() const { return background && stop && stop->load(std::memory_order_relaxed); }
};

// One decompressor over an archive (or set), with its own cursor. Each parses
// the archive alike, so member i and folder f are the same for all of them;
// libmspack's pointers differ from one to the next.
struct Cursor {
    System sys;
    mscab_decompressor* d = nullptr;
    mscabd_cabinet* cab = nullptr;        // the first part; closing it closes the parts appended
    std::vector<mscabd_file*> files;      // by member
    std::vector<mscabd_folder*> folders;  // by folder
    // Where libmspack's cursor stands (we follow it): the folder, -1 for none;
    // known is false after an error in the archive's data, where it stands
    // within the folder is then not known.
    int folder = -1;
    bool known = false;
    uint32_t offset = 0;
    uint64_t lastUse = 0;

    Cursor();
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
};

// One archive, or a cabinet set.
struct CabSet {
    struct Member {
        std::string name;  // UTF-8
        std::u32string folded;
        int folder = -1;   // the index of its folder in the archive's list
        uint32_t offset = 0;
        uint32_t length = 0;
        bool served = false;
    };

    std::deque<std::string> paths;   // libmspack keeps the names it opened, not copies
    std::vector<std::string> parts;  // the native paths of the parts, in order
    std::vector<Member> members;
    size_t folderCount = 0;
    // Folded name -> the first member of that name in the archive's order, the
    // only one a request can ever take.
    std::unordered_map<std::u32string, size_t> byName;
    std::vector<std::unique_ptr<Cursor>> cursors;   // the first one parsed the archive
    uint64_t clock = 0;                             // for the cursor used longest ago
    std::set<int> begun;                            // folders unpacked from their start before
    // A member passed over and kept: its bytes in pieces, in order, each on one
    // of the cache's places on the disk or (disk -1) in `bytes`.
    struct Piece {
        int disk = -1;
        int64_t offset = 0;
        int64_t length = 0;
    };
    struct Kept {
        std::vector<Piece> pieces;
        std::string bytes;
    };
    std::map<size_t, Kept> spill;   // members passed over, by index
    bool planned = false;           // its folders were looked at for threads of their own

    const char* Keep(const std::string& path) { return paths.emplace_back(path).c_str(); }
};

// Decompressors of one archive at a time: each holds its folder's window.
constexpr size_t kMaxCursors = 8;
// The most bytes unpacked ahead into memory at one time; and how many bytes
// of members on the way are unpacked ahead at one time, so that the next
// call, which waits for the thread, does not wait long.
constexpr uint64_t kMaxAhead = uint64_t(16) << 20;
constexpr uint64_t kAheadStep = uint64_t(256) << 10;
// How far into the requests said the next one that needs unpacking is looked for.
constexpr size_t kLookAhead = 64;

// The member of that name, regardless of case: of several, the first in the
// archive's order. -1 when there is none.
inline long FindFolded(const CabSet& set, const std::u32string& folded) {
    auto it = set.byName.find(folded);
    return it == set.byName.end() ? -1 : static_cast<long>(it->second);
}

// Whether member k may be asked for at all: a later member of a name that an
// earlier one carries never is.
inline bool Reachable(const CabSet& set, size_t k) {
    auto it = set.byName.find(set.members[k].folded);
    return it != set.byName.end() && it->second == k;
}

}  // namespace cab

struct CabCache::Impl {
    size_t budget;
    size_t spillBytes = 0;
    Stats stats;
    // The places on the disk for what is kept, tried in this order: the folder
    // given (the run's scratch folder), then the folder of the destination
    // being written when that one refuses. Each is a file without a name, made
    // when first needed; a place that refuses bytes is not used again.
    struct Disk {
        std::string folder;
        std::unique_ptr<plat::UnnamedFile> file;
        int64_t end = 0;
        bool refused = false;
    };
    std::string diskFolder;
    std::deque<Disk> disks;   // under diskMu: the folders' threads write to them too
    std::mutex diskMu;
    std::map<std::string, std::unique_ptr<cab::CabSet>> sets;  // by the first part's native path
    // The path of each archive asked for, as the caller gives it, to the key
    // of its set: an archive opened once is neither looked at nor resolved
    // again for each of the members taken from it.
    std::unordered_map<std::string, std::string> named;
    // Requests still to come, by folded name, once the run has said them; and
    // the requests in the order said, with the one expected next.
    bool announced = false;
    std::unordered_map<std::u32string, int64_t> toCome;
    std::vector<std::u32string> order;
    size_t next = 0;
    // What made the last extraction fail when the fault was this machine's.
    std::optional<plat::RtError> fault;

    // The members the cache's thread unpacks ahead, in the folder's order:
    // those still to come that lie on the way, and last the next request.
    // The thread owns `job` from the moment it is handed over until `done`.
    struct Job {
        cab::CabSet* set = nullptr;
        cab::Cursor* cursor = nullptr;
        std::vector<size_t> members;
        std::vector<std::string> bytes;   // of each member, as far as it got
        size_t whole = 0;                 // members unpacked whole, from the first
        bool done = false;
    };
    std::optional<Job> job;   // handed over or finished, not yet settled
    // A member unpacked ahead, waiting for the next request.
    struct Unpacked {
        cab::CabSet* set;
        size_t member;
        std::string bytes;
    };
    std::vector<Unpacked> ahead;
    bool lookedAhead = false;   // this request has handed on the next one
    std::thread worker;
    std::mutex mu;
    std::condition_variable cv;
    bool quit = false;
    std::atomic<bool> stop{false};

    // A folder whose members the run asks for out of the folder's order is
    // unpacked once, from its start, by a thread of its own, which puts every
    // member still to come on the disk while the run takes them as they are
    // ready; the folders go on side by side. The thread has a decompressor of
    // its own, set up in the folder here (that opens the archive), and touches
    // nothing else but the places on the disk (under diskMu); what it hands
    // over (`ready`, `ended`) is under mu.
    struct FolderRun {
        cab::CabSet* set = nullptr;
        std::unique_ptr<cab::Cursor> cursor;
        std::vector<std::pair<size_t, uint32_t>> members;   // member and length, in the folder's order
        std::map<size_t, cab::CabSet::Kept> ready;          // unpacked whole, not yet taken over
        bool ended = false;
        std::thread thread;
    };
    std::vector<std::unique_ptr<FolderRun>> runs;        // under way, or ended and not yet joined
    std::deque<std::pair<cab::CabSet*, int>> queued;     // folders waiting for a thread
    std::map<std::pair<const cab::CabSet*, size_t>, FolderRun*> planned;   // members a folder's thread will unpack
    size_t maxRuns = 1;

    ~Impl() { StopWorker(); }

    // Whether member k of the set is worth keeping when it is passed over.
    bool Wanted(const cab::CabSet& set, size_t k) const {
        if (!cab::Reachable(set, k)) return false;
        if (!announced) return !set.members[k].served;
        auto it = toCome.find(set.members[k].folded);
        return it != toCome.end() && it->second > 0;
    }
    // One request for the name has been served; true while more are to come.
    bool Served(const std::string& name) {
        if (!announced) return false;
        auto it = toCome.find(plat::FoldCase(name));
        if (it == toCome.end() || it->second <= 0) return false;
        return --it->second > 0;
    }
    void Hold(size_t bytes) {
        spillBytes += bytes;
        stats.heldPeak = std::max(stats.heldPeak, static_cast<int64_t>(spillBytes));
    }
    // The first place on the disk that still takes bytes, its file made when
    // first needed; -1 when there is none (members not announced, no folder
    // given, or every place refused).
    int UsableDisk(const std::string& destFolder) {
        if (!announced || diskFolder.empty()) return -1;
        std::lock_guard<std::mutex> lock(diskMu);
        for (size_t d = 0; d < 2; ++d)
            if (DiskReady(d, destFolder)) return static_cast<int>(d);
        return -1;
    }
    // Place d (0: the folder given, 1: the destination's folder), its file
    // made when first needed; false when it cannot take bytes. Under diskMu.
    bool DiskReady(size_t d, const std::string& destFolder) {
        if (d == disks.size()) {
            if (d > 1 || (d == 1 && destFolder.empty())) return false;
            disks.push_back({d == 0 ? diskFolder : destFolder, nullptr, 0, false});
        }
        Disk& disk = disks[d];
        if (disk.refused) return false;
        if (!disk.file) {
            try {
                disk.file = plat::Files().CreateUnnamed(disk.folder);
            } catch (...) {
                disk.refused = true;
                return false;
            }
        }
        return true;
    }

    // The thread that unpacks ahead: waits for a job, does it, says so.
    void Work();
    static size_t RunAhead(Job& j);

    // Hands the job to the thread, started when first needed. False when no
    // thread can be had.
    bool Hand(Job j);
    // Waits for the job handed over, and follows the cursor it moved. Every
    // call into the cache begins here: from then on the thread touches nothing.
    void Settle();
    // Ends the cache's threads, the one unpacking ahead and the folders'
    // (ExtractFileFromCab.cpp); what they have under way ends early and
    // counts as failed.
    void StopWorker();
};

namespace cab {

// cab_archive.cpp: the archive opened through libmspack.
// An archive of the delivery is a regular file under its own name.
bool DeliveredFile(const std::string& path);
// The archive at native path `first` with the following parts it names, found
// in `folder` regardless of case; null when the archive cannot be opened.
std::unique_ptr<CabSet> OpenSet(const std::string& first, const std::string& folder, const std::atomic<bool>& stop);
// Another decompressor over the set, parsed as the first one was; null when
// the archive no longer parses alike.
std::unique_ptr<Cursor> AnotherCursor(CabSet& set, const std::atomic<bool>& stop);

// cab_cursor.cpp: the decompressors' cursors.
bool GoesOnTo(const Cursor& c, const CabSet::Member& m);
bool Unpack(CabSet& set, Cursor& c, size_t i, Sink& sink, CabCache::Stats& stats);
bool BeginAfresh(CabSet& set, Cursor& c, int folder, CabCache::Stats& stats);

// cab_kept.cpp: the members passed over and kept.
bool WriteToDiskLocked(CabCache::Impl& cache, int d, CabSet::Kept& kept, std::string_view bytes);
std::vector<size_t> Ahead(const CabSet& set, const CabCache::Impl& cache, int folder, uint64_t from, uint64_t to);
void KeepMembers(CabSet& set, Cursor& c, const std::vector<size_t>& way, CabCache::Impl& cache,
                 const std::string& destFolder);
void KeepOnTheWay(CabSet& set, Cursor& c, size_t i, CabCache::Impl& cache, const std::string& destFolder);
void WriteKept(CabCache::Impl& cache, const CabSet::Kept& kept, plat::FileWriter& out);
void KeepWhatWasAhead(CabCache::Impl& cache, CabCache::Impl::Unpacked& u, const std::string& destFolder);

// cab_read_ahead.cpp: the next request unpacked on the cache's thread.
void UnpackAhead(CabCache::Impl& cache, CabSet& set, const std::string& name);

// cab_folder_threads.cpp: folders unpacked whole on threads of their own.
void PlanFolders(CabCache::Impl& cache, CabSet& set, const std::string& destFolder);
void Harvest(CabCache::Impl& cache);
void WaitForRun(CabCache::Impl& cache, const CabSet& set, size_t i);

}  // namespace cab
}  // namespace lodrin4
