// The reference lists are not built yet: this empty step writes nothing. The
// reference-list stage replaces this file.
#include "checker/Spezialfunktionen.h"

namespace orvalis {

void Spezialfunktion(Laufzustand&, const std::string&, int32_t, const std::string&, const std::string&) {}

}  // namespace orvalis
