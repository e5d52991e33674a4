/*
 * Builds fixed-column record text for tests. A Record holds one string, and each setter writes a
 * value at a 1-based column, growing the string with spaces as needed. Field references such as
 * "G6:15" resolve to a start and length through a table built once from the checker's layout for
 * version 0. Setters answer the record so calls chain.
 */
#include "support/sia451_record.h"

#include <map>
#include <stdexcept>

#include "checker/lauf/SIA451Felder.h"
#include "platform/unicode.h"

namespace sia451 {
namespace {

// The layout table with the rows of every record type (the B9 rows are those
// of format version 0), by field reference.
const std::map<std::string, Columns>& Table() {
    // Built on first use; a later layout row with the same reference replaces an earlier one.
    static const std::map<std::string, Columns> table = [] {
        std::map<std::string, Columns> t;
        const orvalis::Recordlayout layout(0);
        for (const orvalis::Felddefinition& f : layout.Felder())
            t[plat::Utf16ToUtf8(f.Feld)] = Columns{f.Start, f.Laenge};
        return t;
    }();
    return table;
}

}  // namespace

Columns FieldColumns(const std::string& field) {
    auto it = Table().find(field);
    if (it == Table().end()) throw std::invalid_argument("no such field in the layout: " + field);
    return it->second;
}

// Digits(7, 2) gives "07"; a longer value is not cut, so Digits(123, 2) gives "123".
std::string Digits(int64_t value, int32_t width) {
    std::string s = std::to_string(value);
    if (s.size() < static_cast<size_t>(width)) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    return s;
}

Record::Record(char letter) { text_.assign(1, letter); }

Record::Record(char letter, char subtype) : Record(letter) {
    // A and Z records carry no subtype column.
    if (letter != 'A' && letter != 'Z') Set(42, std::string(1, subtype));
}

Record Record::Raw(std::string text) {
    Record r;
    r.text_ = std::move(text);
    return r;
}

Record& Record::Set(int32_t column, std::string_view value) {
    if (column < 1) throw std::out_of_range("column before 1");
    const size_t end = static_cast<size_t>(column) - 1 + value.size();
    // Set(256, " ") on a 42-character text grows it to 256.
    if (text_.size() < end) text_.resize(end, ' ');
    text_.replace(static_cast<size_t>(column) - 1, value.size(), value);
    return *this;
}

Record& Record::Number(int32_t column, int32_t width, int64_t value) { return Set(column, Digits(value, width)); }

Record& Record::PadTo(int32_t column) {
    if (column > 0 && text_.size() < static_cast<size_t>(column)) text_.resize(static_cast<size_t>(column), ' ');
    return *this;
}

Record& Record::CutTo(int32_t length) {
    // A negative length leaves the text unchanged, and 0 empties it.
    if (length >= 0 && text_.size() > static_cast<size_t>(length)) text_.resize(static_cast<size_t>(length));
    return *this;
}

Record& Record::Field(const std::string& field, std::string_view value) {
    const Columns s = FieldColumns(field);
    // A shorter value is padded with blanks to the field's length, so the field's old content is
    // overwritten.
    if (value.size() > static_cast<size_t>(s.length))
        throw std::length_error("value too long for " + field + ": '" + std::string(value) + "'");
    std::string v(value);
    v.resize(static_cast<size_t>(s.length), ' ');
    return Set(s.start, v);
}

// Since Digits does not cut, a value wider than the field makes Field throw length_error.
Record& Record::Number(const std::string& field, int64_t value) { return Field(field, Digits(value, FieldColumns(field).length)); }

Record& Record::Blank(const std::string& field) { return Field(field, ""); }

}  // namespace sia451
