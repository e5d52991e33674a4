// The comparison of the exchange file's chapters with the catalogue.
#pragma once

namespace orvalis {

struct Laufzustand;

// Compares every chapter of the file with the catalogue; reads Abbruch after
// each chapter and stops there.
void TesteVeravuv(Laufzustand& lauf);

}  // namespace orvalis
