// The error list: every finding of a test run becomes one entry. A test hands
// over only the number and, where it knows it, the column; the line, chapter
// and position come from the run state at the moment of the report. The list
// itself is Laufzustand::Fehlereintraege.
#pragma once
#include <cstdint>

namespace orvalis {

struct Laufzustand;

struct FehlerEintrag {
    int32_t Nummer = 0;
    int32_t Zeile = 0;     // 0-based line of the exchange file, -1 for none
    int32_t Spalte = 0;    // column counted from 1, 0 for none
    int32_t Kapitel = 0;   // 0 for none
    int32_t Position = 0;  // 0 for none
};

// Records the number without a column.
void MeldeFehler(Laufzustand& lauf, int32_t nummer);
// Records the number with a column. The numbers 3003, 3224, 3234, 6102, 6901
// and 6902 are reported by the tests but never recorded.
void MeldeFehlerSpalte(Laufzustand& lauf, int32_t nummer, int32_t spalte);

}  // namespace orvalis
