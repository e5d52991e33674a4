// Small helpers the whole checker leans on: file and folder tests, listings,
// the file-name part of a path, the sort of two parallel lists, padding.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "checker/basis/Rangquicksort.h"

namespace orvalis {

// True when a listing of the path (taken as a pattern: "*" and "?" match as in a
// listing) finds at least one normal file: no folder, no hidden file. An empty
// path, and any failure, give false.
bool FileExists(const std::string& path);

// True for an existing folder, with or without a trailing separator; false for
// a file, a missing path, an empty path and any failure.
bool DirectoryExists(const std::string& path);

// The normal files of the folder that match the pattern, as full paths (the
// folder, a "\" unless it already ends with a separator, the name), sorted by
// name. No match, or any failure: an empty list.
std::vector<std::string> GetFiles(const std::string& folder, const std::string& pattern);

// The text after the last "\" or "/"; without either, the text after the last
// ":"; without any of them, the whole path.
std::string GetFileName(const std::string& path);

// Padding with blanks to a width in characters; a longer text is never cut.
std::u16string PadLeft(const std::u16string& text, int32_t width);
std::u16string PadRight(const std::u16string& text, int32_t width);
std::string PadLeft(const std::string& text, int32_t width);   // UTF-8, counts characters
std::string PadRight(const std::string& text, int32_t width);  // UTF-8, counts characters

template <class T>
int32_t ArrayLength(const std::vector<T>& list) {
    return static_cast<int32_t>(list.size());
}

// The sort of two parallel lists by the keys. Keys compare as texts, unit by
// unit by code. This is a quicksort that is not stable: of two equal keys the
// order afterwards is the one its steps produce, and the error file shows that
// order, so the steps are kept exactly as they are. Of the two parts of a
// range the smaller is sorted by a call and the larger by the loop, so the
// calls nest no deeper than the length has binary digits.
template <class K, class I>
void QuickSortArrays(std::vector<K>& keys, int32_t low, int32_t high, std::vector<I>& items) {
    while (low < high) {
        const K pivot = keys.at(static_cast<size_t>((static_cast<int64_t>(low) + high) / 2));
        int32_t i = low;
        int32_t j = high;
        for (;;) {
            while (keys.at(static_cast<size_t>(i)) < pivot) ++i;
            while (pivot < keys.at(static_cast<size_t>(j))) --j;
            if (i > j) break;
            if (i < j) {
                std::swap(keys.at(static_cast<size_t>(i)), keys.at(static_cast<size_t>(j)));
                std::swap(items.at(static_cast<size_t>(i)), items.at(static_cast<size_t>(j)));
            }
            ++i;
            --j;
            if (i > j) break;
        }
        // [low, j] and [i, high] are apart: which is sorted first changes nothing.
        if (static_cast<int64_t>(j) - low < static_cast<int64_t>(high) - i) {
            if (low < j) QuickSortArrays(keys, low, j, items);
            low = i;
        } else {
            if (i < high) QuickSortArrays(keys, i, high, items);
            high = j;
        }
    }
}

// The ranks of the keys: 0 for the smallest, equal keys equal ranks.
template <class K>
std::vector<int32_t> Raenge(const std::vector<K>& keys) {
    std::vector<int32_t> folge(keys.size());
    for (size_t k = 0; k < folge.size(); ++k) folge[k] = static_cast<int32_t>(k);
    std::sort(folge.begin(), folge.end(), [&](int32_t a, int32_t b) {
        return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
    std::vector<int32_t> rang(keys.size());
    int32_t r = 0;
    for (size_t k = 0; k < folge.size(); ++k) {
        if (k > 0 && keys[static_cast<size_t>(folge[k - 1])] < keys[static_cast<size_t>(folge[k])]) ++r;
        rang[static_cast<size_t>(folge[k])] = r;
    }
    return rang;
}

// Sorts both lists by the keys when they have the same length; otherwise leaves
// them as they are. The result is that of QuickSortArrays(keys, 0, n - 1,
// items), equal keys included, in time that grows with n log n even for the
// lists of a few ascending runs on which the plain steps take n squared.
template <class K, class I>
void SortArrays(std::vector<K>& keys, std::vector<I>& items) {
    if (keys.size() != items.size()) return;
    std::vector<int32_t> rang = Raenge(keys);
    RangQuicksort(rang, [&](size_t i, size_t j) {
        std::swap(keys[i], keys[j]);
        std::swap(items[i], items[j]);
    });
}

}  // namespace orvalis
