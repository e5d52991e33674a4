// The record layout of SIA 451 exchange files: for every field the checker
// knows, its field reference (record key and field designation, "G2:3"), its
// first column and its length. The record checks test each record against the
// rows of its record type, and the error file names the field of a column.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvalis {

// Up to length characters of the text from column start (counted from 1);
// fewer when the text ends earlier, empty when start lies beyond its end.
// Nothing is trimmed.
std::u16string FeldInhalt(const std::u16string& text, int32_t start, int32_t length);

// A copy of the layout table: one text per row, field reference, tab, start,
// tab, length ("G2:3\t8\t6"). The first call of a run builds the table with the
// Formatversion of that moment (the B9 rows exist only for version 0); later
// calls copy the table built then.
std::vector<std::u16string> Felddefinitionen();

// Fills the table with the rows, with or without the B9 rows by Formatversion.
void BaueFelddefinitionen(std::vector<std::u16string>& tabelle);

// One row taken apart.
struct Felddefinition {
    std::u16string Feld;  // "G2:3"
    int32_t Start = 0;
    int32_t Laenge = 0;
};
// Splits a row text at its tabs; false when it is not a row of the table's form.
bool ZerlegeFelddefinition(const std::u16string& zeile, Felddefinition& ergebnis);

// Tests: forget the built table, so that the next call builds it again.
void ResetFeldtabelle();

}  // namespace orvalis
