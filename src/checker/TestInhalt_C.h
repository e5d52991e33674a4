// What the tests of the condition records (C0, C1, C5) keep: whether the
// conditions total was seen, and the conditions with their assignments, which
// link a C5 record to its C1 record. Nothing after the content test reads them.
#pragma once
#include <cstdint>
#include <vector>

namespace orvalis {

struct KonditionszuordnungEintrag {
    int32_t Reihenfolge = 0;  // sequence of the C5 record, 0 none
};
struct KonditionEintrag {
    int32_t Kondition = 0;    // condition id
    int32_t Stufe = 0;        // level
    std::vector<KonditionszuordnungEintrag> Zuordnungen;
};

// A C0 record has been tested.
extern bool KonditionenTotalVorhanden;
// One entry per C1 record, in the order tested, duplicates included. Only the
// C tests add to it; LoescheKonditionsdaten (Inhaltstest.h) empties it.
extern std::vector<KonditionEintrag> Konditionsliste;

}  // namespace orvalis
