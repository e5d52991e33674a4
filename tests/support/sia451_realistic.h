// A realistic exchange file: every record type of a bill of quantities, and no
// finding of the content test. The content tests change one field of it to
// aim at one finding.
#pragma once
#include <cstdint>

#include "support/sia451_exchange_file.h"

namespace sia451 {

// Declarations of all five structures with their codes (cost types, object
// structure codes with position locations, elements, installation types,
// variant groups with variants) and, for format version 0, cost accounts;
// no finding of the header, end and B records.
ExchangeFile RealisticFile(int32_t formatversion = 0);

// The chapters, positions (with variables, structure assignments, position
// data and partial quantities) and conditions of a realistic bill of
// quantities, added to a file made by RealisticFile, whose structures and
// cost accounts they use. Gives no content finding.
void AddChaptersAndConditions(ExchangeFile& d);
// RealisticFile with the chapters and conditions above.
ExchangeFile RealisticFullFile(int32_t formatversion = 0);

}  // namespace sia451
