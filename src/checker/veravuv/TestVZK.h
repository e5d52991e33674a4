// The comparison of the exchange file's chapters with the catalogue: every
// chapter, position and variable that the content test collected is compared
// with the catalogue chapter of the same number and version year in the
// language of the file (Dateisprache), never that of the dialog. Its findings
// (6101 to 6401) belong to no line: AktuelleZeile is -1 for the whole stage.
#pragma once

namespace orvalis {

struct Laufzustand;
class Veravuvkatalog;

// Compares every chapter of the file with the catalogue; reads Abbruch after
// each chapter and stops there.
void TesteVeravuv(Laufzustand& lauf);
// The same with the catalogue chapter kept in katalog, which holds the last
// chapter loaded afterwards.
void TesteVeravuv(Laufzustand& lauf, Veravuvkatalog& katalog);

}  // namespace orvalis
