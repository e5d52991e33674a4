// The special mode: instead of a test, one of two reference lists.
#pragma once
#include <cstdint>
#include <string>

namespace orvalis {

struct Laufzustand;

// Writes the list selected by the code ("1" the catalogue chapters, "9" all
// error numbers) to the output path; any other code writes nothing.
void Spezialfunktion(Laufzustand& lauf, const std::string& code, int32_t sprache, const std::string& ausgabepfad,
                     const std::string& veravuvpfad);

}  // namespace orvalis
