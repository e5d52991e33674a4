/*
 * Resets the run state by assigning a freshly constructed object.
 */
#include "checker/lauf/TestDaten.h"

namespace orvalis {

void Laufzustand::Zuruecksetzen() { *this = Laufzustand(); }

}  // namespace orvalis
