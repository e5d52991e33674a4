// The checker's quicksort (QuickSortArrays) run on ranks instead of keys, with
// the same result to the last swap but without its two weak points:
//
// - Its recursion goes once into the smaller part and loops on the larger, so
//   the depth stays below the logarithm of the length.
// - Its scans skip whole stretches through a tree of the smallest and largest
//   rank of each block, so a partition that moves only a few entries costs
//   little however long its range. Lists made of a few ascending runs (the
//   findings of one test, then those of the next, on the same lines) made the
//   plain scans quadratic.
//
// Equal keys have equal ranks, so every comparison answers as with the keys,
// and the same entries are swapped in the same order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace orvalis {

// The smallest and largest rank of every block of a list, in a tree, brought
// up to date with the list's swaps when it is asked: the swaps of a partition
// come in runs within the same few blocks, which are then looked at once.
// Ranks of 32 or 64 bits.
template <class R>
class Rangbaum {
public:
    explicit Rangbaum(const std::vector<R>& raenge);
    // The first index from i on whose rank is at least p; -1 when none.
    int64_t ErsterAbMindestens(int64_t i, R p) const;
    // The last index up to j whose rank is at most p; -1 when none.
    int64_t LetzterBisHoechstens(int64_t j, R p) const;
    // The ranks at a and b were swapped.
    void Getauscht(size_t a, size_t b);

private:
    static constexpr size_t kBlock = 32;
    // The blocks swapped into since the tree was last asked, made anew.
    void Auffrischen() const;
    void Erneuere(size_t block) const;

    // A rank is below the length of its list, which has fewer than 2^32
    // entries: the tree keeps 32 bits of it.
    using W = std::conditional_t<(sizeof(R) > 4), uint32_t, R>;
    // Blocks waiting to be made anew before the tree is made anew anyway.
    static constexpr size_t kWartend = 64;

    const std::vector<R>& r_;
    size_t blaetter_ = 1;  // leaves of the tree: the number of blocks rounded up to a power of two
    mutable std::vector<W> max_, min_;
    mutable std::vector<uint32_t> geaendert_;  // blocks, each once
    mutable std::vector<uint8_t> istGeaendert_;
};
extern template class Rangbaum<int32_t>;
extern template class Rangbaum<uint64_t>;

// Sorts the ranks with the steps of QuickSortArrays(keys, 0, n - 1, items);
// tausche(i, j) is called for every swap the steps make (the ranks at i and j
// are swapped already), for the caller to swap its own lists alike.
template <class R, class Tausch>
void RangQuicksort(std::vector<R>& r, Tausch&& tausche) {
    if (r.size() < 2) return;
    Rangbaum<R> baum(r);
    // The plain scans, as long as they are short; then the tree.
    constexpr int kKurz = 16;
    auto zeichen = [&](int64_t k) -> R& {
        if (k < 0 || static_cast<size_t>(k) >= r.size()) throw std::out_of_range("quicksort");
        return r[static_cast<size_t>(k)];
    };
    struct Bereich {
        int64_t low, high;
    };
    std::vector<Bereich> offen;  // the smaller parts still to sort: at most one per level
    int64_t low = 0, high = static_cast<int64_t>(r.size()) - 1;
    for (;;) {
        while (low < high) {
            const R pivot = zeichen((low + high) / 2);
            int64_t i = low, j = high;
            for (;;) {
                for (int s = 0; zeichen(i) < pivot; ++s) {
                    if (s == kKurz) {
                        i = baum.ErsterAbMindestens(i, pivot);
                        if (i < 0) throw std::out_of_range("quicksort");
                        break;
                    }
                    ++i;
                }
                for (int s = 0; pivot < zeichen(j); ++s) {
                    if (s == kKurz) {
                        j = baum.LetzterBisHoechstens(j, pivot);
                        if (j < 0) throw std::out_of_range("quicksort");
                        break;
                    }
                    --j;
                }
                if (i > j) break;
                if (i < j) {
                    std::swap(r[static_cast<size_t>(i)], r[static_cast<size_t>(j)]);
                    baum.Getauscht(static_cast<size_t>(i), static_cast<size_t>(j));
                    tausche(static_cast<size_t>(i), static_cast<size_t>(j));
                }
                ++i;
                --j;
                if (i > j) break;
            }
            // The parts [low, j] and [i, high] are apart, so which goes first
            // changes nothing. The smaller is sorted first and the larger
            // waits: each waiting part at least halves the range at hand, so
            // fewer parts wait than the length has binary digits.
            if (j - low < high - i) {
                if (low < j) offen.push_back({i, high});
                else { low = i; continue; }
                high = j;
            } else {
                if (i < high) offen.push_back({low, j});
                else { high = j; continue; }
                low = i;
            }
        }
        if (offen.empty()) break;
        low = offen.back().low;
        high = offen.back().high;
        offen.pop_back();
    }
}

}  // namespace orvalis
