// What goes to a thread. Once the run has said what it will ask for:
//
// - The next of its requests that needs unpacking, when it lies ahead of a
//   cursor in its folder, is unpacked into memory by the read-ahead's thread
//   (with the members still to come on the way to it, a step at a time)
//   while the run writes the member it has: the unpacking and the run's work
//   on each member overlap.
// - A folder whose members the requests take far out of the folder's order
//   is unpacked whole on a thread of its own (FolderRuns), keeping every
//   member still to come on the disk. That pays only where much of the folder
//   would otherwise be passed over and kept at one time, waiting to be asked
//   for (a quarter of its bytes or more): the run would wait for all of it to
//   be unpacked before the request that passes over it. A few
//   members out of order (the year databases, which lie at a cabinet's start
//   and are asked for last) are kept by the run's own pass, and the folder's
//   other members go straight from the unpacking to their destination, never
//   through the disk.
//
// What comes out of any request is the same as without either. Neither is
// done for a set of several parts, where unpacking may have to open the next
// part.
#include <algorithm>

#include "installer/cab_cache.h"

namespace lodrin4::cab {

namespace {

// The share of a folder's requested bytes that the run's own pass would keep
// at one time before they are asked for, past which a thread of its own pays.
constexpr int64_t kThreadPaysFrom = 4;   // a quarter

}  // namespace

void Cache::PlanFolders(CabSet& set) {
    if (!planned_.insert(&set).second) return;
    if (!requests_.Announced() || set.parts.size() != 1) return;
    // The run's own pass, request by request in the order said: each folder
    // unpacked forward; the members it passes over that are asked for later
    // are kept until then. The most bytes each folder would keep so at one
    // time, against the bytes asked for of it.
    const std::vector<std::u32string>& order = requests_.Order();
    std::vector<size_t> first(set.members.size(), SIZE_MAX);   // the first request for each member
    std::vector<size_t> asked;                                 // members, in the order first asked for
    for (size_t n = requests_.Next(); n < order.size(); ++n) {
        const long k = FindFolded(set, order[n]);
        if (k < 0 || first[static_cast<size_t>(k)] != SIZE_MAX) continue;
        const Member& m = set.members[static_cast<size_t>(k)];
        if (m.folder < 0 || m.length == 0) continue;
        first[static_cast<size_t>(k)] = asked.size();
        asked.push_back(static_cast<size_t>(k));
    }
    std::vector<std::vector<size_t>> byOffset(set.folderCount);   // each folder's members asked for
    for (size_t k : asked) byOffset[static_cast<size_t>(set.members[k].folder)].push_back(k);
    for (auto& in : byOffset)
        std::sort(in.begin(), in.end(), [&](size_t a, size_t b) { return set.members[a].offset < set.members[b].offset; });
    std::vector<size_t> passed(set.folderCount, 0);     // of byOffset: how far the pass has unpacked
    std::vector<char> kept(set.members.size(), 0);
    std::vector<int64_t> keeps(set.folderCount, 0), most(set.folderCount, 0), bytes(set.folderCount, 0);
    for (size_t t = 0; t < asked.size(); ++t) {
        const size_t k = asked[t];
        const Member& m = set.members[k];
        const size_t f = static_cast<size_t>(m.folder);
        bytes[f] += m.length;
        if (kept[k]) {
            keeps[f] -= m.length;   // delivered: its room goes back
            continue;
        }
        const std::vector<size_t>& in = byOffset[f];
        for (size_t& p = passed[f]; p < in.size() && set.members[in[p]].offset <= m.offset; ++p) {
            if (first[in[p]] <= t) continue;
            kept[in[p]] = 1;   // asked for later: kept till then
            keeps[f] += set.members[in[p]].length;
        }
        most[f] = std::max(most[f], keeps[f]);
    }
    std::vector<int> worth;
    for (size_t f = 0; f < set.folderCount; ++f)
        if (most[f] > 0 && most[f] * kThreadPaysFrom > bytes[f]) worth.push_back(static_cast<int>(f));
    // The places are made now, for the threads may not make them.
    if (worth.empty() || !PlacesOpen()) return;
    for (int f : worth) runs_.Queue(set, f);
}

std::optional<FolderRuns::Run> Cache::SetUpRun(CabSet& set, int folder) {
    // A folder the run has begun unpacking itself meanwhile stays the run's.
    if (set.begun.count(folder)) return std::nullopt;
    std::vector<size_t> way = Worth(set, folder, 0, UINT64_MAX);
    if (way.empty()) return std::nullopt;
    std::unique_ptr<Cursor> c = AnotherCursor(set);
    if (!c || !BeginAfresh(set, *c, folder, starts_)) return std::nullopt;
    return FolderRuns::Run{&set, std::move(c), std::move(way)};
}

void Cache::UnpackAhead(CabSet& set, const std::u32string& folded) {
    if (lookedAhead_ || !requests_.Announced() || set.parts.size() != 1 || readAhead_.Busy()) return;
    lookedAhead_ = true;
    if (!requests_.Reached(folded, kRequestsLookedAt)) return;   // not where the run said it would be
    const std::vector<std::u32string>& order = requests_.Order();
    long k = -1;
    for (size_t n = requests_.Next(); n < std::min(order.size(), requests_.Next() + kRequestsLookedAt) && k < 0; ++n) {
        const long found = FindFolded(set, order[n]);
        if (found < 0) continue;
        const size_t f = static_cast<size_t>(found);
        if (set.members[f].length == 0 || kept_.count({&set, f}) || !requests_.Wanted(set, f)) continue;
        if (runs_.Plans(set, f) || UnpackedAhead(set, f)) continue;
        k = found;
    }
    if (k < 0) return;
    const Member& m = set.members[static_cast<size_t>(k)];
    if (m.folder < 0 || !set.Sound(static_cast<size_t>(k))) return;   // its request fails as it stands
    auto& cs = set.cursors;
    auto at = std::find_if(cs.begin(), cs.end(), [&](const auto& c) { return c->folder == m.folder; });
    if (at != cs.end() && !GoesOnTo(**at, m)) return;
    std::vector<size_t> way = Worth(set, m.folder, at != cs.end() ? (*at)->offset : 0, m.offset);
    way.push_back(static_cast<size_t>(k));
    uint64_t bytes = 0;
    size_t step = 0;
    for (; step < way.size(); ++step) {
        const uint64_t length = set.members[way[step]].length;
        if (step > 0 && bytes + length > kReadAheadStep) break;
        bytes += length;
    }
    way.resize(step);
    uint64_t waiting = 0;   // unpacked ahead before, in memory still
    for (const Unpacked& u : unpackedAhead_) waiting += u.bytes.size();
    const int64_t room = std::max<int64_t>(static_cast<int64_t>(budget_) - memoryHeld_, 0);
    if (waiting + bytes > std::min<uint64_t>(kMostUnpackedAhead, static_cast<uint64_t>(room))) return;
    if (at == cs.end()) {
        // A folder not begun yet: set up here, by a free cursor or a new one.
        at = std::find_if(cs.begin(), cs.end(), [](const auto& c) { return c->folder < 0; });
        if (at == cs.end() && cs.size() < kMaxCursors) {
            if (std::unique_ptr<Cursor> fresh = AnotherCursor(set)) {
                cs.push_back(std::move(fresh));
                at = cs.end() - 1;
            }
        }
        if (at == cs.end() || !BeginAfresh(set, **at, m.folder, starts_)) return;
    }
    // The cursor goes with the job, out of the set, until it comes back.
    ReadAhead::Job job;
    job.set = &set;
    job.cursor = std::move(*at);
    cs.erase(at);
    job.members = std::move(way);
    if (!readAhead_.Start(job)) cs.push_back(std::move(job.cursor));
}

}  // namespace lodrin4::cab
