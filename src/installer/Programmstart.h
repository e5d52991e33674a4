// The start of the program Lodrin4: what the process needs before Main runs
// (its name and version, the user interface), then Main with the command line.
#pragma once
#include <string>

namespace lodrin {

// befehlszeile: the text after the program name (the arguments joined with
// single blanks). Returns the exit status (see lodrin::Ende).
int Programmstart(const std::string& befehlszeile);

}  // namespace lodrin
