// The program Lodrin4 in one call, for its thin main(): what the process needs
// before the start procedure runs (its name and version, the user interface),
// then the start procedure with the command line.
#pragma once
#include <string>

#include "lodrin4/export.h"

namespace lodrin4 {

// befehlszeile: the text after the program name (the arguments joined with
// single blanks). Returns the exit status: 0 when the installation ran to its
// end, 1 when a start check refused the command line, 2 when a run-time error
// ended the start procedure or one of the installer's steps.
LODRIN4_API int Programmstart(const std::string& befehlszeile);

}  // namespace lodrin4
