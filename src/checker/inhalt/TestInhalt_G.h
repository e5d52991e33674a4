// The tests of the G records: chapters (G1), positions (G2), variable text
// lines (G3), structure assignments (G4), position data (G5) and partial
// quantities (G6). Each tests AktuellerRecord with AktuelleZeile set by the
// driver, checks it against the chapter list built so far and the structures
// the B records declared, and adds what it accepts to Kapitelliste.
#pragma once
#include <cstdint>

namespace orvalis {

struct Laufzustand;

void TesteKapitel(Laufzustand& lauf);               // G1
void TestePosition(Laufzustand& lauf);              // G2
void TesteVariablenzeile(Laufzustand& lauf);        // G3
void TesteGliederungszuordnung(Laufzustand& lauf);  // G4
void TestePositionsdaten(Laufzustand& lauf);        // G5
// G6; mehrere is true when the record just before or just after it in Zeilen
// is also a G6 record: the position has more than one partial quantity.
void TesteTeilmenge(Laufzustand& lauf, bool mehrere);

// True for the chapters 501 to 509, in which installation types are free.
bool KapitelMitEinrichtung(int32_t kapitel);

}  // namespace orvalis
