// The module Lodrin: the start procedure of Lodrin4 with its module state, the
// tokeniser of the command line, and the file and database routines that the
// start procedure and the installer object share.
//
// Traced procedures report to the error trace under the module file name
// "lodrin"; DateiVorhanden, DateiLoeschen, DbOeffnen and DbFileUsed handle
// their errors themselves and are not traced.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/files.h"

namespace lodrin4 {

// ---------------------------------------------------------------- module state

// The program directory: the first field of the command line, unchanged. Empty
// until Main has split it off. The error report reads the same value
// (trace::ProgrammVerzeichnis).
std::string gProgrammVerzeichnis();
void SetzeProgrammVerzeichnis(const std::string& verzeichnis);
// The installation directory (the folder of the delivered files): the second
// field, unchanged; may be empty.
std::string gInstallationsVerzeichnis();
void SetzeInstallationsVerzeichnis(const std::string& verzeichnis);
// Tests: both directories empty, no scan of strtok under way, the locale's
// decimal separator.
void ResetModul();

// ---------------------------------------------------------------- start

// How a run of Main ended: the exit status of the program.
enum Ende : int {
    kEndeGelaufen = 0,        // the installation ran to its end
    kEndeAbgewiesen = 1,      // a start check refused the command line
    kEndeLaufzeitfehler = 2,  // a run-time error ended Main or one of its steps
    kEndeAbgebrochen = 3,     // the user cancelled the copy
    kEndeVorzeitig = 4,       // the copy stopped at one of its early stops (a box says which)
};

// The start procedure: checks the command line (the text after the program
// name), prepares the shared dialog-text and settings objects and the database
// engine, and runs the installer's three steps.
int Main(const std::string& befehlszeile);

// The decimal separator of the numeric test: the user's regional format.
char DezimalTrenner();

// ---------------------------------------------------------------- small procedures

// The next token of the text scanned (a non-empty text starts a scan, an empty
// one continues it); runs of delimiters count as one. Positions are 16-bit:
// texts of more than 32,767 characters are an overflow.
std::string strtok(const std::string& text, const std::string& trenner);
// The path up to and including its last separator ("\" or "/"); empty when it has none.
std::string GetPath(const std::string& pfad);
// The program-wide mouse pointer: hourglass, default.
void Uhrmaus();
void ResetMaus();
// Workgroup file, default user "Korvo" and the workgroup password of the
// deployment settings for the database engine, when the workgroup file exists.
// Without an argument: "korvo.mdw" beside the program file.
void iniKorvoDbEngine(const std::optional<std::string>& workgroupDatei = std::nullopt);

// ---------------------------------------------------------------- files and databases

// True when the path names a normal file (or, for a pattern as last part, when
// its folder holds a normal file that matches); every error gives False. The
// folder part is found whatever its spelling ("x", "x/.", "x/..", ".").
bool DateiVorhanden(const std::string& pfad);
// True when the file was deleted; a missing, read-only or busy file gives False.
bool DateiLoeschen(const std::string& pfad);
// The Jet original that a conversion kept beside a database: where the
// conversion component says it kept it, and the file that stood there right
// after the conversion.
struct JetOriginal {
    std::string pfad;        // native form
    plat::FileStatus datei;
};
// Opens a database with the workgroup password. An old database (engine error
// 3033, or a version below 1.0) is offered to the conversion component after a
// warning; when it reports success the database is opened again and returned
// without a second version check; an open still refused with 3033 brings the
// offer back (three offers at most). When the conversion fails, an error box
// says so and the result is Nothing. Every other error is passed on to the
// caller. originale, when given, gets the originals that the conversions of
// this call kept. With plat::Link::Refuse only the regular file under the
// name itself is opened (a database in a folder that others may write to):
// a link there, or anything but a regular file, is error 75, passed on.
db::Database DbOeffnen(const std::string& pfad, bool exklusiv = false, bool nurLesen = false,
                       std::vector<JetOriginal>* originale = nullptr, plat::Link verweis = plat::Link::Follow);
// Hands a database to the suite's conversion component ("Kv4_1dbc.CAppDbConv");
// not 0 when it was converted. original, when given, gets where the component
// kept the original (when it says so).
int16_t DbKonvertieren(const std::string& pfad, std::optional<JetOriginal>* original = nullptr);
// Deletes a Jet original that a conversion of this run kept beside a database
// that is only a copy of a delivered file (the working copy of the list, a
// chapter): such an original is a copy too, and each delivery from Windows
// would leave one more. Only that file goes, while it stands under that name,
// and only a name of the originals' form beside the database (its name with
// ".jet", ".2.jet", ... added, case ignored): any other file, a user's own
// originals among them, stays.
void JetOriginalLoeschen(const std::string& datenbank, const JetOriginal& original);
// Probes a database with an exclusive open: 0 when it is free, else the
// engine's error number (with a box when anzeigen is not 0, and always for an
// unforeseen number).
int16_t DbFileUsed(const std::string& pfad, int16_t anzeigen);

// The component that converts old databases.
inline constexpr const char* kKonverterProgId = "Kv4_1dbc.CAppDbConv";

}  // namespace lodrin4
