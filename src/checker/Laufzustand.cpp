/*
 * Resets a whole run state at once by assigning a freshly default-constructed Laufzustand over it.
 */
#include "checker/Laufzustand.h"

namespace orvalis {

void Laufzustand::Zuruecksetzen() { *this = Laufzustand(); }

}  // namespace orvalis
