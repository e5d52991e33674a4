// Which folders of a cabinet pay for a thread of their own (FolderRuns).
#include "installer/cab_plan.h"

#include <algorithm>
#include <cstdint>

namespace lodrin4::cab {

namespace {

// The share of a folder's requested bytes that the run's own pass would keep
// at one time before they are asked for, past which a thread of its own pays.
constexpr int64_t kThreadPaysFrom = 4;   // a quarter

}  // namespace

std::vector<int> FoldersWorthAThread(const CabSet& set, const std::vector<std::u32string>& order, size_t from) {
    // The run's own pass, request by request in the order said: each folder
    // unpacked forward; the members it passes over that are asked for later
    // are kept until then. The most bytes each folder would keep so at one
    // time, against the bytes asked for of it.
    std::vector<size_t> first(set.members.size(), SIZE_MAX);   // the first request for each member
    std::vector<size_t> asked;                                 // members, in the order first asked for
    for (size_t n = from; n < order.size(); ++n) {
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
    return worth;
}

}  // namespace lodrin4::cab
