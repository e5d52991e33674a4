// The rows of the error-text table and their packed form: each row is
// number, kind, field reference, German, French and Italian text joined by
// character 28; rows are joined by character 29, with one 29 before the first
// row and one after the last. The rows themselves are kept as data in
// fehlertexte.tsv, compiled into the program.
#pragma once
#include <string>
#include <vector>

namespace orvalis {

constexpr char FehlerFeldTrenner = '\x1C';    // between the six fields of a row
constexpr char FehlerZeilenTrenner = '\x1D';  // between rows, and around the whole

// The rows collected while the table is built, each in its packed form.
using Fehlertextzeilen = std::vector<std::string>;

// Appends one row while the table is built. The key is "number|kind|field",
// as in "3101|A|A:13", "2032|B|" or "1001||"; a key that does not split into
// exactly three parts is a fault in the table data and ends the program.
void NeuerFehlertext(Fehlertextzeilen& zeilen, const std::string& schluessel, const std::string& deutsch,
                     const std::string& franzoesisch, const std::string& italienisch);

// Calls NeuerFehlertext once for every row, in table order.
void FuelleFehlertexte(Fehlertextzeilen& zeilen);

// What collects the rows: FuelleFehlertexte, or a test's own rows.
using FehlertexteFueller = void (*)(Fehlertextzeilen&);

// Builds and returns the packed table from the rows the filler collects. Any
// failure while building drops the rows collected so far and gives an empty
// text.
std::string Fehlertexte(FehlertexteFueller fueller = FuelleFehlertexte);

// The table data as compiled in: a header line, then one tab-separated row per
// line (number, kind, field, German, French, Italian).
const char* FehlertexteDaten();

}  // namespace orvalis
