// The start of the checker: the command line, the check of its four
// parameters, the message on bad parameters, the test run with its progress
// window, and the procedures that put text and progress into that window.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checker/Fenster.h"

namespace orvalis {

// The version of the checker written into the error file: "3.5".
extern std::string Programmversion;
// The user confirmed that the test shall stop. False at start-up; once true it
// stays true, and the run ends at the next point where it is read.
extern bool Abbruch;
// The progress window of this run; none in a silent run.
extern std::unique_ptr<Fortschrittsanzeige> Fortschrittsfenster;

// Exit status of the program: 0 when the output file was written (findings in
// the exchange file included).
enum Exitstatus : int {
    ExitOk = 0,
    ExitParameter = 1,         // the parameters were refused (1001 to 1006)
    ExitNichtGeschrieben = 2,  // the error file or reference list was not written
    ExitAbgebrochen = 3,       // the user stopped the test; no error file by design
};

// The start procedure; returns the exit status.
int Main();
// What main() calls: sets the program's name and version, rebuilds the command
// line from the arguments and runs Main.
int Start(int argc, char** argv);

// The command line as the checker reads it: the text after the program name.
void SetzeBefehlszeile(const std::string& text);
const std::string& Befehlszeile();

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
// The tokens of Befehlszeile().
std::vector<std::string> TrenneAufrufparameter();

// The text of the message on bad parameters for the number rc (1001 to 1006).
std::string Parametermeldung(int32_t rc);

// The procedures that fill the progress window; they do nothing in a silent run.
void ZeigeAustauschdatei(const std::string& text);
void ZeigeProjekt(const std::string& text);
void ZeigeDokument(const std::string& text);
void ZeigeFortschrittText(const std::string& text, int32_t maximum);
void ZeigeAustauschdatei(const std::u16string& text);
void ZeigeProjekt(const std::u16string& text);
void ZeigeDokument(const std::u16string& text);
void ZeigeFortschrittText(const std::u16string& text, int32_t maximum);
void ZeigeFortschritt(int32_t wert);
void ZeichneFortschrittsbalken(int32_t wert, bool setzeMaximum);

// Tests: everything of this module back to its start value (the run state of
// TestDaten, the error list and the window included).
void ResetLauf();

}  // namespace orvalis
