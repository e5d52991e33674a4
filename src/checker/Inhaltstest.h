// The record tests of the content test that the driver (TesteInhalt) calls for
// the G records, the position tree and the C records. Each tests
// AktuellerRecord with AktuelleZeile set by the driver, reads its fields with
// the readers of TestInhalt.h and adds what it accepts to the lists there.
#pragma once
#include <cstdint>

namespace orvalis {

// ---- G records and the position tree ----------------------------------------

void TesteKapitel();                // G1
void TestePosition();               // G2
void TesteVariablenzeile();         // G3
void TesteGliederungszuordnung();   // G4
void TestePositionsdaten();         // G5
// G6; mehrere is true when the record just before or just after it in Zeilen
// is also a G6 record: the position has more than one partial quantity.
void TesteTeilmenge(bool mehrere);
// Once, after the last G record.
void TestePositionsbaum();
// True for the chapters 501 to 509, in which installation types are free.
bool KapitelMitEinrichtung(int32_t kapitel);

// ---- C records ----------------------------------------------------------------

void TesteKonditionenTotal();       // C0
void TesteKondition();              // C1
void TesteKonditionszuordnung();    // C5
// The list of conditions and the C0 flag back to their start value (empty,
// false). The driver calls it before the first record, as it does for the
// lists of TestInhalt.h.
void LoescheKonditionsdaten();

}  // namespace orvalis
