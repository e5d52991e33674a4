// CAB extraction over libmspack: the member found regardless of case in an
// archive kept open by the cache, written to a temporary name beside the
// destination and renamed into place. How the cache unpacks is told in
// cab_cache_internal.h and the files it names.
//
// An error while unpacking stays with libmspack's cursor: every later member of
// that folder fails until the folder is begun afresh. A place that refuses the
// bytes kept therefore never fails the unpacking (the next place takes them);
// a destination that refuses its member's bytes is this machine's fault, not
// the archive's, and the folder is begun afresh after it.
#include "installer/ExtractFileFromCab.h"

#include <algorithm>

#include "installer/cab_cache_internal.h"

namespace lodrin4 {

using namespace cab;

void CabCache::Impl::StopWorker() {
    if (job || !runs.empty()) stop.store(true);
    Settle();
    for (auto& run : runs)
        if (run->thread.joinable()) run->thread.join();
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

namespace {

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

bool IsSep(char c) { return c == '\\' || c == '/'; }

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
