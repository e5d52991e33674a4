/*
 * Keeps the announced names case-folded, each with a count of requests still to come, along with
 * the names in the order given. Wanted goes by these counts once names are announced, and by the
 * member's served flag otherwise. Served lowers a count but never below zero. Reached moves next_
 * forward past a match within the window.
 */
#include "installer/cab_requests.h"

#include <algorithm>

#include "platform/files.h"

namespace lodrin4::cab {

void Requests::Announce(const std::vector<std::string>& names) {
    announced_ = true;
    for (const std::string& n : names) {
        // One leading "@" is dropped, so "@a.mdb" and "a.mdb" count as the same name.
        std::u32string folded = plat::FoldCase(!n.empty() && n.front() == '@' ? n.substr(1) : n);
        ++toCome_[folded];
        order_.push_back(std::move(folded));
    }
}

bool Requests::Wanted(const CabSet& set, size_t k) const {
    if (!Reachable(set, k)) return false;
    if (!announced_) return !set.members[k].served;
    return StillToCome(set.members[k].folded) > 0;
}

void Requests::Served(const std::u32string& folded) {
    auto it = toCome_.find(folded);
    if (it != toCome_.end() && it->second > 0) --it->second;
}

int64_t Requests::StillToCome(const std::u32string& folded) const {
    auto it = toCome_.find(folded);
    return it == toCome_.end() ? 0 : std::max<int64_t>(it->second, 0);
}

int64_t Requests::BytesToCome(const CabSet& set) const {
    int64_t bytes = 0;
    for (const auto& [folded, count] : toCome_) {
        const long k = FindFolded(set, folded);
        // For example, a name still to come twice with length 500 adds 1000; names not in the set
        // add nothing.
        if (k >= 0 && count > 0) bytes += count * int64_t(set.members[static_cast<size_t>(k)].length);
    }
    return bytes;
}

bool Requests::Reached(const std::u32string& folded, size_t window) {
    const size_t end = std::min(order_.size(), next_ + window);
    for (size_t at = next_; at < end; ++at) {
        // The first match in the window counts, and the requests between next_ and it are passed
        // over as well.
        if (order_[at] == folded) {
            next_ = at + 1;
            return true;
        }
    }
    return false;
}

}  // namespace lodrin4::cab
