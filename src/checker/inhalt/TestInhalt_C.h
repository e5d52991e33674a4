// The tests of the condition records: the conditions total (C0), the
// conditions (C1) and their assignments to structure codes and chapters (C5).
// Each tests AktuellerRecord with AktuelleZeile set by the driver; the
// conditions are kept in Konditionsliste, which links a C5 record to its C1
// record.
#pragma once

namespace orvalis {

struct Laufzustand;

void TesteKonditionenTotal(Laufzustand& lauf);     // C0
void TesteKondition(Laufzustand& lauf);            // C1
void TesteKonditionszuordnung(Laufzustand& lauf);  // C5

}  // namespace orvalis
