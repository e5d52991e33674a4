// CAB extraction over libmspack. libmspack reads and writes through a table of
// callbacks; ours go through the file layer, so the archive is found regardless
// of case and the member is written to a temporary name and renamed.
//
// libmspack keeps one unpacking cursor per decompressor: asked for a member that
// lies after the last one it wrote, in the same folder, it goes on from there;
// asked for any other, it unpacks that member's folder again from its start. So
// the cache gives each folder of an archive a decompressor of its own (a few at
// a time, the one used longest ago taken for another folder when none is left),
// and requests that move between folders, each going forward in its folder,
// never make a folder begin again. Where a cursor must leave its folder, or a
// member lies behind it, the cache plans by folder: the members still to be
// asked for that unpacking passes over are kept, and before a cursor leaves a
// folder for another, the rest of the folder is unpacked and what is still to
// come of it kept too. Every folder is then unpacked once, whatever order the
// members are asked for in and however the folders take turns (within the
// places the cache has to keep them).
//
// Once the run has said what it will ask for, the next of its requests that
// needs unpacking, when it lies ahead of a cursor in its folder, is unpacked
// into memory by a thread of the cache's own (with the members still to come
// on the way to it, a step at a time) while the caller gets on with the member
// it has: unpacking and the caller's work on each member overlap. That thread
// touches only that decompressor, the archive it has open, and its buffers;
// never the file layer.
//
// A folder whose members the run's requests take out of the folder's order
// (a cabinet in reverse, or one that scatters the chapters) cannot be
// unpacked beside the caller's work that way: its first request may lie at
// its end. Such folders are unpacked whole, each on a thread of its own with
// a decompressor of its own, side by side, and every member still to come
// goes to the places on the disk; a request waits only until its member is
// there. These threads too touch only their decompressor and the places on
// the disk (made beforehand, written under a lock of their own).
//
// An error while unpacking stays with libmspack's cursor: every later member of
// that folder fails until the folder is begun afresh. A place that refuses the
// bytes kept therefore never fails the unpacking (the next place takes them);
// a destination that refuses its member's bytes is this machine's fault, not
// the archive's, and the folder is begun afresh after it.
#include "installer/ExtractFileFromCab.h"

#include <mspack.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/unicode.h"

namespace lodrin4 {

namespace {

// The name libmspack is given for the member's output; our open() hands out the
// sink that the extraction set up instead of opening a file of that name.
constexpr const char kSinkName[] = "\x01sink";

class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(const char* p, size_t n) = 0;
};

// The destination's file. A write it refuses (a full disk, a file-size limit)
// is kept as the fault of this machine.
class FileSink final : public Sink {
public:
    explicit FileSink(plat::FileWriter& w) : w_(w) {}
    void Write(const char* p, size_t n) override {
        try {
            w_.Write(p, n);
        } catch (...) {
            fault_ = plat::ToRtError(std::current_exception());
            throw;
        }
    }
    const std::optional<plat::RtError>& Fault() const { return fault_; }

private:
    plat::FileWriter& w_;
    std::optional<plat::RtError> fault_;
};

// Takes the bytes and keeps none: for a member of no bytes at a folder's start.
class NoSink final : public Sink {
public:
    void Write(const char*, size_t) override {}
};

// libmspack's system table, with the sink of the extraction under way. While
// the cache's own thread unpacks ahead (`background`), nothing is opened for
// reading (the file layer is not that thread's to use: libmspack only opens
// the archive when it begins a folder, which an unpacking ahead never does),
// and a read or write ends with an error once `stop` is set.
struct System {
    mspack_system table{};
    Sink* sink = nullptr;
    bool background = false;
    const std::atomic<bool>* stop = nullptr;
    bool Stopped() const { return background && stop && stop->load(std::memory_order_relaxed); }
};

struct Handle {
    const System* sys = nullptr;
    std::unique_ptr<plat::FileReader> reader;  // the archive, or
    Sink* sink = nullptr;                      // the member's output
    int64_t pos = 0;
};

mspack_file* SysOpen(mspack_system* self, const char* filename, int mode) {
    auto* sys = reinterpret_cast<System*>(self);
    try {
        auto h = std::make_unique<Handle>();
        h->sys = sys;
        if (mode == MSPACK_SYS_OPEN_READ) {
            if (sys->background) return nullptr;
            h->reader = plat::Files().OpenRead(filename);
        } else if (mode == MSPACK_SYS_OPEN_WRITE && std::strcmp(filename, kSinkName) == 0 && sys->sink) {
            h->sink = sys->sink;
        } else {
            return nullptr;  // nothing else is ever written or updated
        }
        return reinterpret_cast<mspack_file*>(h.release());
    } catch (...) {
        return nullptr;
    }
}

// libmspack may call these with a handle it never got (a following part of a
// set that could not be opened): that is an error, never a crash.
void SysClose(mspack_file* file) { delete reinterpret_cast<Handle*>(file); }

int SysRead(mspack_file* file, void* buffer, int bytes) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (!h || !h->reader || bytes < 0 || h->sys->Stopped()) return -1;
    try {
        size_t n = h->reader->ReadAt(h->pos, static_cast<char*>(buffer), static_cast<size_t>(bytes));
        h->pos += static_cast<int64_t>(n);
        return static_cast<int>(n);
    } catch (...) {
        return -1;
    }
}

int SysWrite(mspack_file* file, void* buffer, int bytes) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (!h || !h->sink || bytes < 0) return -1;
    try {
        h->sink->Write(static_cast<const char*>(buffer), static_cast<size_t>(bytes));
        return bytes;
    } catch (...) {
        return -1;
    }
}

int SysSeek(mspack_file* file, off_t offset, int mode) {
    auto* h = reinterpret_cast<Handle*>(file);
    if (!h || !h->reader) return -1;
    int64_t base = mode == MSPACK_SYS_SEEK_START ? 0 : mode == MSPACK_SYS_SEEK_CUR ? h->pos : h->reader->Size();
    int64_t to = base + static_cast<int64_t>(offset);
    if (to < 0 || to > h->reader->Size()) return -1;
    h->pos = to;
    return 0;
}

off_t SysTell(mspack_file* file) {
    auto* h = reinterpret_cast<Handle*>(file);
    return h ? static_cast<off_t>(h->pos) : -1;
}

void SysMessage(mspack_file*, const char*, ...) {}  // libmspack's warnings are not ours to print

void* SysAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
void SysFree(void* p) { std::free(p); }
void SysCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

bool IsSep(char c) { return c == '\\' || c == '/'; }

std::string Latin1ToUtf8(std::string_view bytes) {
    std::u32string cps;
    cps.reserve(bytes.size());
    for (unsigned char b : bytes) cps.push_back(b);
    return plat::Utf32ToUtf8(cps);
}

// A name the archive gives for its next part: a file of the same folder, never a path.
bool IsPlainName(std::string_view n) {
    if (n.empty() || n == "." || n == "..") return false;
    return n.find_first_of("\\/:") == std::string_view::npos;
}

// An archive of the delivery is a regular file under its own name: a link
// (to an archive elsewhere, or to anything else) is not read.
bool DeliveredFile(const std::string& path) {
    try {
        const std::optional<plat::FileStatus> st = plat::Files().Status(path, false);
        return st && st->kind == plat::FileStatus::Kind::Regular;
    } catch (...) {
        return false;
    }
}

}  // namespace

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

    Cursor() {
        sys.table.open = SysOpen;
        sys.table.close = SysClose;
        sys.table.read = SysRead;
        sys.table.write = SysWrite;
        sys.table.seek = SysSeek;
        sys.table.tell = SysTell;
        sys.table.message = SysMessage;
        sys.table.alloc = SysAlloc;
        sys.table.free = SysFree;
        sys.table.copy = SysCopy;
        sys.table.null_ptr = nullptr;
    }
    ~Cursor() {
        if (d) {
            if (cab) d->close(d, cab);
            mspack_destroy_cab_decompressor(d);
        }
    }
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

namespace {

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
long FindFolded(const CabSet& set, const std::u32string& folded) {
    auto it = set.byName.find(folded);
    return it == set.byName.end() ? -1 : static_cast<long>(it->second);
}

// Whether member k may be asked for at all: a later member of a name that an
// earlier one carries never is.
bool Reachable(const CabSet& set, size_t k) {
    auto it = set.byName.find(set.members[k].folded);
    return it != set.byName.end() && it->second == k;
}

}  // namespace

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
    std::map<std::string, std::unique_ptr<CabSet>> sets;  // by the first part's native path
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
        CabSet* set = nullptr;
        Cursor* cursor = nullptr;
        std::vector<size_t> members;
        std::vector<std::string> bytes;   // of each member, as far as it got
        size_t whole = 0;                 // members unpacked whole, from the first
        bool done = false;
    };
    std::optional<Job> job;   // handed over or finished, not yet settled
    // A member unpacked ahead, waiting for the next request.
    struct Unpacked {
        CabSet* set;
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
        CabSet* set = nullptr;
        std::unique_ptr<Cursor> cursor;
        std::vector<std::pair<size_t, uint32_t>> members;   // member and length, in the folder's order
        std::map<size_t, CabSet::Kept> ready;               // unpacked whole, not yet taken over
        bool ended = false;
        std::thread thread;
    };
    std::vector<std::unique_ptr<FolderRun>> runs;      // under way, or ended and not yet joined
    std::deque<std::pair<CabSet*, int>> queued;        // folders waiting for a thread
    std::map<std::pair<const CabSet*, size_t>, FolderRun*> planned;   // members a folder's thread will unpack
    size_t maxRuns = 1;

    ~Impl() { StopWorker(); }

    // Whether member k of the set is worth keeping when it is passed over.
    bool Wanted(const CabSet& set, size_t k) const {
        if (!Reachable(set, k)) return false;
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
    void Work() {
        std::unique_lock<std::mutex> lock(mu);
        for (;;) {
            cv.wait(lock, [&] { return quit || (job && !job->done); });
            if (quit) return;
            Job& j = *job;
            lock.unlock();
            size_t whole = 0;
            try {
                whole = RunAhead(j);
            } catch (...) {
            }
            lock.lock();
            j.whole = whole;
            j.done = true;
            cv.notify_all();
        }
    }
    static size_t RunAhead(Job& j);

    // Hands the job to the thread, started when first needed. False when no
    // thread can be had.
    bool Hand(Job j) {
        try {
            if (!worker.joinable()) {
                quit = false;
                stop.store(false);
                worker = std::thread([this] { Work(); });
            }
        } catch (...) {
            return false;
        }
        std::lock_guard<std::mutex> lock(mu);
        job = std::move(j);
        cv.notify_all();
        return true;
    }
    // Waits for the job handed over, and follows the cursor it moved. Every
    // call into the cache begins here: from then on the thread touches nothing.
    void Settle() {
        if (!job) return;
        Job j;
        {
            std::unique_lock<std::mutex> lock(mu);
            cv.wait(lock, [&] { return job->done; });
            j = std::move(*job);
            job.reset();
        }
        Cursor& c = *j.cursor;
        c.lastUse = ++j.set->clock;
        if (j.whole == j.members.size()) {
            const CabSet::Member& last = j.set->members[j.members.back()];
            c.offset = last.offset + last.length;
        } else {
            c.known = false;   // as after a failed unpacking of that member here
        }
        for (size_t n = 0; n < j.whole; ++n) ahead.push_back({j.set, j.members[n], std::move(j.bytes[n])});
        stats.readAhead += static_cast<int64_t>(j.whole);
    }
    // Ends the thread; a job under way ends early and counts as failed.
    void StopWorker() {
        if (job || !runs.empty()) stop.store(true);
        Settle();
        for (auto& run : runs) run->thread.join();
        runs.clear();
        queued.clear();
        planned.clear();
        if (worker.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mu);
                quit = true;
                cv.notify_all();
            }
            worker.join();
        }
        stop.store(false);
    }
};

namespace {

// What the cache's thread unpacks ahead goes to memory; once the cache is
// closed it refuses the rest, so that the unpacking ends at once.
class MemorySink final : public Sink {
public:
    MemorySink(std::string& bytes, const std::atomic<bool>& stop) : bytes_(bytes), stop_(stop) {}
    void Write(const char* p, size_t n) override {
        if (stop_.load(std::memory_order_relaxed)) throw std::runtime_error("stopped");
        bytes_.append(p, n);
    }

private:
    std::string& bytes_;
    const std::atomic<bool>& stop_;
};

}  // namespace

size_t CabCache::Impl::RunAhead(Job& j) {
    Cursor& c = *j.cursor;
    c.sys.background = true;
    size_t whole = 0;
    for (; whole < j.members.size(); ++whole) {
        const size_t k = j.members[whole];
        std::string& bytes = j.bytes[whole];
        try {
            bytes.reserve(j.set->members[k].length);
        } catch (...) {
            break;
        }
        MemorySink sink(bytes, *c.sys.stop);
        c.sys.sink = &sink;
        const int err = c.d->extract(c.d, c.files[k], kSinkName);
        c.sys.sink = nullptr;
        if (err != MSPACK_ERR_OK || c.sys.stop->load() || bytes.size() != j.set->members[k].length) break;
    }
    c.sys.background = false;
    return whole;
}

namespace {

// Appends bytes of a kept member to place d on the disk; false when the place
// refuses them (full, or failing), which is then not used again.
// Under diskMu.
bool WriteToDiskLocked(CabCache::Impl& cache, int d, CabSet::Kept& kept, std::string_view bytes) {
    CabCache::Impl::Disk& disk = cache.disks[static_cast<size_t>(d)];
    if (disk.refused || !disk.file) return false;
    bool taken = false;
    try {
        taken = disk.file->WriteAt(disk.end, bytes);
    } catch (...) {
    }
    if (!taken) {
        disk.refused = true;
        return false;
    }
    const int64_t n = static_cast<int64_t>(bytes.size());
    const CabSet::Piece* last = kept.pieces.empty() ? nullptr : &kept.pieces.back();
    if (!last || last->disk != d || last->offset + last->length != disk.end) kept.pieces.push_back({d, disk.end, 0});
    kept.pieces.back().length += n;
    disk.end += n;
    return true;
}

bool WriteToDisk(CabCache::Impl& cache, int d, CabSet::Kept& kept, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(cache.diskMu);
    return WriteToDiskLocked(cache, d, kept, bytes);
}

// Where a member passed over goes: to the first place on the disk that takes
// its bytes and, when none is left, to memory for the rest of it, within the
// budget; past that the rest is let go and the member is not kept. The disk
// comes first: the system's cache holds the bytes at less cost than pages of
// this process faulted in for them, and this process's memory stays small.
// It never fails: a refusal here must not become an error of the unpacking
// under way.
class SpillSink final : public Sink {
public:
    SpillSink(CabCache::Impl& cache, CabSet::Kept& kept, const std::string& destFolder, int64_t length)
        : cache_(cache), kept_(kept), destFolder_(destFolder), left_(length) {}

    void Write(const char* p, size_t n) override {
        try {
            Place(std::string_view(p, n));
        } catch (...) {
            Drop();
        }
        left_ -= static_cast<int64_t>(n);
    }
    bool Dropped() const { return dropped_; }
    bool OnDisk() const {
        return std::any_of(kept_.pieces.begin(), kept_.pieces.end(), [](const CabSet::Piece& q) { return q.disk >= 0; });
    }

private:
    void Place(std::string_view bytes) {
        while (!dropped_ && !inMemory_) {
            const int d = cache_.UsableDisk(destFolder_);
            if (d < 0) {
                if (cache_.spillBytes + static_cast<uint64_t>(left_) > cache_.budget) return Drop();
                inMemory_ = true;
                kept_.pieces.push_back({-1, 0, 0});
                break;
            }
            if (!WriteToDisk(cache_, d, kept_, bytes)) continue;   // the next place takes the rest
            cache_.stats.diskBytes += static_cast<int64_t>(bytes.size());
            return;
        }
        if (dropped_) return;
        kept_.bytes.append(bytes.data(), bytes.size());
        kept_.pieces.back().length += static_cast<int64_t>(bytes.size());
    }
    void Drop() {
        dropped_ = true;
        kept_ = CabSet::Kept();
    }

    CabCache::Impl& cache_;
    CabSet::Kept& kept_;
    const std::string& destFolder_;
    int64_t left_;
    bool inMemory_ = false;
    bool dropped_ = false;
};

// Keeps member k, unpacked into sink's place, when the sink kept it whole.
void KeepFrom(CabCache::Impl& cache, CabSet& set, size_t k, const SpillSink& sink, CabSet::Kept& kept) {
    if (sink.Dropped()) return;
    if (sink.OnDisk()) {
        ++cache.stats.spilledToDisk;
    } else {
        ++cache.stats.spilled;
    }
    cache.Hold(kept.bytes.size());
    set.spill.emplace(k, std::move(kept));
}

// The folders of the cursor's archive (with the parts appended), by index.
void ListFolders(Cursor& c) {
    c.folders.clear();
    for (mscabd_folder* f = c.cab->folders; f; f = f->next) c.folders.push_back(f);
}

// A decompressor over the parts given, the first opened and the others
// appended in turn; the parts that could be had are in `parts`. Null when the
// first part cannot be opened.
std::unique_ptr<Cursor> OpenCursor(CabSet& set, const std::vector<std::string>& parts, const std::atomic<bool>& stop) {
    auto c = std::make_unique<Cursor>();
    c->sys.stop = &stop;
    c->d = mspack_create_cab_decompressor(&c->sys.table);
    if (!c->d) return nullptr;
    c->d->set_param(c->d, MSCABD_PARAM_DECOMPBUF, 65536);
    c->cab = c->d->open(c->d, set.Keep(parts.front()));
    if (!c->cab) return nullptr;
    mscabd_cabinet* last = c->cab;
    for (size_t p = 1; p < parts.size(); ++p) {
        mscabd_cabinet* next = c->d->open(c->d, set.Keep(parts[p]));
        if (!next) return nullptr;
        if (c->d->append(c->d, last, next) != MSPACK_ERR_OK) {
            c->d->close(c->d, next);
            return nullptr;
        }
        last = next;
    }
    ListFolders(*c);
    for (mscabd_file* f = c->cab->files; f; f = f->next) c->files.push_back(f);
    return c;
}

// The folder's index in the cursor's list; -1 for none.
int FolderIndex(const Cursor& c, const mscabd_folder* folder) {
    auto it = std::find(c.folders.begin(), c.folders.end(), folder);
    return it == c.folders.end() ? -1 : static_cast<int>(it - c.folders.begin());
}

// Another decompressor over the set, parsed as the first one was; null when
// the archive no longer parses alike.
std::unique_ptr<Cursor> AnotherCursor(CabSet& set, const std::atomic<bool>& stop) {
    std::unique_ptr<Cursor> c = OpenCursor(set, set.parts, stop);
    if (!c || c->files.size() != set.members.size() || c->folders.size() != set.folderCount) return nullptr;
    for (size_t k = 0; k < set.members.size(); ++k) {
        const mscabd_file* f = c->files[k];
        const CabSet::Member& m = set.members[k];
        if (f->offset != m.offset || f->length != m.length || FolderIndex(*c, f->folder) != m.folder) return nullptr;
    }
    return c;
}

// Opens the archive at native path `first` and appends the following parts it
// names, found in `folder` regardless of case. Null when the archive itself
// cannot be opened; a set whose later part is missing or does not fit stays
// usable for the members that lie before it.
std::unique_ptr<CabSet> OpenSet(const std::string& first, const std::string& folder, const std::atomic<bool>& stop) {
    static const bool selfTestOk = [] {
        int r = MSPACK_ERR_OK;
        MSPACK_SYS_SELFTEST(r);
        return r == MSPACK_ERR_OK;
    }();
    if (!selfTestOk) return nullptr;
    auto set = std::make_unique<CabSet>();
    std::unique_ptr<Cursor> c = OpenCursor(*set, {first}, stop);
    if (!c) return nullptr;
    set->parts.push_back(first);

    mscabd_cabinet* last = c->cab;
    while ((last->flags & MSCAB_HDR_NEXTCAB) && last->nextname && set->parts.size() < 256) {
        std::string raw = last->nextname;
        if (!IsPlainName(raw)) break;
        std::string path;
        for (const std::string& name : {raw, Latin1ToUtf8(raw)}) {
            std::string candidate = folder + name;
            if (DeliveredFile(candidate)) {
                path = plat::Files().Resolve(candidate);
                break;
            }
        }
        if (path.empty() || std::find(set->parts.begin(), set->parts.end(), path) != set->parts.end()) break;
        mscabd_cabinet* next = c->d->open(c->d, set->Keep(path));
        if (!next) break;
        if (c->d->append(c->d, last, next) != MSPACK_ERR_OK) {
            c->d->close(c->d, next);
            break;
        }
        set->parts.push_back(path);
        last = next;
    }

    ListFolders(*c);   // anew, with the parts appended
    c->files.clear();
    set->folderCount = c->folders.size();
    for (mscabd_file* f = c->cab->files; f; f = f->next) {
        std::string name = (f->attribs & MSCAB_ATTRIB_UTF_NAME) ? std::string(f->filename) : Latin1ToUtf8(f->filename);
        std::u32string folded = plat::FoldCase(name);
        set->byName.emplace(folded, set->members.size());   // keeps the first of a name
        CabSet::Member m;
        m.name = std::move(name);
        m.folded = std::move(folded);
        m.folder = FolderIndex(*c, f->folder);
        m.offset = f->offset;
        m.length = f->length;
        set->members.push_back(std::move(m));
        c->files.push_back(f);
    }
    set->cursors.push_back(std::move(c));
    return set;
}

// libmspack begins the folder from its start: counted, and once more for a
// folder begun before.
void FolderBegun(CabSet& set, int folder, CabCache::Stats& stats) {
    ++stats.folderStarts;
    if (!set.begun.insert(folder).second) ++stats.restarts;
}

// Whether the cursor stands in member k's folder, at or before the member.
bool GoesOnTo(const Cursor& c, const CabSet::Member& m) {
    return c.known && c.folder == m.folder && c.offset <= m.offset;
}

// Unpacks member i (of one byte or more) into sink; follows the cursor.
bool Unpack(CabSet& set, Cursor& c, size_t i, Sink& sink, CabCache::Stats& stats) {
    const CabSet::Member& m = set.members[i];
    if (!GoesOnTo(c, m)) FolderBegun(set, m.folder, stats);
    c.sys.sink = &sink;
    int err = c.d->extract(c.d, c.files[i], kSinkName);
    c.sys.sink = nullptr;
    c.folder = m.folder;
    c.lastUse = ++set.clock;
    if (err != MSPACK_ERR_OK) {
        c.known = false;  // where the error left the cursor is not known
        return false;
    }
    c.known = true;
    c.offset = m.offset + m.length;
    return true;
}

// Begins the folder afresh, which clears the error libmspack keeps for it:
// asked for a member of no bytes at the folder's start, it sets up the folder
// anew and unpacks nothing.
bool BeginAfresh(CabSet& set, Cursor& c, int folder, CabCache::Stats& stats) {
    mscabd_file start{};
    char noName[] = "";
    start.filename = noName;
    start.folder = c.folders[static_cast<size_t>(folder)];
    NoSink sink;
    c.sys.sink = &sink;
    const int err = c.d->extract(c.d, &start, kSinkName);
    c.sys.sink = nullptr;
    c.folder = folder;
    c.lastUse = ++set.clock;
    if (err != MSPACK_ERR_OK) {
        c.known = false;
        return false;
    }
    FolderBegun(set, folder, stats);
    c.known = true;
    c.offset = 0;
    return true;
}

// The members of `folder` that lie wholly within [from, to) and are worth
// keeping and not kept yet, in the folder's order (of members that overlap,
// a damaged list, the first).
std::vector<size_t> Ahead(const CabSet& set, const CabCache::Impl& cache, int folder, uint64_t from, uint64_t to) {
    std::vector<size_t> way;
    for (size_t k = 0; k < set.members.size(); ++k) {
        const CabSet::Member& m = set.members[k];
        if (m.folder != folder || m.length == 0 || m.offset < from) continue;
        if (uint64_t(m.offset) + m.length > to || set.spill.count(k) || !cache.Wanted(set, k)) continue;
        if (cache.planned.count({&set, k})) continue;   // a thread of its folder's own unpacks it
        way.push_back(k);
    }
    std::sort(way.begin(), way.end(), [&](size_t a, size_t b) { return set.members[a].offset < set.members[b].offset; });
    std::vector<size_t> out;
    uint64_t at = from;
    for (size_t k : way) {
        const CabSet::Member& m = set.members[k];
        if (m.offset < at) continue;
        out.push_back(k);
        at = uint64_t(m.offset) + m.length;
    }
    return out;
}

// Unpacks the members given (in the folder's order, from the cursor on) and
// keeps them, as far as there is room for them.
void KeepMembers(CabSet& set, Cursor& c, const std::vector<size_t>& way, CabCache::Impl& cache,
                 const std::string& destFolder) {
    for (size_t k : way) {
        const CabSet::Member& m = set.members[k];
        if (cache.UsableDisk(destFolder) < 0 && cache.spillBytes + m.length > cache.budget) continue;
        CabSet::Kept kept;
        SpillSink sink(cache, kept, destFolder, m.length);
        if (!Unpack(set, c, k, sink, cache.stats)) return;   // the archive's fault: its request meets it too
        KeepFrom(cache, set, k, sink, kept);
    }
}

// The cursor for a member of `folder`: the one standing in it; else one in no
// folder, or a new one while there are fewer than kMaxCursors; else the one
// used longest ago, which first unpacks the rest of its folder and keeps what
// is still to come of it. A cursor that met an error in another folder is let
// go: its folder begins afresh when next asked for, as with a single cursor.
Cursor* CursorFor(CabSet& set, CabCache::Impl& cache, int folder, const std::string& destFolder) {
    auto& cs = set.cursors;
    for (size_t n = cs.size(); n-- > 0;)
        if (!cs[n]->known && cs[n]->folder >= 0 && cs[n]->folder != folder) cs.erase(cs.begin() + static_cast<long>(n));
    Cursor* free = nullptr;
    for (auto& c : cs) {
        if (c->folder == folder) return c.get();
        if (c->folder < 0 && !free) free = c.get();
    }
    if (free) return free;
    if (cs.size() < kMaxCursors) {
        if (std::unique_ptr<Cursor> c = AnotherCursor(set, cache.stop)) {
            cs.push_back(std::move(c));
            return cs.back().get();
        }
    }
    if (cs.empty()) return nullptr;   // the archive no longer reads as it did
    Cursor* old = cs.front().get();
    for (auto& c : cs)
        if (c->lastUse < old->lastUse) old = c.get();
    if (old->known) KeepMembers(set, *old, Ahead(set, cache, old->folder, old->offset, UINT64_MAX), cache, destFolder);
    return old;
}

// Before member i is unpacked by cursor c: keeps the members that unpacking it
// passes over and that are still to come.
void KeepOnTheWay(CabSet& set, Cursor& c, size_t i, CabCache::Impl& cache, const std::string& destFolder) {
    const CabSet::Member& target = set.members[i];
    const uint32_t from = GoesOnTo(c, target) ? c.offset : 0;
    KeepMembers(set, c, Ahead(set, cache, target.folder, from, target.offset), cache, destFolder);
}

// ---------------------------------------------------------------- folders unpacked on threads of their own

// What a folder's thread unpacks goes to the first place on the disk that
// takes it; when none does, or the cache is closed, the member is refused
// and the thread ends (the run then unpacks what is left as it asks for it).
class RunSink final : public Sink {
public:
    RunSink(CabCache::Impl& cache, CabSet::Kept& kept) : cache_(cache), kept_(kept) {}
    void Write(const char* p, size_t n) override {
        if (cache_.stop.load(std::memory_order_relaxed)) throw std::runtime_error("stopped");
        std::lock_guard<std::mutex> lock(cache_.diskMu);
        for (size_t d = 0; d < cache_.disks.size(); ++d)
            if (WriteToDiskLocked(cache_, static_cast<int>(d), kept_, std::string_view(p, n))) return;
        throw std::runtime_error("no place");
    }

private:
    CabCache::Impl& cache_;
    CabSet::Kept& kept_;
};

// The folder's thread: unpacks its members in the folder's order, handing
// each over once it is whole on the disk, until the first that fails.
void RunFolder(CabCache::Impl& cache, CabCache::Impl::FolderRun& run) {
    Cursor& c = *run.cursor;
    c.sys.background = true;
    try {
        for (const auto& [k, length] : run.members) {
            CabSet::Kept kept;
            RunSink sink(cache, kept);
            c.sys.sink = &sink;
            const int err = c.d->extract(c.d, c.files[k], kSinkName);
            c.sys.sink = nullptr;
            int64_t got = 0;
            for (const CabSet::Piece& piece : kept.pieces) got += piece.length;
            if (err != MSPACK_ERR_OK || cache.stop.load() || got != length) break;
            std::lock_guard<std::mutex> lock(cache.mu);
            run.ready.emplace(k, std::move(kept));
            cache.cv.notify_all();
        }
    } catch (...) {
    }
    c.sys.sink = nullptr;
    std::lock_guard<std::mutex> lock(cache.mu);
    run.ended = true;
    cache.cv.notify_all();
}

// Starts the folders waiting, while threads are free. A folder the run has
// begun unpacking itself meanwhile stays the run's.
void StartQueued(CabCache::Impl& cache) {
    while (!cache.queued.empty() && cache.runs.size() < cache.maxRuns) {
        const auto [set, folder] = cache.queued.front();
        cache.queued.pop_front();
        if (set->begun.count(folder)) continue;
        const std::vector<size_t> way = Ahead(*set, cache, folder, 0, UINT64_MAX);
        if (way.empty()) continue;
        std::unique_ptr<Cursor> c = AnotherCursor(*set, cache.stop);
        if (!c || !BeginAfresh(*set, *c, folder, cache.stats)) continue;
        auto run = std::make_unique<CabCache::Impl::FolderRun>();
        run->set = set;
        run->cursor = std::move(c);
        for (size_t k : way) run->members.push_back({k, set->members[k].length});
        try {
            run->thread = std::thread(RunFolder, std::ref(cache), std::ref(*run));
        } catch (...) {
            continue;   // no thread to be had: the run unpacks the folder as it asks
        }
        for (size_t k : way) cache.planned[{set, k}] = run.get();
        cache.runs.push_back(std::move(run));
    }
}

// Takes over what the folders' threads have put on the disk (kept as members
// passed over are), joins the threads that have ended (what they did not get
// to is the run's to unpack again), and starts the folders waiting.
void Harvest(CabCache::Impl& cache) {
    for (size_t n = 0; n < cache.runs.size();) {
        CabCache::Impl::FolderRun& run = *cache.runs[n];
        std::map<size_t, CabSet::Kept> ready;
        bool ended = false;
        {
            std::lock_guard<std::mutex> lock(cache.mu);
            ready.swap(run.ready);
            ended = run.ended;
        }
        for (auto& [k, kept] : ready) {
            cache.planned.erase({run.set, k});
            for (const CabSet::Piece& piece : kept.pieces) cache.stats.diskBytes += piece.length;
            ++cache.stats.spilledToDisk;
            ++cache.stats.inParallel;
            run.set->spill.emplace(k, std::move(kept));
        }
        if (!ended) {
            ++n;
            continue;
        }
        run.thread.join();
        for (const auto& member : run.members) {
            auto it = cache.planned.find({run.set, member.first});
            if (it != cache.planned.end() && it->second == &run) cache.planned.erase(it);
        }
        cache.runs.erase(cache.runs.begin() + static_cast<long>(n));
    }
    StartQueued(cache);
}

// Before member i is taken: when a folder's thread is to unpack it, waits
// until it has, or has ended without it.
void WaitForRun(CabCache::Impl& cache, const CabSet& set, size_t i) {
    auto it = cache.planned.find({&set, i});
    if (it == cache.planned.end()) return;
    CabCache::Impl::FolderRun& run = *it->second;
    {
        std::unique_lock<std::mutex> lock(cache.mu);
        cache.cv.wait(lock, [&] { return run.ended || run.ready.count(i) > 0; });
    }
    Harvest(cache);
}

// Once for each set, when the run has said what it will ask for and there is
// a place on the disk: every folder whose members the requests take out of
// the folder's order (a member lying before one asked for earlier) gets a
// thread of its own. Folders taken forward stay with the cursors and the
// unpacking ahead, which keep nothing for them. Not for a set of several
// parts, where unpacking may have to open the next part.
void PlanFolders(CabCache::Impl& cache, CabSet& set, const std::string& destFolder) {
    if (set.planned) return;
    set.planned = true;
    if (!cache.announced || set.parts.size() != 1 || cache.diskFolder.empty()) return;
    std::vector<int64_t> last(set.folderCount, -1);
    std::vector<char> scrambled(set.folderCount, 0), seen(set.members.size(), 0);
    for (size_t n = cache.next; n < cache.order.size(); ++n) {
        const long k = FindFolded(set, cache.order[n]);
        if (k < 0 || seen[static_cast<size_t>(k)]) continue;
        seen[static_cast<size_t>(k)] = 1;
        const CabSet::Member& m = set.members[static_cast<size_t>(k)];
        if (m.folder < 0 || m.length == 0) continue;
        const size_t f = static_cast<size_t>(m.folder);
        if (static_cast<int64_t>(m.offset) < last[f]) scrambled[f] = 1;
        last[f] = m.offset;
    }
    if (std::find(scrambled.begin(), scrambled.end(), 1) == scrambled.end()) return;
    {
        // Both places are made now, the destination's folder for when the
        // first fills: the threads may not make them.
        std::lock_guard<std::mutex> lock(cache.diskMu);
        const bool first = cache.DiskReady(0, destFolder);
        if (!cache.DiskReady(1, destFolder) && !first) return;
    }
    for (size_t f = 0; f < scrambled.size(); ++f)
        if (scrambled[f]) cache.queued.push_back({&set, static_cast<int>(f)});
    StartQueued(cache);
}

// Writes a kept member to the output.
void WriteKept(CabCache::Impl& cache, const CabSet::Kept& kept, plat::FileWriter& out) {
    static thread_local std::string buf(size_t(1) << 16, '\0');   // one buffer for every member
    int64_t inMemory = 0;
    for (const CabSet::Piece& piece : kept.pieces) {
        if (piece.disk < 0) {
            out.Write(kept.bytes.data() + inMemory, static_cast<size_t>(piece.length));
            inMemory += piece.length;
            continue;
        }
        for (int64_t done = 0; done < piece.length;) {
            const size_t want =
                static_cast<size_t>(std::min<int64_t>(piece.length - done, static_cast<int64_t>(buf.size())));
            size_t got = 0;
            {
                std::lock_guard<std::mutex> lock(cache.diskMu);
                got = cache.disks[static_cast<size_t>(piece.disk)].file->ReadAt(piece.offset + done, buf.data(), want);
            }
            if (got != want) plat::Raise(plat::errDeviceIO);
            out.Write(buf.data(), got);
            done += static_cast<int64_t>(got);
        }
    }
}

// A member unpacked ahead that the request is not for: kept as a member
// passed over is, while it is still to come and there is room for it.
void KeepWhatWasAhead(CabCache::Impl& cache, CabCache::Impl::Unpacked& u, const std::string& destFolder) {
    CabSet& set = *u.set;
    if (!cache.Wanted(set, u.member) || set.spill.count(u.member)) return;
    CabSet::Kept kept;
    SpillSink sink(cache, kept, destFolder, static_cast<int64_t>(u.bytes.size()));
    for (size_t at = 0; at < u.bytes.size(); at += 65536)
        sink.Write(u.bytes.data() + at, std::min<size_t>(65536, u.bytes.size() - at));
    KeepFrom(cache, set, u.member, sink, kept);
}

// After a request for `name`, when the run asks in the order it said: the
// first of its next requests that needs unpacking (not kept, nor empty) is
// handed to the cache's thread, with the members still to come that lie on
// the way to it, when they come after the cursor of their folder and fit in
// memory. Of a long way only the first members are handed on at one time. A folder not begun yet is set up here when a cursor is free for
// it. Not for a set of several parts, where unpacking may have to open the
// next part.
void UnpackAhead(CabCache::Impl& cache, CabSet& set, const std::string& name) {
    if (cache.lookedAhead || !cache.announced || set.parts.size() != 1) return;
    cache.lookedAhead = true;
    const std::u32string folded = plat::FoldCase(name);
    const size_t window = std::min(cache.order.size(), cache.next + kLookAhead);
    size_t at = cache.next;
    while (at < window && cache.order[at] != folded) ++at;
    if (at == window) return;   // not where the run said it would be
    cache.next = at + 1;
    long k = -1;
    for (size_t n = cache.next; n < std::min(cache.order.size(), cache.next + kLookAhead) && k < 0; ++n) {
        const long found = FindFolded(set, cache.order[n]);
        if (found < 0 || set.members[static_cast<size_t>(found)].length == 0) continue;
        if (set.spill.count(static_cast<size_t>(found)) || !cache.Wanted(set, static_cast<size_t>(found))) continue;
        if (cache.planned.count({&set, static_cast<size_t>(found)})) continue;
        k = found;
    }
    if (k < 0) return;
    const CabSet::Member& m = set.members[static_cast<size_t>(k)];
    if (m.folder < 0) return;
    Cursor* c = nullptr;
    for (auto& cur : set.cursors)
        if (cur->folder == m.folder) c = cur.get();
    if (c && !GoesOnTo(*c, m)) return;
    std::vector<size_t> way = Ahead(set, cache, m.folder, c ? c->offset : 0, m.offset);
    way.push_back(static_cast<size_t>(k));
    uint64_t bytes = 0;
    size_t step = 0;
    for (; step < way.size(); ++step) {
        const uint64_t length = set.members[way[step]].length;
        if (step > 0 && bytes + length > kAheadStep) break;
        bytes += length;
    }
    way.resize(step);
    const uint64_t room = cache.budget > cache.spillBytes ? cache.budget - cache.spillBytes : 0;
    if (bytes > std::min<uint64_t>(kMaxAhead, room)) return;
    if (!c) {
        for (auto& cur : set.cursors)
            if (cur->folder < 0 && !c) c = cur.get();
        if (!c && set.cursors.size() < kMaxCursors) {
            if (std::unique_ptr<Cursor> fresh = AnotherCursor(set, cache.stop)) {
                set.cursors.push_back(std::move(fresh));
                c = set.cursors.back().get();
            }
        }
        if (!c || !BeginAfresh(set, *c, m.folder, cache.stats)) return;
    }
    CabCache::Impl::Job j;
    j.set = &set;
    j.cursor = c;
    j.bytes.resize(way.size());
    j.members = std::move(way);
    cache.Hand(std::move(j));
}

// The folder part of a path; empty when it has none.
std::string FolderOf(const std::string& path) {
    const size_t sep = plat::LastSeparator(path);
    return sep == std::string::npos || sep == 0 ? std::string() : path.substr(0, sep);
}

// The destination's folder must exist; a missing one is made when its parent exists.
bool EnsureFolder(const std::string& destPath) {
    const std::string folder = FolderOf(destPath);
    if (folder.empty()) return true;
    const plat::FileSystem& fs = plat::Files();
    if (fs.DirExists(folder)) return true;
    size_t up = plat::LastSeparator(folder);
    if (up == std::string::npos || (up > 0 && !fs.DirExists(folder.substr(0, up)))) return false;
    fs.MkDir(folder);
    return true;
}

// Member i to the destination. A fault of this machine (the destination
// cannot be made or written, a place of the kept bytes cannot be read) is
// kept for the caller.
int32_t ToDestination(CabCache::Impl& cache, CabSet& set, size_t i, const std::string& name,
                      const std::string& destPath) {
    try {
        if (!EnsureFolder(destPath)) return 0;
        WaitForRun(cache, set, i);
        std::unique_ptr<plat::FileWriter> out = plat::Files().CreateAtomic(destPath);
        const CabSet::Member& m = set.members[i];
        auto kept = set.spill.find(i);
        if (!cache.ahead.empty()) {
            // Unpacked ahead for this request: written from memory, while
            // the next one is unpacked.
            CabCache::Impl::Unpacked u = std::move(cache.ahead.front());
            cache.ahead.clear();
            UnpackAhead(cache, set, name);
            out->Write(u.bytes.data(), u.bytes.size());
            out->Commit();
            ++cache.stats.fromReadAhead;
            if (cache.Served(name)) KeepWhatWasAhead(cache, u, FolderOf(destPath));   // asked for again later
        } else if (kept != set.spill.end()) {
            UnpackAhead(cache, set, name);   // while this one is written
            WriteKept(cache, kept->second, *out);
            out->Commit();
            ++cache.stats.fromSpill;
            if (!cache.Served(name)) {   // kept while another request for it is to come
                cache.spillBytes -= kept->second.bytes.size();
                set.spill.erase(kept);
            }
        } else if (m.length == 0) {
            // Nothing to unpack; libmspack would move its cursor to the member's
            // folder for it, and lose its place in another.
            if (m.folder < 0) return 0;
            out->Commit();
            cache.Served(name);
        } else {
            const std::string destFolder = FolderOf(destPath);
            Cursor* cursor = CursorFor(set, cache, m.folder, destFolder);
            if (!cursor) return 0;
            Cursor& c = *cursor;
            KeepOnTheWay(set, c, i, cache, destFolder);
            FileSink sink(*out);
            if (!Unpack(set, c, i, sink, cache.stats)) {
                if (sink.Fault()) {
                    cache.fault = sink.Fault();
                    BeginAfresh(set, c, m.folder, cache.stats);
                }
                return 0;
            }
            out->Commit();
            cache.Served(name);
        }
        set.members[i].served = true;
        return 1;
    } catch (...) {
        cache.ahead.clear();
        cache.fault = plat::ToRtError(std::current_exception());
        return 0;
    }
}

int32_t Extract(CabCache::Impl& cache, const std::string& cabName, const std::string& member,
                const std::string& destPath, const std::string& srcFolder) {
    cache.fault.reset();
    cache.lookedAhead = false;
    Harvest(cache);
    std::string folder = srcFolder;
    if (!folder.empty() && !IsSep(folder.back())) folder += '\\';
    std::string name = member;
    if (!name.empty() && name.front() == '@') name.erase(0, 1);
    // The members unpacked ahead that this request is not for are kept as
    // members passed over are.
    auto other = [&](const CabSet* set, long found) {
        std::vector<CabCache::Impl::Unpacked> mine;
        for (CabCache::Impl::Unpacked& u : cache.ahead) {
            if (u.set == set && u.member == static_cast<size_t>(found))
                mine.push_back(std::move(u));
            else
                KeepWhatWasAhead(cache, u, FolderOf(destPath));
        }
        cache.ahead = std::move(mine);
    };

    const std::string cabPath = folder + cabName;
    auto known = cache.named.find(cabPath);
    auto it = known != cache.named.end() ? cache.sets.find(known->second) : cache.sets.end();
    if (it == cache.sets.end()) {
        other(nullptr, -1);
        if (cabName.empty() || !DeliveredFile(cabPath)) return 0;
        const std::string key = plat::Files().Resolve(cabPath);
        it = cache.sets.find(key);
        if (it == cache.sets.end()) {
            auto set = OpenSet(key, folder, cache.stop);
            if (!set) return 0;
            ++cache.stats.opens;
            it = cache.sets.emplace(key, std::move(set)).first;
        }
        cache.named[cabPath] = key;
    }
    CabSet& set = *it->second;
    PlanFolders(cache, set, FolderOf(destPath));

    const long found = FindFolded(set, plat::FoldCase(name));
    other(&set, found);
    if (found < 0) return 0;
    const int32_t r = ToDestination(cache, set, static_cast<size_t>(found), name, destPath);
    if (r) UnpackAhead(cache, set, name);
    return r;
}

}  // namespace

CabCache::CabCache(size_t spillBudget) : impl_(std::make_unique<Impl>()) {
    impl_->budget = spillBudget;
    // The folders' threads go beside the run's own, on the processors it leaves.
    const unsigned processors = std::thread::hardware_concurrency();
    impl_->maxRuns = std::clamp<size_t>(processors > 1 ? processors - 1 : 1, 1, kMaxCursors);
}
CabCache::~CabCache() = default;

void CabCache::Close() {
    impl_->StopWorker();
    impl_->ahead.clear();
    impl_->sets.clear();
    impl_->named.clear();
    impl_->spillBytes = 0;
    impl_->disks.clear();
    impl_->fault.reset();
}

void CabCache::KeepOnDiskIn(const std::string& folder) {
    impl_->Settle();
    impl_->diskFolder = folder;
}

void CabCache::WillAskFor(const std::vector<std::string>& names) {
    impl_->Settle();
    impl_->announced = true;
    for (const std::string& n : names) {
        std::u32string folded = plat::FoldCase(!n.empty() && n.front() == '@' ? n.substr(1) : n);
        ++impl_->toCome[folded];
        impl_->order.push_back(std::move(folded));
    }
}

const CabCache::Stats& CabCache::GetStats() const {
    impl_->Settle();
    return impl_->stats;
}

void CabCache::RaiseLocalFault() const {
    if (impl_->fault) throw *impl_->fault;
}

int32_t ExtractFileFromCab(const std::string& cabName, const std::string& member, const std::string& destPath,
                           int32_t /*flags*/, const std::string& srcFolder, CabCache* cache) {
    try {
        if (cache) {
            cache->impl_->Settle();
            return Extract(*cache->impl_, cabName, member, destPath, srcFolder);
        }
        CabCache once;
        return Extract(*once.impl_, cabName, member, destPath, srcFolder);
    } catch (...) {
        return 0;
    }
}

}  // namespace lodrin4
