// A usage map: the bitmap by which a table (or the file) names the pages it
// owns. Of the first kind (0) it is a start page and the bitmap itself, of
// the second (1) a list of map pages, each bitmapping the next stretch of
// (page size - 4) * 8 pages from its offset 4.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dbconv::reader {

// The highest page the map names (0 when it names none). Nothing when the
// map is of neither kind, too short for its kind, or names a map page that
// `page` cannot give (beyond the file's end).
std::optional<uint64_t> HighestMappedPage(std::string_view map, size_t pageSize,
                                          const std::function<std::optional<std::string>(uint32_t)>& page);

}  // namespace dbconv::reader
