// The temporary files that runs killed while they wrote left behind: a file is
// written under a temporary name beside its target and renamed into place
// (platform/files.h), and a run killed in between leaves the temporary name,
// up to a chapter's size. The next run removes them at its start, in the
// folders an installation writes to:
//
//   installer::AlteTemporaerdateienEntfernen({{stamm, false}, {stamm + "\\Benutzerdaten", false},
//                                             {veravuv + "\\ka_12", true}});
//
// Only what is surely ours and surely abandoned goes: a regular file (no link,
// no folder) of the user running this, whose name has the file layer's form
// for its temporary files, and whose writer, the process its name gives, runs
// no longer. A run going on beside this one keeps its temporary files; so does
// every file whose name merely looks alike but belongs to a process still
// there. Folders below are walked without following links, to a fixed depth.
// Nothing is reported: a folder that is missing or cannot be read is passed by.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace installer {

struct Aufraeumort {
    std::string ordner;      // a folder of the original's form
    bool unterordner;        // its folders below as well
};

// laeuft: whether the process of an id runs (the system's answer unless a test gives another).
// Returns the number of files removed.
int AlteTemporaerdateienEntfernen(const std::vector<Aufraeumort>& orte,
                                  const std::function<bool(long)>& laeuft = {});

}  // namespace installer
