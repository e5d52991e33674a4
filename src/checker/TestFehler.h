// The error list: every finding of a test run becomes one entry. A test hands
// over only the number and, where it knows it, the column; the line, chapter
// and position come from the run state at the moment of the report.
#pragma once
#include <cstdint>
#include <vector>

namespace orvalis {

struct FehlerEintrag {
    int32_t Nummer = 0;
    int32_t Zeile = 0;     // 0-based line of the exchange file, -1 for none
    int32_t Spalte = 0;    // column counted from 1, 0 for none
    int32_t Kapitel = 0;   // 0 for none
    int32_t Position = 0;  // 0 for none
};

// The entries in the order they were reported (the error file sorts them),
// and their number.
extern std::vector<FehlerEintrag> Fehlereintraege;
extern int32_t Fehleranzahl;

// Empties the list.
void LoescheFehler();
// Records the number without a column.
void MeldeFehler(int32_t nummer);
// Records the number with a column. The numbers 3003, 3224, 3234, 6102, 6901
// and 6902 are reported by the tests but never recorded.
void MeldeFehlerSpalte(int32_t nummer, int32_t spalte);

// Builds the error file from the list and the run state and writes it to
// Fehlerdateipfad (the end of every test run that was not aborted).
void SchreibeFehlerprotokoll();

}  // namespace orvalis
