// A Jet or ACE database as the converter reads it: its user tables with their
// columns in the engine's terms, primary keys and unique indexes, and the rows
// of each table in the table's order. The real source reads the file with
// mdbtools' libmdb in a program of its own, under limits (BoundedReader.h);
// tests put a scripted one in its place.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dao.h"

namespace dbconv {

// The engine's column types a Jet column becomes (the type names of its SQL).
enum class Spaltentyp { Boolean, Byte, Integer, Long, Zaehler, Waehrung, Single, Double, Datum, Text, Memo, Binaer, Ole };

struct JetSpalte {
    std::string name;
    Spaltentyp typ = Spaltentyp::Text;
    int32_t laenge = 0;   // characters of a text, bytes of a binary column
};

struct JetIndex {
    std::string name;
    std::vector<std::string> spalten;
    bool primaer = false;
};

struct JetTabelle {
    std::string name;
    std::vector<JetSpalte> spalten;
    std::vector<JetIndex> indexe;   // the primary key and the unique indexes
    int64_t zeilen = 0;             // the row count the table's definition gives (it may be
                                    // stale: more rows than that lose nothing)
};

class JetQuelle {
public:
    virtual ~JetQuelle() = default;
    // "Jet 3", "Jet 4" or "ACE".
    virtual std::string Format() const = 0;
    virtual const std::vector<JetTabelle>& Tabellen() const = 0;
    // Hands each row of a table, in the table's order, to `zeile`: the values in
    // column order as the engine takes them (Null; Boolean; Integer for byte
    // and integer columns; Long; Single; Double, also for currency, exact to
    // four decimals; text for text, memo and dates; the bytes for binary and
    // OLE columns). Returns the number of rows read. A row that cannot be read
    // raises a run-time error (3343).
    virtual int64_t Zeilen(size_t tabelle, const std::function<void(const std::vector<db::Variant>&)>& zeile) = 0;
    // Once every table was read: raises when the source, read whole, turns
    // out not to have been read as it should (a reader that did not end well).
    virtual void Finish() {}
};

}  // namespace dbconv
