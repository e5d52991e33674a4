/*
 * Locates, in a copy of a Jet 4 or ACE file, the file offsets of a table's definition parts, of
 * its rows' null bits and variable-length value places, and of a column property's value, so that
 * bytes can be written there. Each lookup opens the file through OpenTable, which uses libmdb to
 * find the table, its columns and its rows. The definition page itself is read as raw bytes and
 * walked with fixed entry sizes. The writers at the end each open the file for one in-place write,
 * so callers read offsets first and patch afterwards.
 */
#include "jet_patch.h"

#include <gtest/gtest.h>

#include <glib.h>   // before mdbtools.h, which puts it inside extern "C"
#include <mdbtools.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "support/test_files.h"

namespace jetpatch {

namespace {

// Turns page numbers into file offsets: page 3 starts at byte 12288.
constexpr size_t kPage = 4096;

// Little-endian: the bytes 01 02 03 04 at `at` give 0x04030201. The caller must leave four bytes
// after `at`.
uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A table of the file, opened with libmdb, with its columns.
struct OpenTable {
    // Declared before t, so t is freed before the handle it was read from is closed, also when the
    // constructor throws.
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> mdb{nullptr, mdb_close};
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> t{nullptr, mdb_free_tabledef};
    OpenTable(const std::string& file, const std::string& table) {
        mdb.reset(mdb_open(file.c_str(), MDB_NOFLAGS));
        if (!mdb || mdb->f->jet_version == MDB_VER_JET3 || !mdb_read_catalog(mdb.get(), MDB_TABLE))
            throw std::runtime_error("not a Jet 4 or ACE file: " + file);
        // Only the first catalogue entry with that name is opened.
        for (unsigned i = 0; i < mdb->num_catalog && !t; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (e->object_type == MDB_TABLE && table == e->object_name) t.reset(mdb_read_table(e));
        }
        if (!t || !mdb_read_columns(t.get())) throw std::runtime_error("no table " + table);
    }
    // Looks up by position in libmdb's column list, not by name.
    MdbColumn* ColumnNamed(size_t i) const { return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i)); }
    const MdbColumn& ColumnNamed(const std::string& name) const {
        for (unsigned i = 0; i < t->num_cols; ++i)
            if (name == ColumnNamed(i)->name) return *ColumnNamed(i);
        throw std::runtime_error("no column " + name);
    }
};

}  // namespace

TableParts PartsOf(const std::string& file, const std::string& table) {
    OpenTable o(file, table);
    const std::string bytes = testutil::ReadBytes(file);
    TableParts parts;
    parts.definitionPage = static_cast<uint32_t>(o.t->entry->table_pg);
    const size_t base = size_t(parts.definitionPage) * kPage;
    const std::string def = bytes.substr(base, kPage);
    // A nonzero value at 4 marks a definition that goes on past this page, which is refused.
    if (Le32(def, 4) != 0) throw std::runtime_error("a definition of more than one page");
    // This is an offset in the file, not a count: the row count lies 16 bytes into the definition.
    parts.rowCount = base + 16;
    const uint32_t columns = Le16(def, 45), indexes = Le32(def, 47), dataCount = Le32(def, 51);
    // Skips the fixed head and 12 bytes per index data entry. With dataCount 2, the column entries
    // begin at 87.
    size_t pos = 63 + 12 * size_t(dataCount);
    std::vector<uint16_t> nummern;
    // Each 25-byte column entry keeps its number at +5, which is matched to libmdb's col_num to
    // give the entry its name.
    for (uint32_t i = 0; i < columns; ++i, pos += 25) {
        const uint16_t num = Le16(def, pos + 5);
        for (unsigned c = 0; c < o.t->num_cols; ++c)
            if (o.ColumnNamed(c)->col_num == num) parts.columns[o.ColumnNamed(c)->name] = base + pos;
    }
    // Column names follow, each a 16-bit byte length and then the name. Skipping them lands on the
    // index data entries.
    for (uint32_t i = 0; i < columns; ++i) pos += 2 + Le16(def, pos);
    for (uint32_t i = 0; i < dataCount; ++i, pos += 52) parts.indexData.push_back(base + pos);
    for (uint32_t i = 0; i < indexes; ++i, pos += 28) parts.indexes.push_back(base + pos);
    // The walk must end within the one page read, or the offsets recorded would lie past the
    // definition.
    if (pos > kPage) throw std::runtime_error("a definition of more than one page");

    void* buf = nullptr;
    int start = 0;
    size_t length = 0;
    // The page sits in the bits above the low 8, so 0x0305 gives page 3 and the file offset 12288
    // + start.
    const int pageMapRow = static_cast<int>(Le32(def, 55));
    if (mdb_find_pg_row(o.mdb.get(), pageMapRow, &buf, &start, &length) != 0)
        throw std::runtime_error("no page map");
    parts.pageMap = size_t(pageMapRow >> 8) * kPage + size_t(start);
    parts.pageMapLength = length;
    mdb_rewind_table(o.t.get());
    // Adds a page only when a row's page differs from the previous row's, so a run of rows on one
    // page gives one entry.
    while (mdb_fetch_row(o.t.get()))
        if (parts.dataPages.empty() || parts.dataPages.back() != o.t->cur_phys_pg)
            parts.dataPages.push_back(o.t->cur_phys_pg);
    return parts;
}

std::vector<std::pair<size_t, uint8_t>> NullBits(const std::string& file, const std::string& table,
                                                 const std::string& column) {
    OpenTable o(file, table);
    const int num = o.ColumnNamed(column).col_num;
    std::vector<std::pair<size_t, uint8_t>> out;
    mdb_rewind_table(o.t.get());
    while (mdb_fetch_row(o.t.get())) {
        int start = 0;
        size_t length = 0;
        // The row just fetched is cur_row - 1. Its start and length are then used to read pg_buf
        // as that row's page.
        if (mdb_find_row(o.mdb.get(), static_cast<int>(o.t->cur_row - 1), &start, &length) != 0)
            throw std::runtime_error("a row cannot be found");
        // Only the low 13 bits are kept as the row's offset within the page.
        start &= 0x1fff;
        // The row's first two bytes give its column count, which sizes the null mask at its end:
        // 10 columns give 2 mask bytes.
        const unsigned columnCount = o.mdb->pg_buf[start] | (o.mdb->pg_buf[start + 1] << 8);
        const size_t maskAt = size_t(start) + length - (columnCount + 7) / 8;
        // Column 9 is bit 0x02 of the second mask byte.
        out.emplace_back(size_t(o.t->cur_phys_pg) * kPage + maskAt + size_t(num / 8), uint8_t(1u << (num % 8)));
    }
    return out;
}

std::vector<std::pair<size_t, size_t>> WidenValues(const std::string& file, const std::string& table,
                                                   const std::string& column, const std::string& through) {
    std::vector<std::pair<size_t, size_t>> out;
    std::vector<std::pair<size_t, uint16_t>> writes;
    {
        OpenTable o(file, table);
        const MdbColumn& c = o.ColumnNamed(column);
        const MdbColumn& last = o.ColumnNamed(through);
        if (c.is_fixed || last.is_fixed || last.var_col_num <= c.var_col_num)
            throw std::runtime_error("not two variable-length columns in their order");
        mdb_rewind_table(o.t.get());
        while (mdb_fetch_row(o.t.get())) {
            int start = 0;
            size_t length = 0;
            if (mdb_find_row(o.mdb.get(), static_cast<int>(o.t->cur_row - 1), &start, &length) != 0)
                throw std::runtime_error("a row cannot be found");
            start &= 0x1fff;
            // From the row's end back: the null mask, the count of variable
            // values, then the place of each (from the row's start), the first last.
            const size_t page = size_t(o.t->cur_phys_pg) * kPage;
            const unsigned columnCount = o.mdb->pg_buf[start] | (o.mdb->pg_buf[start + 1] << 8);
            // rowEnd is the row's last byte. The 16-bit count of variable values lies just before
            // the null mask.
            const size_t rowEnd = size_t(start) + length - 1, mask = (columnCount + 7) / 8;
            const unsigned varCount = o.mdb->pg_buf[rowEnd - mask - 1] | (o.mdb->pg_buf[rowEnd - mask] << 8);
            if (last.var_col_num >= varCount) throw std::runtime_error("a row without the columns");
            // Places run backwards from just below the count: entry 0 at rowEnd - mask - 3, entry
            // 1 two bytes lower.
            auto placeAt = [&](unsigned i) { return rowEnd - mask - 3 - 2 * i; };
            auto place = [&](unsigned i) {
                return unsigned(o.mdb->pg_buf[placeAt(i)] | (o.mdb->pg_buf[placeAt(i) + 1] << 8));
            };
            const unsigned from = place(c.var_col_num), to = place(last.var_col_num + 1);
            // With places 10, 14, 20 and 27 for variable columns 1 to 4, and `through` as column
            // 3, columns 2 and 3 get 27. They become empty, and column 1 spans 17 bytes from 10.
            for (unsigned i = c.var_col_num + 1; i <= last.var_col_num; ++i)
                writes.emplace_back(page + placeAt(i), static_cast<uint16_t>(to));
            out.emplace_back(page + size_t(start) + from, size_t(to - from));
        }
    }
    for (const auto& [at, value] : writes) Set16(file, at, value);
    return out;
}

uint16_t ColumnNumber(const std::string& file, const std::string& table, const std::string& column) {
    return static_cast<uint16_t>(OpenTable(file, table).ColumnNamed(column).col_num);
}

namespace {

// Appends a zero byte after each ASCII character, so "Cost" becomes 8 bytes.
std::string Utf16(const std::string& ascii) {
    std::string s;
    for (char c : ascii) s += std::string{c, '\0'};
    return s;
}

}  // namespace

void SetColumnProperty(const std::string& file, const std::string& column, const std::string& property,
                      uint16_t value) {
    const std::string bytes = testutil::ReadBytes(file);
    for (size_t mr2 = bytes.find(std::string("MR2\0", 4)); mr2 != std::string::npos;
         mr2 = bytes.find(std::string("MR2\0", 4), mr2 + 1)) {
        // Index of the property's name in this block's name list. It stays -1 until found, so
        // column chunks before the list are passed over.
        int number = -1;
        for (size_t pos = mr2 + 4; pos + 6 <= bytes.size();) {
            const uint32_t length = Le32(bytes, pos);
            const uint16_t kind = Le16(bytes, pos + 4);
            // A chunk shorter than its own head, or one running past the file, ends the walk of
            // this block.
            if (length < 6 || pos + length > bytes.size()) break;
            if (kind == 0x80) {
                int k = 0;
                for (size_t q = pos + 6; q + 2 <= pos + length; ++k) {
                    const uint16_t n = Le16(bytes, q);
                    if (bytes.compare(q + 2, n, Utf16(property)) == 0 && n == 2 * property.size()) number = k;
                    q += 2 + n;
                }
            } else if (kind <= 2 && number >= 0) {
                // The column's name is at +12, with its byte length at +10.
                const uint16_t n = Le16(bytes, pos + 10);
                if (n == 2 * column.size() && bytes.compare(pos + 12, n, Utf16(column)) == 0) {
                    // Each entry has its length at +0, the name index at +4, the value's size at
                    // +6 and the value from +8.
                    for (size_t r = pos + 12 + n; r + 8 <= pos + length;) {
                        const uint16_t rl = Le16(bytes, r);
                        if (rl < 8) break;
                        const uint16_t groesse = Le16(bytes, r + 6);
                        // Only 2- or 4-byte values are set. A 4-byte value gets `value` in its low
                        // half and 0 in its high half, so 5 becomes 05 00 00 00.
                        if (static_cast<int>(Le16(bytes, r + 4)) == number && (groesse == 2 || groesse == 4)) {
                            Set16(file, r + 8, value);
                            if (groesse == 4) Set16(file, r + 10, 0);
                            // Stops at the first match, so any later block naming the same column
                            // is left unchanged.
                            return;
                        }
                        r += rl;
                    }
                }
            }
            pos += length;
        }
    }
    throw std::runtime_error("no property " + property + " of column " + column);
}

void RenameProperty(const std::string& file, const std::string& oldName, const std::string& newName) {
    const std::string bytes = testutil::ReadBytes(file);
    // Takes the first place anywhere in the file where the name appears in UTF-16.
    const size_t offset = bytes.find(Utf16(oldName));
    if (offset == std::string::npos || newName.size() > oldName.size()) throw std::runtime_error("no property " + oldName);
    // Pads with zeros to the old length, so nothing after the name moves: "Format" to "Fmt" writes
    // 6 name bytes and 6 zeros.
    WriteBytesAt(file, offset, Utf16(newName) + std::string(2 * (oldName.size() - newName.size()), '\0'));
}

void WriteBytesAt(const std::string& file, size_t offset, const std::string& bytes) {
    // Opening for both reading and writing keeps the file's length and content and overwrites only
    // these bytes.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open, seek or write each leave the stream failed and are reported here.
    if (!f) throw std::runtime_error("cannot write " + file);
}

// Writes 0x01020304 as 04 03 02 01.
void Set32(const std::string& file, size_t offset, uint32_t v) {
    WriteBytesAt(file, offset, {char(v), char(v >> 8), char(v >> 16), char(v >> 24)});
}

void Set16(const std::string& file, size_t offset, uint16_t v) { WriteBytesAt(file, offset, {char(v), char(v >> 8)}); }

// Reads the whole file for one byte. at() throws for an offset past its end.
uint8_t Byte(const std::string& file, size_t offset) { return static_cast<uint8_t>(testutil::ReadBytes(file).at(offset)); }

}  // namespace jetpatch
