// What the files of the module Lodrin share among themselves.
#pragma once
#include <cstdint>
#include <string>

namespace lodrin4 {

// The module file name on the error trace.
inline constexpr const char* kModul = "lodrin";

// No scan of strtok under way any more.
void ResetStrtok();
// The numeric test of a command-line field in the user's locale (blanks
// around it allowed, an empty field is not numeric), and its conversion to a
// 16-bit integer (a half to the even neighbour; outside the range error 6).
bool IstZahlfeld(const std::string& feld);
int16_t Zahlfeld(const std::string& feld);

}  // namespace lodrin4
