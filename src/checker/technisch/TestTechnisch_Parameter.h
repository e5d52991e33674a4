// The check of the four command-line parameters, and the probe of the error
// file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvalis {

struct Laufzustand;

// Checks the tokens in a fixed order; 0 when the parameters are good, else the
// number of the first problem (1001 to 1006). Sets the parameter values of the
// run state, Sprache, OhneDialog, Spezialmodus and Veravuvmodus.
int32_t PruefeAufrufparameter(Laufzustand& lauf, const std::vector<std::string>& tokens);

// True when no file can be created at Fehlerdateipfad. The probe creates the
// file only where nothing stands under that name, and removes only what it
// created itself.
bool TesteFehlerdatei(const Laufzustand& lauf);

}  // namespace orvalis
