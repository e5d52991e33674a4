// The suite's database conversion component (ProgID "Kv4_1dbc.CAppDbConv"),
// shipped with the project and built on mdbtools' libmdb: DbOeffnen hands it a
// database the engine refuses as one from Windows (a Jet or ACE file), and it
// converts that file in place (Wandlung.h).
//
//   ProgrammVerzeichnis   the suite's program directory (kept, not used)
//   Starten               prepares nothing; answers True
//   Datenbankwandeln(sPfad, bMeldung)
//                         -1 when the database at sPfad was converted and can
//                         be opened again, 0 when not; the error of a 0 goes
//                         to the error trace, the reason of a refusal after
//                         its number's text. bMeldung is taken and not used:
//                         the conversion asks nothing and shows nothing (its
//                         caller has warned the user already).
//   Original              (read only) where the last Datenbankwandeln kept the
//                         original (native path, "KvKaplst.mdb.jet" or
//                         ".2.jet" ...); "" when it converted nothing
//
// The new database carries the workgroup password of the deployment settings
// as its database password, so that DbOeffnen's ";pwd=" open succeeds.
#pragma once
#include <cstdint>
#include <string>

#include "platform/automation/automation.h"

namespace dbconv {

class CAppDbConv : public automation::Dispatchable {
public:
    static constexpr const char* kProgId = "Kv4_1dbc.CAppDbConv";

    const automation::ClassInfo& Class() const override;

    std::string ProgrammVerzeichnis;
    std::string Original;
    bool Starten();
    int16_t Datenbankwandeln(const std::string& pfad, bool meldung);
};

// Registers the component by its ProgID (again: no harm). Done when the
// component is linked into a program.
void RegisterDbConvComponent();

}  // namespace dbconv
