// Folders unpacked whole on threads of their own. A folder whose members the
// run's requests take out of the folder's order (a cabinet in reverse, or one
// that scatters the chapters) cannot be unpacked beside the caller's work a
// request at a time: its first request may lie at its end. Such folders are
// unpacked whole, each on a thread of its own with a decompressor of its
// own, side by side, and every member still to come goes to the places on
// the disk; a request waits only until its member is there. The threads
// touch only their decompressor and the places on the disk, made beforehand
// and written under diskMu.
#include <algorithm>

#include "installer/cab_cache_internal.h"

namespace lodrin4::cab {

namespace {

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
        CabCache::Impl::FolderRun& r = *cache.runs.emplace_back(std::move(run));
        try {
            for (size_t k : way) cache.planned[{set, k}] = &r;
            r.thread = std::thread(RunFolder, std::ref(cache), std::ref(r));
        } catch (...) {
            // No thread to be had: ended as it stands, so that Harvest lets it
            // go and the run unpacks the folder as it asks for its members.
            std::lock_guard<std::mutex> lock(cache.mu);
            r.ended = true;
        }
    }
}

}  // namespace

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
        if (run.thread.joinable()) run.thread.join();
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

}  // namespace lodrin4::cab
