// Altered copies of the Jet test databases, made by code: where a table's
// definition holds its row count, its columns and indexes, where its page map
// lies and where each row keeps a column's null bit (found with libmdb and the
// layout of a Jet 4 or ACE definition), and bytes written there.
//
//   const jetpatch::TableParts t = jetpatch::PartsOf(copy, "Asset Items");
//   jetpatch::WriteBytesAt(copy, t.columns.at("Cost"), std::string(1, '\x12'));   // a complex column
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace jetpatch {

// File offsets of the parts of a table whose definition fills one page.
struct TableParts {
    uint32_t definitionPage = 0;
    size_t rowCount = 0;                  // the row count (32-bit)
    std::map<std::string, size_t> columns;  // each column's entry (25 bytes: type at 0, extended flags at 16)
    std::vector<size_t> indexData;         // each index data entry (52 bytes: column numbers from 4)
    std::vector<size_t> indexes;             // each logical index entry (28 bytes: its number at 4, its data's at 8)
    size_t pageMap = 0, pageMapLength = 0;   // the page map
    std::vector<uint32_t> dataPages;      // the pages its rows lie on
};
TableParts PartsOf(const std::string& file, const std::string& table);

// For each row of the table: the file offset of the byte holding the column's
// null bit (set: a value) and the bit.
std::vector<std::pair<size_t, uint8_t>> NullBits(const std::string& file, const std::string& table,
                                                 const std::string& column);

// For each row of the table: the value of the variable-length column
// `column` made to reach over the values of the columns stored after it, up
// to and including `through` (which become empty), by moving the ends in the
// row's table of value places; the file offset and length of each row's value
// so widened. Bytes written there become the column's value.
std::vector<std::pair<size_t, size_t>> WidenValues(const std::string& file, const std::string& table,
                                                   const std::string& column, const std::string& through);

// The libmdb number of a column (by which indexes name it).
uint16_t ColumnNumber(const std::string& file, const std::string& table, const std::string& column);

// The properties of a table's columns (its "MR2" block of the list of
// tables, on one page): the value of a column's numeric property set; the
// property's name, wherever it stands in the names of the block, replaced by
// another of no more characters (the rest filled with U+0000, which ends the
// name for libmdb).
void SetColumnProperty(const std::string& file, const std::string& column, const std::string& property,
                      uint16_t value);
void RenameProperty(const std::string& file, const std::string& oldName, const std::string& newName);

void WriteBytesAt(const std::string& file, size_t offset, const std::string& bytes);
void Set32(const std::string& file, size_t offset, uint32_t value);
void Set16(const std::string& file, size_t offset, uint16_t value);
uint8_t Byte(const std::string& file, size_t offset);

}  // namespace jetpatch
