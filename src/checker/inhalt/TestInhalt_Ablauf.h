// The content test: its driver hands every record to the test of its record
// type, in the order B records, primary variants, G records, position tree, C
// records, after the test of the header and end records.
#pragma once

namespace orvalis {

struct Laufzustand;

// Tests the content of every record; called once after a successful technical
// test, on the lists of the run as they start (empty). Its result is not used.
bool TesteInhalt(Laufzustand& lauf);

}  // namespace orvalis
