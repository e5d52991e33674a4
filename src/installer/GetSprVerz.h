// The name of a delivery's language folder for a language code: "Kap_d",
// "Kap_f", "Kap_i" for German, French and Italian, "Kap_dfi" for the codes of
// the folder that holds all three (6 to 9); empty for any other code. The
// chapter installation asks for 9 only.
#pragma once
#include <cstdint>
#include <string>

namespace lodrin4 {

// Traced as a private function of the installer object.
std::string GetSprVerz(int32_t code);

}  // namespace lodrin4
