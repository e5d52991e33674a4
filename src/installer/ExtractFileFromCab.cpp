// CAB extraction over libmspack. libmspack reads and writes through a table of
// callbacks; ours go through the file layer, so the archive is found regardless
// of case and the member is written to a temporary name and renamed.
//
// libmspack keeps one unpacking cursor per decompressor: asked for a member that
// lies after the last one it wrote, in the same folder, it goes on from there;
// asked for any other, it unpacks that member's folder again from its start. So
// the cache keeps one decompressor per archive and plans by folder: the members
// still to be asked for that unpacking passes over are kept, and before the
// cursor leaves a folder for another, the rest of the folder is unpacked and
// what is still to come of it kept too. Every folder is then unpacked once,
// whatever order the members are asked for in and however the folders take
// turns (within the places the cache has to keep them).
//
// An error while unpacking stays with libmspack's cursor: every later member of
// that folder fails until the folder is begun afresh. A place that refuses the
// bytes kept therefore never fails the unpacking (the next place takes them);
// a destination that refuses its member's bytes is this machine's fault, not
// the archive's, and the folder is begun afresh after it.
#include "installer/ExtractFileFromCab.h"

#include <mspack.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <set>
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

// libmspack's system table, with the sink of the extraction under way.
struct System {
    mspack_system table{};
    Sink* sink = nullptr;
};

struct Handle {
    std::unique_ptr<plat::FileReader> reader;  // the archive, or
    Sink* sink = nullptr;                      // the member's output
    int64_t pos = 0;
};

mspack_file* SysOpen(mspack_system* self, const char* filename, int mode) {
    auto* sys = reinterpret_cast<System*>(self);
    try {
        auto h = std::make_unique<Handle>();
        if (mode == MSPACK_SYS_OPEN_READ) {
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
    if (!h || !h->reader || bytes < 0) return -1;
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

// One archive, or a cabinet set, opened with a decompressor of its own.
struct CabSet {
    struct Member {
        std::string name;  // UTF-8
        std::u32string folded;
        mscabd_file* file;
        bool served = false;
    };

    System sys;
    mscab_decompressor* d = nullptr;
    mscabd_cabinet* cab = nullptr;  // the first part; closing it closes the parts appended
    std::vector<Member> members;
    // Folded name -> the first member of that name in the archive's order, the
    // only one a request can ever take.
    std::unordered_map<std::u32string, size_t> byName;
    // Where the decompressor's cursor stands (libmspack keeps it, we follow it);
    // no folder when it is not known (after an error in the archive's data).
    mscabd_folder* curFolder = nullptr;
    uint32_t curOffset = 0;
    std::set<const mscabd_folder*> begun;   // folders unpacked from their start before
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
    std::map<size_t, Kept> spill;         // members passed over, by index
    std::deque<std::string> paths;        // libmspack keeps the names it opened, not copies

    const char* Keep(const std::string& path) { return paths.emplace_back(path).c_str(); }

    CabSet() {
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
    ~CabSet() {
        if (d) {
            if (cab) d->close(d, cab);
            mspack_destroy_cab_decompressor(d);
        }
    }
    CabSet(const CabSet&) = delete;
    CabSet& operator=(const CabSet&) = delete;
};

namespace {

// The member of that name, regardless of case: of several, the first in the
// archive's order. -1 when there is none.
long FindMember(const CabSet& set, const std::string& name) {
    auto it = set.byName.find(plat::FoldCase(name));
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
    std::vector<Disk> disks;
    std::map<std::string, std::unique_ptr<CabSet>> sets;  // by the first part's native path
    // The path of each archive asked for, as the caller gives it, to the key
    // of its set: an archive opened once is neither looked at nor resolved
    // again for each of the members taken from it.
    std::unordered_map<std::string, std::string> named;
    // Requests still to come, by folded name, once the run has said them.
    bool announced = false;
    std::unordered_map<std::u32string, int64_t> toCome;
    // What made the last extraction fail when the fault was this machine's.
    std::optional<plat::RtError> fault;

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
        if (disks.empty()) disks.push_back({diskFolder, nullptr, 0, false});
        for (size_t d = 0;; ++d) {
            if (d == disks.size()) {
                if (d > 1 || destFolder.empty()) return -1;
                disks.push_back({destFolder, nullptr, 0, false});
            }
            Disk& disk = disks[d];
            if (disk.refused) continue;
            if (!disk.file) {
                try {
                    disk.file = plat::Files().CreateUnnamed(disk.folder);
                } catch (...) {
                    disk.refused = true;
                    continue;
                }
            }
            return static_cast<int>(d);
        }
    }
};

namespace {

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
            CabCache::Impl::Disk& disk = cache_.disks[static_cast<size_t>(d)];
            bool taken = false;
            try {
                taken = disk.file->WriteAt(disk.end, bytes);
            } catch (...) {
            }
            if (!taken) {
                disk.refused = true;   // full, or failing: the next place takes the rest
                continue;
            }
            const int64_t n = static_cast<int64_t>(bytes.size());
            if (kept_.pieces.empty() || kept_.pieces.back().disk != d) kept_.pieces.push_back({d, disk.end, 0});
            kept_.pieces.back().length += n;
            disk.end += n;
            cache_.stats.diskBytes += n;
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

// Opens the archive at native path `first` and appends the following parts it
// names, found in `folder` regardless of case. Null when the archive itself
// cannot be opened; a set whose later part is missing or does not fit stays
// usable for the members that lie before it.
std::unique_ptr<CabSet> OpenSet(const std::string& first, const std::string& folder) {
    static const bool selfTestOk = [] {
        int r = MSPACK_ERR_OK;
        MSPACK_SYS_SELFTEST(r);
        return r == MSPACK_ERR_OK;
    }();
    if (!selfTestOk) return nullptr;
    auto set = std::make_unique<CabSet>();
    set->d = mspack_create_cab_decompressor(&set->sys.table);
    if (!set->d) return nullptr;
    set->d->set_param(set->d, MSCABD_PARAM_DECOMPBUF, 65536);
    set->cab = set->d->open(set->d, set->Keep(first));
    if (!set->cab) return nullptr;

    std::vector<std::string> seen{first};
    mscabd_cabinet* last = set->cab;
    while ((last->flags & MSCAB_HDR_NEXTCAB) && last->nextname && seen.size() < 256) {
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
        if (path.empty() || std::find(seen.begin(), seen.end(), path) != seen.end()) break;
        mscabd_cabinet* next = set->d->open(set->d, set->Keep(path));
        if (!next) break;
        if (set->d->append(set->d, last, next) != MSPACK_ERR_OK) {
            set->d->close(set->d, next);
            break;
        }
        seen.push_back(path);
        last = next;
    }

    for (mscabd_file* f = set->cab->files; f; f = f->next) {
        std::string name = (f->attribs & MSCAB_ATTRIB_UTF_NAME) ? std::string(f->filename) : Latin1ToUtf8(f->filename);
        std::u32string folded = plat::FoldCase(name);
        set->byName.emplace(folded, set->members.size());   // keeps the first of a name
        set->members.push_back({std::move(name), std::move(folded), f});
    }
    return set;
}

// libmspack begins the folder from its start: counted, and once more for a
// folder begun before.
void FolderBegun(CabSet& set, const mscabd_folder* folder, CabCache::Stats& stats) {
    ++stats.folderStarts;
    if (!set.begun.insert(folder).second) ++stats.restarts;
}

// Unpacks member i (of one byte or more) into sink; follows the cursor.
bool Unpack(CabSet& set, size_t i, Sink& sink, CabCache::Stats& stats) {
    mscabd_file* f = set.members[i].file;
    if (set.curFolder != f->folder || set.curOffset > f->offset) FolderBegun(set, f->folder, stats);
    set.sys.sink = &sink;
    int err = set.d->extract(set.d, f, kSinkName);
    set.sys.sink = nullptr;
    if (err != MSPACK_ERR_OK) {
        set.curFolder = nullptr;  // where the error left the cursor is not known
        return false;
    }
    set.curFolder = f->folder;
    set.curOffset = f->offset + f->length;
    return true;
}

// Begins the folder afresh, which clears the error libmspack keeps for it:
// asked for a member of no bytes at the folder's start, it sets up the folder
// anew and unpacks nothing.
void BeginAfresh(CabSet& set, mscabd_folder* folder, CabCache::Stats& stats) {
    mscabd_file start{};
    char noName[] = "";
    start.filename = noName;
    start.folder = folder;
    NoSink sink;
    set.sys.sink = &sink;
    const int err = set.d->extract(set.d, &start, kSinkName);
    set.sys.sink = nullptr;
    if (err != MSPACK_ERR_OK) {
        set.curFolder = nullptr;
        return;
    }
    FolderBegun(set, folder, stats);
    set.curFolder = folder;
    set.curOffset = 0;
}

// The members of `folder` that lie wholly within [from, to) and are worth
// keeping and not kept yet, in the folder's order (of members that overlap,
// a damaged list, the first).
std::vector<size_t> Ahead(const CabSet& set, const CabCache::Impl& cache, const mscabd_folder* folder,
                          uint64_t from, uint64_t to) {
    std::vector<size_t> way;
    for (size_t k = 0; k < set.members.size(); ++k) {
        const mscabd_file* f = set.members[k].file;
        if (f->folder != folder || f->length == 0 || f->offset < from) continue;
        if (uint64_t(f->offset) + f->length > to || set.spill.count(k) || !cache.Wanted(set, k)) continue;
        way.push_back(k);
    }
    std::sort(way.begin(), way.end(), [&](size_t a, size_t b) {
        return set.members[a].file->offset < set.members[b].file->offset;
    });
    std::vector<size_t> out;
    uint64_t at = from;
    for (size_t k : way) {
        const mscabd_file* f = set.members[k].file;
        if (f->offset < at) continue;
        out.push_back(k);
        at = uint64_t(f->offset) + f->length;
    }
    return out;
}

// Unpacks the members given (in the folder's order, from the cursor on) and
// keeps them, as far as there is room for them.
void KeepMembers(CabSet& set, const std::vector<size_t>& way, CabCache::Impl& cache, const std::string& destFolder) {
    for (size_t k : way) {
        const mscabd_file* f = set.members[k].file;
        if (cache.UsableDisk(destFolder) < 0 && cache.spillBytes + f->length > cache.budget) continue;
        CabSet::Kept kept;
        SpillSink sink(cache, kept, destFolder, f->length);
        if (!Unpack(set, k, sink, cache.stats)) return;   // the archive's fault: its request meets it too
        if (sink.Dropped()) continue;
        if (sink.OnDisk()) {
            ++cache.stats.spilledToDisk;
        } else {
            ++cache.stats.spilled;
        }
        cache.Hold(kept.bytes.size());
        set.spill.emplace(k, std::move(kept));
    }
}

// Before member i is unpacked: keeps the members that unpacking it passes
// over and that are still to come. When the cursor stands in another folder,
// the rest of that folder is unpacked first and what is still to come of it
// kept, so that no folder is begun twice.
void KeepOnTheWay(CabSet& set, size_t i, CabCache::Impl& cache, const std::string& destFolder) {
    const mscabd_file* target = set.members[i].file;
    if (set.curFolder && set.curFolder != target->folder)
        KeepMembers(set, Ahead(set, cache, set.curFolder, set.curOffset, UINT64_MAX), cache, destFolder);
    const uint32_t from =
        (set.curFolder == target->folder && set.curOffset <= target->offset) ? set.curOffset : 0;
    KeepMembers(set, Ahead(set, cache, target->folder, from, target->offset), cache, destFolder);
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
        plat::UnnamedFile& disk = *cache.disks[static_cast<size_t>(piece.disk)].file;
        for (int64_t done = 0; done < piece.length;) {
            const size_t want =
                static_cast<size_t>(std::min<int64_t>(piece.length - done, static_cast<int64_t>(buf.size())));
            const size_t got = disk.ReadAt(piece.offset + done, buf.data(), want);
            if (got != want) plat::Raise(plat::errDeviceIO);
            out.Write(buf.data(), got);
            done += static_cast<int64_t>(got);
        }
    }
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
        std::unique_ptr<plat::FileWriter> out = plat::Files().CreateAtomic(destPath);
        mscabd_file* f = set.members[i].file;
        auto kept = set.spill.find(i);
        if (kept != set.spill.end()) {
            WriteKept(cache, kept->second, *out);
            out->Commit();
            ++cache.stats.fromSpill;
            if (!cache.Served(name)) {   // kept while another request for it is to come
                cache.spillBytes -= kept->second.bytes.size();
                set.spill.erase(kept);
            }
        } else if (f->length == 0) {
            // Nothing to unpack; libmspack would move its cursor to the member's
            // folder for it, and lose its place in another.
            if (!f->folder) return 0;
            out->Commit();
            cache.Served(name);
        } else {
            const std::string destFolder = FolderOf(destPath);
            KeepOnTheWay(set, i, cache, destFolder);
            FileSink sink(*out);
            if (!Unpack(set, i, sink, cache.stats)) {
                if (sink.Fault()) {
                    cache.fault = sink.Fault();
                    BeginAfresh(set, f->folder, cache.stats);
                }
                return 0;
            }
            out->Commit();
            cache.Served(name);
        }
        set.members[i].served = true;
        return 1;
    } catch (...) {
        cache.fault = plat::ToRtError(std::current_exception());
        return 0;
    }
}

int32_t Extract(CabCache::Impl& cache, const std::string& cabName, const std::string& member,
                const std::string& destPath, const std::string& srcFolder) {
    cache.fault.reset();
    std::string folder = srcFolder;
    if (!folder.empty() && !IsSep(folder.back())) folder += '\\';
    const std::string cabPath = folder + cabName;
    auto known = cache.named.find(cabPath);
    auto it = known != cache.named.end() ? cache.sets.find(known->second) : cache.sets.end();
    if (it == cache.sets.end()) {
        if (cabName.empty() || !DeliveredFile(cabPath)) return 0;
        const std::string key = plat::Files().Resolve(cabPath);
        it = cache.sets.find(key);
        if (it == cache.sets.end()) {
            auto set = OpenSet(key, folder);
            if (!set) return 0;
            ++cache.stats.opens;
            it = cache.sets.emplace(key, std::move(set)).first;
        }
        cache.named[cabPath] = key;
    }
    CabSet& set = *it->second;

    std::string name = member;
    if (!name.empty() && name.front() == '@') name.erase(0, 1);
    long found = FindMember(set, name);
    if (found < 0) return 0;
    return ToDestination(cache, set, static_cast<size_t>(found), name, destPath);
}

}  // namespace

CabCache::CabCache(size_t spillBudget) : impl_(std::make_unique<Impl>()) { impl_->budget = spillBudget; }
CabCache::~CabCache() = default;

void CabCache::Close() {
    impl_->sets.clear();
    impl_->named.clear();
    impl_->spillBytes = 0;
    impl_->disks.clear();
    impl_->fault.reset();
}

void CabCache::KeepOnDiskIn(const std::string& folder) { impl_->diskFolder = folder; }

void CabCache::WillAskFor(const std::vector<std::string>& names) {
    impl_->announced = true;
    for (const std::string& n : names) ++impl_->toCome[plat::FoldCase(!n.empty() && n.front() == '@' ? n.substr(1) : n)];
}

const CabCache::Stats& CabCache::GetStats() const { return impl_->stats; }

void CabCache::RaiseLocalFault() const {
    if (impl_->fault) throw *impl_->fault;
}

int32_t ExtractFileFromCab(const std::string& cabName, const std::string& member, const std::string& destPath,
                           int32_t /*flags*/, const std::string& srcFolder, CabCache* cache) {
    try {
        if (cache) return Extract(*cache->impl_, cabName, member, destPath, srcFolder);
        CabCache once;
        return Extract(*once.impl_, cabName, member, destPath, srcFolder);
    } catch (...) {
        return 0;
    }
}

}  // namespace lodrin4
