// The tests of the B records: the declarations of the structures (B0), their
// codes (B1 to B6) and the cost accounts (B9), and the primary variants of the
// variant groups after the last B record. Each tests AktuellerRecord and adds
// what it accepts to the lists of the run.
#pragma once

namespace orvalis {

struct Laufzustand;

void TesteGliederungen(Laufzustand& lauf);       // B0
void TesteKAG(Laufzustand& lauf);                // B1
void TesteOGL(Laufzustand& lauf);                // B2
void TesteEKG(Laufzustand& lauf);                // B3
void TesteEinrichtungstypen(Laufzustand& lauf);  // B4
void TesteVariantengruppen(Laufzustand& lauf);   // B5
void TesteVarianten(Laufzustand& lauf);          // B6
void TesteKostenkonten(Laufzustand& lauf);       // B9, format version 0 only
// After all B records: every variant group names one of its variants as primary.
void PruefePrimaervarianten(Laufzustand& lauf);

}  // namespace orvalis
