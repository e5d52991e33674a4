// The stream in which the reader of Jet files (a program of its own, see
// BoundedReader.h) hands a file's tables and rows to the conversion: what it
// read, in the order the conversion takes it, or the error it met.
//
//   "LJR1"                                     the stream's mark
//   'H' format nTables { table }               the file's format and tables
//        table: name rowCount nColumns { name type length }
//               nIndexes { name primary nColumns { column name } }
//   { 'R' value... | 'T' rows }                each table in turn: its rows, then
//                                              its end with the count of rows
//   'E' number description                     instead of anything above: an error
//   'Z'                                        the end
//
// Counts and lengths are unsigned 32-bit, row counts signed 64-bit, all
// little-endian; a text is its length and its bytes (UTF-8, or the bytes of a
// binary or OLE value). A value is a tag (0 Null, 1 False, 2 True, 3 16-bit,
// 4 32-bit, 5 single, 6 double, 7 text) and what the tag says.
//
// The conversion trusts nothing in it: a stream that breaks its form, a value
// of a kind its column cannot hold, a name Jet does not allow (one with "]",
// which would end the name in the engine's SQL) or more of anything than a
// Jet file can hold is a damaged file (3343).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "components/dbconv/JetQuelle.h"
#include "platform/rterror.h"

namespace dbconv {

// Writes the stream of a source through `out`: the source opened by `oeffnen`,
// its tables, each table's rows, the end; an error on the way (of the open
// too) ends the stream with its error record.
void WriteStream(const std::function<std::unique_ptr<JetQuelle>()>& oeffnen,
                 const std::function<void(std::string_view)>& out);

// No limit on a row's values.
inline constexpr uint64_t kOhneGrenze = UINT64_MAX;

// A source read from a stream. `in` fills a buffer and answers how many
// bytes it gave, 0 at the stream's end (it may raise, ending the conversion).
// The constructor reads up to the tables and raises the error the stream
// reports instead; Zeilen takes the tables in their order; Finish reads the
// end and raises when the stream does not end there. A row is held whole
// while it is handed on: one whose texts take more than `zeilengrenze` bytes
// is refused (3343) as the length that passes it is read, before its bytes.
class StreamSource : public JetQuelle {
public:
    using Input = std::function<size_t(char* buffer, size_t size)>;
    explicit StreamSource(Input in, uint64_t zeilengrenze = kOhneGrenze);
    ~StreamSource() override;

    std::string Format() const override;
    const std::vector<JetTabelle>& Tabellen() const override;
    int64_t Zeilen(size_t tabelle, const std::function<void(const std::vector<db::Variant>&)>& zeile) override;
    void Finish() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dbconv
