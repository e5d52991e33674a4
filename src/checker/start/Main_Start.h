// The start of the checker: the command line, the message on bad parameters,
// and the run itself: the reference list in special mode, or the test run
// with its progress window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "checker/start/Test.h"

namespace orvalis {

struct Laufzustand;

// The checker's version, written into every error file (and told by --version).
inline constexpr const char* kProgrammversion = "3.5";

// Exit status of the program: 0 when the output file was written (findings in
// the exchange file included).
enum Exitstatus : int {
    ExitOk = 0,
    ExitParameter = 1,         // the parameters were refused (1001 to 1006)
    ExitNichtGeschrieben = 2,  // the error file or reference list was not written
    ExitAbgebrochen = 3,       // the user stopped the test; no error file by design
};

// What main() calls: sets the program's name and version, rebuilds the command
// line from the arguments and runs Main on a new run state. A run that runs
// out of memory ends with a line on standard error and ExitNichtGeschrieben,
// leaving no output file behind.
int Start(int argc, char** argv);

// The start procedure on the run state, whose Befehlszeile is set; the stages
// are the checker's own unless a test gives others. Returns the exit status.
// An output file that could not be written is named on standard error, with
// the standard text of the failure's error number ("Disk full").
int Main(Laufzustand& lauf, const Teststufen& stufen = EchteStufen());

// Rebuilds, from the arguments the system handed over (already split and
// unquoted), the text the checker's own splitter expects: the arguments joined
// by one blank, a value with a blank or tab enclosed in double quotes
// (file=/a b/x.01s becomes file="/a b/x.01s"), an argument whose blank stands in
// the name enclosed whole, an empty argument as "".
std::string BaueBefehlszeile(const std::vector<std::string>& argumente);

// Splits a command line into tokens: blanks outside double quotes separate (a
// run of blanks like one), the quotes stay in the tokens, tabs do not separate.
// An empty command line gives one empty token.
std::vector<std::string> TrenneAufrufparameter(const std::string& befehlszeile);

// The text of the message on bad parameters for the number rc (1001 to 1006).
std::string Parametermeldung(Laufzustand& lauf, int32_t rc);

}  // namespace orvalis
