// The temporary files that runs killed while they wrote left behind: a file is
// written under a temporary name beside its target and renamed into place
// (platform/files.h), and a run killed in between leaves the temporary name,
// up to a chapter's size. The next run removes them at its start, in the
// folders an installation writes to:
//
//   AlteTemporaerdateienEntfernen({{stamm, false}, {stamm + "\\Benutzerdaten", false},
//                                  {JahrOrdner(veravuv, 2012).Pfad(), true}});
//
// Only what is surely ours and surely abandoned goes: a regular file (no link,
// no folder) of the user running this, whose name has the file layer's form
// for its temporary files (no user's file has it), and which no writer holds
// locked. A writer holds its temporary file locked while it writes it, so a
// run going on beside this one keeps its files, wherever it runs: in another
// process, another container (another PID namespace) or on another host that
// shares the folder. Folders below are walked without following links, to a
// fixed depth. Nothing is reported: a folder that is missing or cannot be read
// is passed by.
#pragma once
#include <string>
#include <vector>

namespace lodrin4 {

struct Aufraeumort {
    std::string ordner;      // a folder of the original's form
    bool unterordner;        // its folders below as well
};

// Returns the number of files removed.
int AlteTemporaerdateienEntfernen(const std::vector<Aufraeumort>& orte);

}  // namespace lodrin4
