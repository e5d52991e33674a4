// The next request unpacked ahead. Once the run has said what it will ask
// for, the next of its requests that needs unpacking, when it lies ahead of a
// cursor in its folder, is unpacked into memory by a thread of the cache's
// own (with the members still to come on the way to it, a step at a time)
// while the caller gets on with the member it has: unpacking and the
// caller's work on each member overlap. Every call into the cache first
// waits for that thread (Settle), so the thread and the caller never touch
// a cursor at the same time.
#include <algorithm>

#include "installer/cab_cache_internal.h"

namespace lodrin4 {

using namespace cab;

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

void CabCache::Impl::Work() {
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

bool CabCache::Impl::Hand(Job j) {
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

void CabCache::Impl::Settle() {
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

namespace cab {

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

}  // namespace cab
}  // namespace lodrin4
