// A table's definition as a Jet or ACE file stores it, read from its bytes
// rather than through libmdb: the columns' attributes that libmdb does not
// keep (the extended flags that mark a calculated column), and the indexes
// with the columns of each, matched as the file matches them (a logical
// index names the index data it uses by number; several may share one).
// libmdb matches them by a number that is not always that one, and drops an
// index it cannot match without a word.
//
// A definition fills one page and, when longer, continues on further pages
// of the same kind, each named by the one before (offset 4) and holding more
// of the definition from its offset 8 on.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbconv::reader {

// Where the pieces of a definition lie: Jet 3 (2 KB pages) or Jet 4 and ACE.
struct DefinitionLayout {
    bool jet3 = false;
    size_t pageSize() const { return jet3 ? 2048 : 4096; }
};

struct ColumnDefinition {
    uint8_t type = 0;          // the stored type (libmdb's MDB_TEXT ...)
    uint16_t number = 0;       // the column's number, by which indexes name it
    uint8_t flags = 0;         // 0x01 fixed length, 0x04 counter ...
    uint8_t extendedFlags = 0; // Jet 4 and ACE: 0xC0 calculated
    int16_t length = 0;
    bool Calculated() const { return (extendedFlags & 0xC0) != 0; }
};

// An index's data: its key columns (column numbers) and flags (0x01 unique).
struct IndexData {
    std::vector<uint16_t> columns;
    uint8_t flags = 0;
    bool Unique() const { return (flags & 0x01) != 0; }
};

// An index as the table names it.
struct LogicalIndex {
    std::string name;       // the stored bytes of its name (code page or UTF-16LE)
    uint32_t dataNumber = 0;
    uint8_t type = 0;       // 1 primary key, 2 the other end of a relationship
};

struct TableDefinition {
    uint32_t rows = 0;
    std::vector<ColumnDefinition> columns;
    std::vector<IndexData> indexData;
    std::vector<LogicalIndex> indexes;
};

// The definition's bytes from its first page on: that page whole, then each
// continuation from its offset 8. `page` answers a page's bytes, or nothing
// for a page the file does not hold. Nothing when a page of the chain is
// missing or not a definition page, or the chain runs longer than `maxPages`
// (a chain in a circle).
std::optional<std::string> DefinitionBytes(uint32_t firstPage, const DefinitionLayout& layout, uint64_t maxPages,
                                           const std::function<std::optional<std::string>(uint32_t)>& page);

// Reads the definition's bytes. Nothing when they end before the definition
// does, or a count is beyond what a table can hold.
std::optional<TableDefinition> ParseTableDefinition(std::string_view bytes, const DefinitionLayout& layout);

}  // namespace dbconv::reader
