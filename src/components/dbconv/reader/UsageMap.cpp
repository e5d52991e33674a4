/*
 * Finds the highest page a usage map names. A kind 0 map carries its start page and bitmap inline,
 * and bit k counts from that start page. A kind 1 map lists 4-byte map page numbers after its kind
 * byte. Each listed map page's bitmap, from offset 4, covers the i-th stretch of pages, and the
 * largest result over all of them is returned.
 */
#include "components/dbconv/reader/UsageMap.h"

#include <algorithm>

#include "components/dbconv/reader/JetWerte.h"

namespace dbconv::reader {

namespace {

constexpr size_t kInlineHead = 5;   // the kind and the start page
constexpr size_t kMapPageHead = 4;

// The highest set bit of a bitmap, counted from its first byte's lowest bit.
std::optional<uint64_t> HighestBit(std::string_view bits) {
    // Scans from the last byte back, so the first nonzero byte holds the highest bit. For bytes
    // {0x00, 0x05}: i = 1, b = 5, k falls from 7 to 2, giving 10.
    for (size_t i = bits.size(); i-- > 0;) {
        const auto b = static_cast<unsigned char>(bits[i]);
        if (!b) continue;
        int k = 7;
        while (!(b & (1u << k))) --k;
        return uint64_t(i) * 8 + uint64_t(k);
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint64_t> HighestMappedPage(std::string_view map, size_t pageSize,
                                          const std::function<std::optional<std::string>(uint32_t)>& page) {
    if (map.empty()) return std::nullopt;
    const auto* m = reinterpret_cast<const unsigned char*>(map.data());
    if (m[0] == 0) {
        if (map.size() < kInlineHead) return std::nullopt;
        const std::optional<uint64_t> bit = HighestBit(map.substr(kInlineHead));
        // A start page of 100 with highest bit 10 gives 110. A bitmap with no set bit gives 0, not
        // nothing.
        return bit ? Le32(m + 1) + *bit : 0;
    }
    if (m[0] != 1) return std::nullopt;
    // With 4096-byte pages, each map page covers 4092 * 8 = 32736 pages.
    const uint64_t stretch = uint64_t(pageSize - kMapPageHead) * 8;
    uint64_t highest = 0;
    for (size_t i = 0; 1 + 4 * i + 4 <= map.size(); ++i) {
        const uint32_t mapPage = Le32(m + 1 + 4 * i);
        // A zero entry is skipped, but its position i still counts, so later entries keep their
        // own stretch.
        if (mapPage == 0) continue;
        const std::optional<std::string> p = page(mapPage);
        if (!p || p->size() != pageSize) return std::nullopt;
        if (const std::optional<uint64_t> bit = HighestBit(std::string_view(*p).substr(kMapPageHead)))
            highest = std::max(highest, i * stretch + *bit);
    }
    return highest;
}

}  // namespace dbconv::reader
