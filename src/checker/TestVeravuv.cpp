// The catalogue comparison is not built yet: this empty step stands in for it.
// The catalogue-comparison stage replaces this file.
#include "checker/TestVeravuv.h"

namespace orvalis {

void TesteVeravuv(Laufzustand&) {}

}  // namespace orvalis
