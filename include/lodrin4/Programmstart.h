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
// ended the start procedure or one of the installer's steps, 3 when the user
// cancelled the copy, 4 when the copy stopped at one of its early stops or a
// year database was not installed. Where several apply, the first in the order
// 1, 2, 3, 4 is returned. With windows, it returns only when no window of the
// program is open any more (an info window left by a run-time error is closed
// by the user first).
LODRIN4_API int Programmstart(const std::string& befehlszeile);

}  // namespace lodrin4
