// CAB extraction over libmspack. libmspack reads and writes through a table of
// callbacks; ours go through the file layer, so the archive is found regardless
// of case and the member is written to a temporary name and renamed.
//
// libmspack keeps one unpacking cursor per decompressor: asked for a member that
// lies after the last one it wrote, in the same folder, it goes on from there;
// asked for any other, it unpacks the folder again from its start. A run that
// asks for every chapter in the archive's order therefore reads the archive once
// when the decompressor stays open; the cache keeps one per archive, and keeps
// the members it passes over that are still to be asked for (within its
// budget), so that another order costs no more.
#include "installer/ExtractFileFromCab.h"

#include <mspack.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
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

class FileSink final : public Sink {
public:
    explicit FileSink(plat::FileWriter& w) : w_(w) {}
    void Write(const char* p, size_t n) override { w_.Write(p, n); }

private:
    plat::FileWriter& w_;
};

class MemorySink final : public Sink {
public:
    explicit MemorySink(std::string& out) : out_(out) {}
    void Write(const char* p, size_t n) override { out_.append(p, n); }

private:
    std::string& out_;
};

// Bytes appended to a file without a name from an offset on.
class DiskSink final : public Sink {
public:
    DiskSink(plat::UnnamedFile& file, int64_t from) : file_(file), at_(from) {}
    void Write(const char* p, size_t n) override {
        if (!file_.WriteAt(at_, std::string_view(p, n))) {
            failed_ = true;
            plat::Raise(plat::errDiskFull);
        }
        at_ += static_cast<int64_t>(n);
    }
    int64_t End() const { return at_; }
    bool Failed() const { return failed_; }

private:
    plat::UnnamedFile& file_;
    int64_t at_;
    bool failed_ = false;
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
    // Where the decompressor's cursor stands (libmspack keeps it, we follow it).
    mscabd_folder* curFolder = nullptr;
    uint32_t curOffset = 0;
    // A member passed over and kept: its bytes, or where they lie on the disk.
    struct Kept {
        std::string bytes;
        bool onDisk = false;
        int64_t offset = 0;
        int64_t length = 0;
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
    // Where what the budget cannot hold is kept: a file without a name in the
    // folder given, made when first needed.
    std::string diskFolder;
    std::unique_ptr<plat::UnnamedFile> disk;
    int64_t diskEnd = 0;
    bool diskRefused = false;
    std::map<std::string, std::unique_ptr<CabSet>> sets;  // by the first part's native path
    // Requests still to come, by folded name, once the run has said them.
    bool announced = false;
    std::unordered_map<std::u32string, int64_t> toCome;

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
    // The file on the disk for members announced that the budget cannot hold;
    // null when there is no folder for it (or it was refused).
    plat::UnnamedFile* Disk() {
        if (!announced || diskFolder.empty() || diskRefused) return nullptr;
        if (!disk) {
            try {
                disk = plat::Files().CreateUnnamed(diskFolder);
            } catch (...) {
                diskRefused = true;
                return nullptr;
            }
        }
        return disk.get();
    }
};

namespace {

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

// Unpacks member i into sink; follows the cursor.
bool Unpack(CabSet& set, size_t i, Sink& sink, CabCache::Stats& stats) {
    mscabd_file* f = set.members[i].file;
    if (f->length > 0 && set.curFolder == f->folder && set.curOffset > f->offset) ++stats.restarts;
    set.sys.sink = &sink;
    int err = set.d->extract(set.d, f, kSinkName);
    set.sys.sink = nullptr;
    if (err != MSPACK_ERR_OK) {
        set.curFolder = nullptr;  // libmspack starts the folder afresh next time
        return false;
    }
    if (f->length > 0) {
        set.curFolder = f->folder;
        set.curOffset = f->offset + f->length;
    }
    return true;
}

// Before member i is unpacked: keeps the members that unpacking it passes over
// and that were not asked for yet, while the budget lasts.
void SpillOnTheWay(CabSet& set, size_t i, CabCache::Impl& cache) {
    const mscabd_file* target = set.members[i].file;
    uint32_t from = (set.curFolder == target->folder && set.curOffset <= target->offset) ? set.curOffset : 0;
    std::vector<size_t> way;
    for (size_t k = 0; k < set.members.size(); ++k) {
        const mscabd_file* f = set.members[k].file;
        if (k == i || f->folder != target->folder || f->length == 0) continue;
        if (f->offset < from || uint64_t(f->offset) + f->length > target->offset || set.spill.count(k)) continue;
        if (!cache.Wanted(set, k)) continue;
        way.push_back(k);
    }
    std::sort(way.begin(), way.end(), [&](size_t a, size_t b) {
        return set.members[a].file->offset < set.members[b].file->offset;
    });
    uint32_t at = from;
    for (size_t k : way) {
        const mscabd_file* f = set.members[k].file;
        if (f->offset < at) continue;  // overlaps the one before (a damaged list)
        CabSet::Kept kept;
        // The disk first, where there is a folder for it: the system's cache
        // holds the bytes at less cost than pages of this process faulted in
        // for them, and this process's memory stays small. Memory, within its
        // budget, where there is none (or the disk refused the bytes).
        if (plat::UnnamedFile* disk = cache.Disk()) {
            DiskSink sink(*disk, cache.diskEnd);
            if (!Unpack(set, k, sink, cache.stats)) {
                cache.diskRefused = cache.diskRefused || sink.Failed();
                return;
            }
            kept.onDisk = true;
            kept.offset = cache.diskEnd;
            kept.length = sink.End() - cache.diskEnd;
            cache.diskEnd = sink.End();
            cache.stats.diskBytes += kept.length;
            ++cache.stats.spilledToDisk;
        } else if (cache.spillBytes + f->length <= cache.budget) {
            kept.bytes.reserve(f->length);
            MemorySink sink(kept.bytes);
            if (!Unpack(set, k, sink, cache.stats)) return;
            cache.Hold(kept.bytes.size());
            ++cache.stats.spilled;
        } else {
            return;
        }
        set.spill.emplace(k, std::move(kept));
        at = f->offset + f->length;
    }
}

// Writes a kept member to the output.
void WriteKept(CabCache::Impl& cache, const CabSet::Kept& kept, plat::FileWriter& out) {
    if (!kept.onDisk) {
        out.Write(kept.bytes.data(), kept.bytes.size());
        return;
    }
    static thread_local std::string buf(size_t(1) << 16, '\0');   // one buffer for every member
    for (int64_t done = 0; done < kept.length;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(kept.length - done, static_cast<int64_t>(buf.size())));
        const size_t got = cache.disk->ReadAt(kept.offset + done, buf.data(), want);
        if (got != want) plat::Raise(plat::errDeviceIO);
        out.Write(buf.data(), got);
        done += static_cast<int64_t>(got);
    }
}

// The destination's folder must exist; a missing one is made when its parent exists.
bool EnsureFolder(const std::string& destPath) {
    size_t sep = plat::LastSeparator(destPath);
    if (sep == std::string::npos || sep == 0) return true;
    std::string folder = destPath.substr(0, sep);
    const plat::FileSystem& fs = plat::Files();
    if (fs.DirExists(folder)) return true;
    size_t up = plat::LastSeparator(folder);
    if (up == std::string::npos || (up > 0 && !fs.DirExists(folder.substr(0, up)))) return false;
    fs.MkDir(folder);
    return true;
}

int32_t Extract(CabCache::Impl& cache, const std::string& cabName, const std::string& member,
                const std::string& destPath, const std::string& srcFolder) {
    std::string folder = srcFolder;
    if (!folder.empty() && !IsSep(folder.back())) folder += '\\';
    const std::string cabPath = folder + cabName;
    if (cabName.empty() || !DeliveredFile(cabPath)) return 0;
    const std::string key = plat::Files().Resolve(cabPath);

    auto it = cache.sets.find(key);
    if (it == cache.sets.end()) {
        auto set = OpenSet(key, folder);
        if (!set) return 0;
        ++cache.stats.opens;
        it = cache.sets.emplace(key, std::move(set)).first;
    }
    CabSet& set = *it->second;

    std::string name = member;
    if (!name.empty() && name.front() == '@') name.erase(0, 1);
    long found = FindMember(set, name);
    if (found < 0) return 0;
    size_t i = static_cast<size_t>(found);

    if (!EnsureFolder(destPath)) return 0;
    std::unique_ptr<plat::FileWriter> out = plat::Files().CreateAtomic(destPath);
    auto kept = set.spill.find(i);
    if (kept != set.spill.end()) {
        WriteKept(cache, kept->second, *out);
        out->Commit();
        ++cache.stats.fromSpill;
        if (!cache.Served(name)) {   // kept while another request for it is to come
            cache.spillBytes -= kept->second.bytes.size();
            set.spill.erase(kept);
        }
    } else {
        SpillOnTheWay(set, i, cache);
        FileSink sink(*out);
        if (!Unpack(set, i, sink, cache.stats)) return 0;
        out->Commit();
        cache.Served(name);
    }
    set.members[i].served = true;
    return 1;
}

}  // namespace

CabCache::CabCache(size_t spillBudget) : impl_(std::make_unique<Impl>()) { impl_->budget = spillBudget; }
CabCache::~CabCache() = default;

void CabCache::Close() {
    impl_->sets.clear();
    impl_->spillBytes = 0;
    impl_->disk.reset();
    impl_->diskEnd = 0;
}

void CabCache::KeepOnDiskIn(const std::string& folder) { impl_->diskFolder = folder; }

void CabCache::WillAskFor(const std::vector<std::string>& names) {
    impl_->announced = true;
    for (const std::string& n : names) ++impl_->toCome[plat::FoldCase(!n.empty() && n.front() == '@' ? n.substr(1) : n)];
}

const CabCache::Stats& CabCache::GetStats() const { return impl_->stats; }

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
