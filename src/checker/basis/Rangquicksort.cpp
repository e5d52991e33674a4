/*
 * Keeps, for a list of ranks cut into blocks of 32, a binary tree over the blocks holding each
 * block's smallest and largest rank, so the two searches can skip blocks that cannot match.
 * Getauscht only records which blocks a swap touched; each search first calls Auffrischen, which
 * recomputes those blocks and their ancestors. The tree reads the caller's vector by reference and
 * sees swaps there only once they are reported.
 */
#include "checker/basis/Rangquicksort.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace orvalis {

template <class R>
Rangbaum<R>::Rangbaum(const std::vector<R>& raenge) : r_(raenge) {
    // For 70 ranks: 3 blocks and 4 leaves; node k has children 2k and 2k+1, and the leaves start
    // at index blaetter_.
    const size_t bloecke = (r_.size() + kBlock - 1) / kBlock;
    while (blaetter_ < bloecke) blaetter_ *= 2;
    // Leaves past the last block stand for nothing: they never match.
    max_.assign(2 * blaetter_, std::numeric_limits<W>::lowest());
    min_.assign(2 * blaetter_, std::numeric_limits<W>::max());
    for (size_t b = 0; b < bloecke; ++b) {
        const size_t von = b * kBlock, bis = std::min(r_.size(), von + kBlock);
        max_[blaetter_ + b] = static_cast<W>(*std::max_element(r_.begin() + static_cast<std::ptrdiff_t>(von),
                                                r_.begin() + static_cast<std::ptrdiff_t>(bis)));
        min_[blaetter_ + b] = static_cast<W>(*std::min_element(r_.begin() + static_cast<std::ptrdiff_t>(von),
                                                r_.begin() + static_cast<std::ptrdiff_t>(bis)));
    }
    // Fills the inner nodes bottom-up; with a single leaf the loop does not run.
    for (size_t k = blaetter_ - 1; k >= 1; --k) {
        max_[k] = std::max(max_[2 * k], max_[2 * k + 1]);
        min_[k] = std::min(min_[2 * k], min_[2 * k + 1]);
    }
    istGeaendert_.assign(bloecke, 0);
}

template <class R>
void Rangbaum<R>::Auffrischen() const {
    for (size_t block : geaendert_) {
        istGeaendert_[block] = 0;
        Erneuere(block);
    }
    geaendert_.clear();
}

template <class R>
int64_t Rangbaum<R>::ErsterAbMindestens(int64_t i, R p) const {
    if (i < 0) i = 0;
    const size_t n = r_.size();
    if (static_cast<size_t>(i) >= n) return -1;
    Auffrischen();
    size_t block = static_cast<size_t>(i) / kBlock;
    // The rest of the first block itself.
    const size_t ende = std::min(n, (block + 1) * kBlock);
    for (size_t k = static_cast<size_t>(i); k < ende; ++k)
        if (r_[k] >= p) return static_cast<int64_t>(k);
    // The next block whose largest rank is at least p: up while the node is a
    // right child or too small, then right, then down to the leftmost match.
    size_t v = blaetter_ + block;
    for (;;) {
        // Climbing past the root means no block to the right can match.
        while (v & 1) {
            v >>= 1;
            if (v == 0) return -1;
        }
        ++v;
        if (max_[v] >= p) break;
    }
    while (v < blaetter_) v = max_[2 * v] >= p ? 2 * v : 2 * v + 1;
    block = v - blaetter_;
    for (size_t k = block * kBlock, e = std::min(n, (block + 1) * kBlock); k < e; ++k)
        if (r_[k] >= p) return static_cast<int64_t>(k);
    return -1;
}

template <class R>
int64_t Rangbaum<R>::LetzterBisHoechstens(int64_t j, R p) const {
    const size_t n = r_.size();
    if (j < 0 || n == 0) return -1;
    Auffrischen();
    if (static_cast<size_t>(j) >= n) j = static_cast<int64_t>(n) - 1;
    size_t block = static_cast<size_t>(j) / kBlock;
    for (int64_t k = j; k >= static_cast<int64_t>(block * kBlock); --k)
        if (r_[static_cast<size_t>(k)] <= p) return k;
    size_t v = blaetter_ + block;
    for (;;) {
        // Up while the node is a left child, then to its left sibling.
        while (!(v & 1)) {
            v >>= 1;
            // Reaching the root from its left child means no block lies to the left.
            if (v <= 1) return -1;
        }
        --v;
        if (min_[v] <= p) break;
    }
    while (v < blaetter_) v = min_[2 * v + 1] <= p ? 2 * v + 1 : 2 * v;
    block = v - blaetter_;
    for (int64_t k = static_cast<int64_t>(std::min(n, (block + 1) * kBlock)) - 1;
         k >= static_cast<int64_t>(block * kBlock); --k)
        if (r_[static_cast<size_t>(k)] <= p) return k;
    return -1;
}

template <class R>
void Rangbaum<R>::Getauscht(size_t a, size_t b) {
    const size_t ba = a / kBlock, bb = b / kBlock;
    // Both ranks in one block leave its minimum and maximum as they were, so nothing is recorded.
    if (ba == bb) return;  // the block holds the same ranks as before
    for (size_t block : {ba, bb}) {
        if (istGeaendert_[block]) continue;
        istGeaendert_[block] = 1;
        geaendert_.push_back(static_cast<uint32_t>(block));
    }
    // With 64 blocks waiting the tree is refreshed now, which bounds both the list and the work
    // left for the next search.
    if (geaendert_.size() >= kWartend) Auffrischen();
}

template <class R>
void Rangbaum<R>::Erneuere(size_t block) const {
    const size_t von = block * kBlock, bis = std::min(r_.size(), von + kBlock);
    W hoch = std::numeric_limits<W>::lowest(), tief = std::numeric_limits<W>::max();
    for (size_t k = von; k < bis; ++k) {
        hoch = std::max(hoch, static_cast<W>(r_[k]));
        tief = std::min(tief, static_cast<W>(r_[k]));
    }
    size_t v = blaetter_ + block;
    // The walk up stops at the first node whose values stay the same; its ancestors then cannot
    // change either.
    if (max_[v] == hoch && min_[v] == tief) return;
    max_[v] = hoch;
    min_[v] = tief;
    for (v >>= 1; v >= 1; v >>= 1) {
        const W h = std::max(max_[2 * v], max_[2 * v + 1]);
        const W t = std::min(min_[2 * v], min_[2 * v + 1]);
        if (max_[v] == h && min_[v] == t) break;
        max_[v] = h;
        min_[v] = t;
    }
}

template class Rangbaum<int32_t>;
template class Rangbaum<uint64_t>;

}  // namespace orvalis
