// The archive opened through libmspack. libmspack reads and writes through a
// table of callbacks; ours go through the file layer, so the archive is found
// regardless of case, and the member's output goes to the sink the
// extraction set up instead of a file of the name libmspack is given. Each
// following part of a set is a plain file of the same folder that the part
// before names; names from the archive never become paths.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "installer/cab_archive.h"
#include "installer/cab_mszip.h"

#include "platform/files.h"
#include "platform/unicode.h"

namespace lodrin4::cab {

namespace {

// libmspack reads an archive's header a field at a time: a member's entry,
// then its name, about two reads for each of hundreds of members, and each
// cursor reads it again. A read smaller than this is served from a window of
// the archive read at once.
constexpr size_t kSmallRead = 4096;
constexpr size_t kWindow = size_t(64) << 10;

struct Handle {
    const System* sys = nullptr;
    std::unique_ptr<plat::FileReader> reader;  // the archive, or
    Sink* sink = nullptr;                      // the member's output
    int64_t pos = 0;
    // The last window of the archive read for small reads: windowLength
    // bytes from windowAt; fewer than kWindow where the archive ends there.
    std::vector<char> window;
    int64_t windowAt = 0;
    size_t windowLength = 0;
    bool windowRead = false;

    // Reads through the reader, counting every byte read.
    size_t ReadArchive(int64_t at, char* to, size_t n) {
        const size_t got = reader->ReadAt(at, to, n);
        if (sys->bytesRead) sys->bytesRead->fetch_add(static_cast<int64_t>(got), std::memory_order_relaxed);
        return got;
    }
    // Whether the window holds the n bytes at pos, or those of them that
    // come before the archive's end.
    bool WindowHolds(size_t n) const {
        if (!windowRead || pos < windowAt) return false;
        const int64_t end = windowAt + static_cast<int64_t>(windowLength);
        return pos + static_cast<int64_t>(n) <= end || (windowLength < kWindow && pos <= end);
    }
    // Up to n bytes at pos (fewer only at the archive's end): from the window
    // where it holds them, a small read through a window read afresh, any
    // other straight from the archive.
    size_t Read(char* to, size_t n) {
        if (!WindowHolds(n) && n < kSmallRead) {
            windowRead = false;   // until the read below has succeeded
            window.resize(kWindow);
            windowLength = ReadArchive(pos, window.data(), kWindow);
            windowAt = pos;
            windowRead = true;
        }
        if (!WindowHolds(n)) return ReadArchive(pos, to, n);
        const size_t from = static_cast<size_t>(pos - windowAt);
        const size_t m = std::min(n, windowLength - from);
        std::memcpy(to, window.data() + from, m);
        return m;
    }
};

mspack_file* SysOpen(mspack_system* self, const char* filename, int mode) {
    auto* sys = reinterpret_cast<System*>(self);
    try {
        auto h = std::make_unique<Handle>();
        h->sys = sys;
        if (mode == MSPACK_SYS_OPEN_READ) {
            if (sys->Background()) return nullptr;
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
        const size_t n = h->Read(static_cast<char*>(buffer), static_cast<size_t>(bytes));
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

// The folders of the cursor's archive (with the parts appended), by index.
void ListFolders(Cursor& c) {
    c.folders.clear();
    for (mscabd_folder* f = c.cab->folders; f; f = f->next) c.folders.push_back(f);
}

// A decompressor over the parts given, the first opened and the others
// appended in turn; the parts that could be had are in `parts`. Null when the
// first part cannot be opened.
std::unique_ptr<Cursor> OpenCursor(CabSet& set, const std::vector<std::string>& parts) {
    auto c = std::make_unique<Cursor>();
    c->sys.bytesRead = set.bytesRead;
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

}  // namespace

Cursor::Cursor() {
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

Cursor::~Cursor() {
    if (d) {
        if (cab) d->close(d, cab);
        mspack_destroy_cab_decompressor(d);
    }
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

// Another decompressor over the set, parsed as the first one was; null when
// the archive no longer parses alike.
std::unique_ptr<Cursor> AnotherCursor(CabSet& set) {
    std::unique_ptr<Cursor> c = OpenCursor(set, set.parts);
    if (!c || c->files.size() != set.members.size() || c->folders.size() != set.folderCount) return nullptr;
    for (size_t k = 0; k < set.members.size(); ++k) {
        const mscabd_file* f = c->files[k];
        const Member& m = set.members[k];
        if (f->offset != m.offset || f->length != m.length || FolderIndex(*c, f->folder) != m.folder) return nullptr;
    }
    return c;
}

// Opens the archive at native path `first` and appends the following parts it
// names, found in `folder` regardless of case. Null when the archive itself
// cannot be opened; a set whose later part is missing or does not fit stays
// usable for the members that lie before it.
std::unique_ptr<CabSet> OpenSet(const std::string& first, const std::string& folder,
                                std::atomic<int64_t>* bytesRead) {
    static const bool selfTestOk = [] {
        int r = MSPACK_ERR_OK;
        MSPACK_SYS_SELFTEST(r);
        return r == MSPACK_ERR_OK;
    }();
    if (!selfTestOk) return nullptr;
    auto set = std::make_unique<CabSet>();
    set->bytesRead = bytesRead;
    std::unique_ptr<Cursor> c = OpenCursor(*set, {first});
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
        Member m;
        m.name = std::move(name);
        m.folded = std::move(folded);
        m.folder = FolderIndex(*c, f->folder);
        m.offset = f->offset;
        m.length = f->length;
        set->members.push_back(std::move(m));
        c->files.push_back(f);
    }
    set->cursors.push_back(std::move(c));
    // The blocks of a one-part archive are checked as they are needed; a set
    // whose folders go on from one part into the next is read as libmspack reads it.
    if (set->parts.size() == 1) {
        try {
            std::unique_ptr<plat::FileReader> archive = plat::Files().OpenRead(first);
            set->table = ReadFolderTable(*archive, set->folderCount);
            if (set->table) set->blocks = BlockCheck(std::move(archive), *set->table);
        } catch (...) {
        }
    }
    return set;
}

}  // namespace lodrin4::cab
