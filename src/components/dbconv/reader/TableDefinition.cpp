/*
 * Collects a table definition's bytes by following its chain of pages, then parses them into
 * columns, index data and logical indexes. DefinitionBytes asks the `page` callback for each page
 * and checks its size and kind. It keeps the first page whole and each later page from offset 8.
 * ParseTableDefinition walks those bytes once with a Cursor, in the file's order: header counts,
 * skipped per-index-data entries, column entries, column names, index data entries, logical index
 * entries and index names. OffsetsOf supplies the positions for Jet 3 or Jet 4/ACE. A short read
 * or an implausible count gives nothing rather than a partial definition.
 */
#include "components/dbconv/reader/TableDefinition.h"

#include "components/dbconv/reader/JetWerte.h"

namespace dbconv::reader {

namespace {

constexpr unsigned char kDefinitionPage = 0x02;
constexpr size_t kContinuation = 8;          // where a continuation page's share begins
constexpr size_t kIndexColumns = 10;         // key columns an index data entry has room for
// A key slot holding this value is empty and is not added to the index's columns.
constexpr uint16_t kUnusedColumn = 0xFFFF;
// Far beyond what Jet allows (255 columns, 32 indexes): a count above is damage.
constexpr uint32_t kMostColumns = 4096;
constexpr uint32_t kMostIndexes = 1024;

// The offsets of a definition that differ between Jet 3 and Jet 4 / ACE.
struct Offsets {
    // rows, the three counts and firstEntry are offsets in the definition's header; indexRowEntry
    // is the size of each per-index-data entry skipped before the columns.
    size_t rows, columnCount, indexCount, indexDataCount, firstEntry, indexRowEntry;
    // columnEntry is the size of one column entry; the other three are offsets within it.
    size_t columnEntry, columnNumber, columnFlags, columnLength;
    // indexDataEntry is the size of one index data entry, indexDataSkip where its first key slot
    // lies and indexFlags its flag byte.
    size_t indexDataEntry, indexDataSkip, indexFlags;
    // indexEntry is the size of one logical index entry; the other two are offsets within it.
    size_t indexEntry, indexDataNumber, indexType;
    // The width of a name's length prefix: 1 byte in Jet 3, 2 in Jet 4 and ACE.
    size_t nameLengthBytes;
};

const Offsets& OffsetsOf(const DefinitionLayout& l) {
    // These tables are positional aggregates, so their values follow the struct's field order;
    // reordering the fields silently shifts every value.
    static const Offsets jet3{12, 25, 27, 31, 43, 8, 18, 1, 13, 16, 39, 0, 38, 20, 4, 19, 1};
    static const Offsets jet4{16, 45, 47, 51, 63, 12, 25, 5, 15, 23, 52, 4, 46, 28, 8, 23, 2};
    return l.jet3 ? jet3 : jet4;
}

// Reads forward through the definition's bytes; any read past their end
// marks the reader as short.
class Cursor {
public:
    explicit Cursor(std::string_view b) : b_(b) {}
    // The pos_ <= size test keeps the subtraction from wrapping. Once the reader is short, every
    // later Has and Take fails.
    bool Has(size_t n) const { return !kurz_ && pos_ <= b_.size() && b_.size() - pos_ >= n; }
    // Returns a pointer into the viewed bytes, valid only while the caller's buffer lives; nullptr
    // when fewer than n bytes remain.
    const unsigned char* Take(size_t n) {
        if (!Has(n)) {
            kurz_ = true;
            return nullptr;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(b_.data()) + pos_;
        pos_ += n;
        return p;
    }

private:
    std::string_view b_;
    size_t pos_ = 0;
    bool kurz_ = false;
};

}  // namespace

// The n == 0 test reads the first page even when firstPage is 0. After that, a next-page number of
// 0 ends the chain. On Jet 4, a two-page chain gives 4096 + 4088 = 8184 bytes.
std::optional<std::string> DefinitionBytes(uint32_t firstPage, const DefinitionLayout& layout, uint64_t maxPages,
                                           const std::function<std::optional<std::string>(uint32_t)>& page) {
    std::string out;
    uint32_t next = firstPage;
    for (uint64_t n = 0; n == 0 || next != 0; ++n) {
        // Stops a chain that loops back on itself. A maxPages of 0 gives nothing even for a
        // one-page definition.
        if (n >= maxPages) return std::nullopt;
        const std::optional<std::string> p = page(next);
        // The size check also guarantees that offsets 4..7 exist before the next-page number is
        // read from them.
        if (!p || p->size() != layout.pageSize() || static_cast<unsigned char>((*p)[0]) != kDefinitionPage)
            return std::nullopt;
        const auto* b = reinterpret_cast<const unsigned char*>(p->data());
        out.append(*p, n == 0 ? 0 : kContinuation, std::string::npos);
        next = Le32(b + 4);
    }
    return out;
}

std::optional<TableDefinition> ParseTableDefinition(std::string_view bytes, const DefinitionLayout& layout) {
    const Offsets& o = OffsetsOf(layout);
    // Every header field read below lies before firstEntry; for example, the Jet 4 index data
    // count at 51..54 is below 63.
    if (bytes.size() < o.firstEntry) return std::nullopt;
    const auto* kopf = reinterpret_cast<const unsigned char*>(bytes.data());
    TableDefinition d;
    d.rows = Le32(kopf + o.rows);
    const uint32_t spalten = Le16(kopf + o.columnCount);
    const uint32_t indexe = Le32(kopf + o.indexCount);
    const uint32_t indexdaten = Le32(kopf + o.indexDataCount);
    // Rejecting counts here bounds the allocations and loops below on damaged input.
    if (spalten > kMostColumns || indexe > kMostIndexes || indexdaten > kMostIndexes) return std::nullopt;

    Cursor c(bytes);
    // Skips the header and one entry per index data. If this runs short, the cursor is marked and
    // the first later Take fails.
    c.Take(o.firstEntry + size_t(indexdaten) * o.indexRowEntry);
    for (uint32_t i = 0; i < spalten; ++i) {
        const unsigned char* e = c.Take(o.columnEntry);
        if (!e) return std::nullopt;
        ColumnDefinition s;
        s.type = e[0];
        s.number = Le16(e + o.columnNumber);
        s.flags = e[o.columnFlags];
        // Jet 3 column entries have no extended flag byte, so a column there is never
        // Calculated().
        s.extendedFlags = layout.jet3 ? 0 : e[o.columnFlags + 1];
        s.length = static_cast<int16_t>(Le16(e + o.columnLength));
        d.columns.push_back(s);
    }
    // Reads a length prefix and then that many bytes. The bytes are kept as stored, not decoded.
    auto name = [&]() -> std::optional<std::string> {
        const unsigned char* l = c.Take(o.nameLengthBytes);
        if (!l) return std::nullopt;
        const size_t n = o.nameLengthBytes == 1 ? l[0] : Le16(l);
        const unsigned char* t = c.Take(n);
        if (!t) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(t), n);
    };
    // Column names are read only to move the cursor past them and are thrown away.
    for (uint32_t i = 0; i < spalten; ++i)
        if (!name()) return std::nullopt;
    for (uint32_t i = 0; i < indexdaten; ++i) {
        const unsigned char* e = c.Take(o.indexDataEntry);
        if (!e) return std::nullopt;
        IndexData x;
        // Ten slots, 3 bytes apart, each starting with a 2-byte column number. On Jet 4, slot k
        // lies at 4 + 3k, so slot 9 is at 31.
        for (size_t k = 0; k < kIndexColumns; ++k) {
            const uint16_t nr = Le16(e + o.indexDataSkip + 3 * k);
            if (nr != kUnusedColumn) x.columns.push_back(nr);
        }
        x.flags = e[o.indexFlags];
        d.indexData.push_back(x);
    }
    for (uint32_t i = 0; i < indexe; ++i) {
        const unsigned char* e = c.Take(o.indexEntry);
        if (!e) return std::nullopt;
        LogicalIndex x;
        // dataNumber is kept as stored; nothing here checks it against the size of indexData.
        x.dataNumber = Le32(e + o.indexDataNumber);
        x.type = e[o.indexType];
        d.indexes.push_back(x);
    }
    // All index names follow all index entries in the same order, so the i-th name belongs to
    // indexes[i].
    for (uint32_t i = 0; i < indexe; ++i) {
        std::optional<std::string> n = name();
        if (!n) return std::nullopt;
        d.indexes[i].name = std::move(*n);
    }
    return d;
}

}  // namespace dbconv::reader
