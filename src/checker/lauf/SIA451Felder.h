// The record layout of SIA 451 exchange files: for every field the checker
// knows, its field reference (record key and field designation, "G2:3"), its
// first column and its length. The record checks test each record against the
// rows of its record type, and the error file names the field of a column.
// Also the two ways of taking columns out of a record that every stage uses.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvalis {

struct Laufzustand;

// Up to length characters of the text from column start (counted from 1);
// fewer when the text ends earlier, empty when start lies beyond its end.
// Nothing is trimmed.
std::u16string FeldInhalt(const std::u16string& text, int32_t start, int32_t length);

// The number in a run of columns, read leniently: blanks skipped wherever they
// stand, read as far as its characters go, 0 when there is none. A text too
// large for a number gives ok = false.
double ZahlAusSpalten(const std::u16string& record, int32_t start, int32_t laenge, bool& ok);

// The record key of a record: its column 1 and its column 42 ("G2", "B0",
// "C1"), or "A:" and "Z:" for the header and end records. A record that ends
// before column 42 has a key of its column 1 alone (or none at all).
// For any record that reads as UTF-16 units (a text, or a record where it
// stands in the list).
template <class R>
std::u16string Recordschluessel(const R& record) {
    std::u16string schluessel;
    if (!record.empty() && (record[0] == u'A' || record[0] == u'Z')) {
        schluessel.push_back(record[0]);
        schluessel.push_back(u':');
        return schluessel;
    }
    if (!record.empty()) schluessel.push_back(record[0]);
    if (record.size() >= 42) schluessel.push_back(record[41]);
    return schluessel;
}

// One row of the table.
struct Felddefinition {
    std::u16string Feld;  // "G2:3"
    int32_t Start = 0;
    int32_t Laenge = 0;
};
// Splits a row text at its tabs; false when it is not a row of the table's form.
bool ZerlegeFelddefinition(const std::u16string& zeile, Felddefinition& ergebnis);

// The table of one format version: the B9 rows exist only for version 0.
class Recordlayout {
public:
    explicit Recordlayout(int32_t formatversion);
    // One text per row, field reference, tab, start, tab, length ("G2:3\t8\t6").
    const std::vector<std::u16string>& Zeilen() const { return zeilen_; }
    // The rows taken apart, in table order.
    const std::vector<Felddefinition>& Felder() const { return felder_; }
    // The rows of a record type: those whose first two characters are the
    // record key, in table order (none for a key of another length).
    const std::vector<Felddefinition>& FelderVon(const std::u16string& schluessel) const;
    // The first row whose field reference begins with the record key and that
    // covers the column; nullptr when none does. A key shorter than two
    // characters (a record that ends before column 42) begins every row of its
    // letter, an empty one every row.
    const Felddefinition* FeldAnSpalte(const std::u16string& schluessel, int32_t spalte) const;

private:
    std::vector<std::u16string> zeilen_;
    std::vector<Felddefinition> felder_;
    std::map<std::u16string, std::vector<Felddefinition>> jeSchluessel_;
};

// The layout table of the run: the first call of a run builds it with the
// Formatversion of that moment; later calls give the table built then.
const Recordlayout& Layout(Laufzustand& lauf);
// Its rows as texts ("G2:3\t8\t6").
const std::vector<std::u16string>& Felddefinitionen(Laufzustand& lauf);

}  // namespace orvalis
