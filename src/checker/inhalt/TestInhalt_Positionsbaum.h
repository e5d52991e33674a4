// The test of the position tree: the finished chapter list as a whole, after
// the last G record: title positions with positions under them, the texts of
// reserve positions, and the remark positions of partial quantities.
#pragma once

namespace orvalis {

struct Laufzustand;

// Its findings belong to no line of the file (AktuelleZeile -1); each one
// carries the chapter and the position it concerns, set just before it is
// reported and left standing afterwards.
void TestePositionsbaum(Laufzustand& lauf);

}  // namespace orvalis
