// The technical test of the exchange file: reads it (TestTechnisch_Leser.h),
// checks the header and end records, the uniqueness and the order of the
// records by their sort keys, and every record against the record layout
// (TestTechnisch_Record.h).
#pragma once
#include <string>

namespace orvalis {

struct Laufzustand;

// Reads the exchange file and tests its structure; true when the content tests
// may run.
bool TechnischerTest(Laufzustand& lauf);

// The 56-character sort key of a record (fourteen pieces of fixed columns,
// each padded with blanks on the right).
std::u16string Sortierschluessel(const std::u16string& record);
// True when column 1 is "U".
bool IstURecord(const std::u16string& record);

}  // namespace orvalis
