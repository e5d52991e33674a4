// The work of the program Kv4_1dbc, which moves a suite's databases from
// Windows: every Jet or ACE database named, or found in a folder named, is
// converted in place (Wandlung.h).
//
//   Kv4_1dbc [-r] FILE_OR_FOLDER...
//   Kv4_1dbc --help | --version
//
// A folder gives its files "*.mdb", "*.accdb", "*.ka1" and "*.mdw" (case
// ignored; hidden files not), and with -r (--recursive) those of its
// subfolders too (links to folders are not followed). A file named is taken
// whatever its name. A workgroup file ("*.mdw") is replaced by this engine's
// workgroup file for the user "Korvo" with the password of the deployment
// settings; its Jet accounts are not carried over. A file of this engine
// already is left as it is.
//
// In each folder it converts in (a folder named, or the folder of a file
// named) it first removes what a conversion or copy that was cut off left:
// a temporary file of the file layer's form that no writer holds locked.
//
// One line per file on `aus`, a failure's on `fehler`, then a summary on `aus`:
//   converted: /suite/stamm/KvKaplst.mdb (Jet 4; original kept as /suite/stamm/KvKaplst.mdb.jet)
//   workgroup replaced: /suite/korvo.mdw (user Korvo; Jet accounts not carried over; original kept as ...)
//   already ours: /suite/stamm/kapliz.mdb
//   removed leftover: /suite/stamm/.~lodrin4~62ed3faabe3b5f10
//   failed: /suite/x.mdb: not a Jet or ACE database                  (on `fehler`)
//   2 converted, 1 workgroup file replaced, 1 already ours, 1 failed
// The status: 0 when nothing failed, 1 otherwise (a wrong command line too,
// with the usage lines on `fehler`, after a line naming an unknown option).
// -h or --help prints the help text on `aus`, --version the version line
// (status 0, or 1 when `aus` failed). The workgroup password is asked for
// (`workgroupPassword`, which reads the deployment settings) only by a run that
// converts.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace dbconv {

// What the program says of itself: its help text, the usage lines of its
// command line (the help text's first lines), and its version line.
struct Gebrauch {
    std::string hilfe, verwendung, version;
};

int Kv4_1dbc(const std::vector<std::string>& argumente, const std::function<std::string()>& workgroupPassword,
             std::ostream& aus, std::ostream& fehler, const Gebrauch& gebrauch);

}  // namespace dbconv
