// The test of the header record A and the end record Z: the form of their
// fields, the document code, status and relation to the previous version, the
// ids of a model bill of quantities, and the project that both must name
// alike. It stores the header values, right-trimmed, and Dateisprache.
#pragma once
#include <string>

namespace orvalis {

struct Laufzustand;

void TesteKopfUndSchluss(Laufzustand& lauf, const std::u16string& erster, const std::u16string& letzter);

}  // namespace orvalis
