// The run state of the checker: module-level values that live for the whole
// run and through which all stages meet. The stages pass nothing to each other
// as arguments; each reads and writes these values.
//
// Paths and the command-line values are UTF-8 texts. Records, and the texts
// taken out of them, are UTF-16 (std::u16string) so that columns count as the
// checker counts them: one unit per byte for a file in the DOS code page, one
// UTF-16 unit per character for a UTF-8 file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvalis {

// Values of the four parameters ("file", "dialog", "errorfile", "catalog").
extern std::string Austauschdateipfad;  // the exchange file; in special mode "*" and the list code
extern std::string Dialogparameter;
extern std::string Fehlerdateipfad;     // the XML error file or the reference list
extern std::string Veravuvpfad;         // folder of catalogue chapter files, or one container file

extern int32_t Sprache;        // 1 German, 2 French, 3 Italian; 0 until "dialog" is understood
extern int32_t Veravuvmodus;   // 0 not set, 1 "catalog" names a folder, 2 a file
extern bool Spezialmodus;      // the "file" value begins with "*"
extern bool OhneDialog;        // silent run: no window, no message boxes

// The records of the exchange file and the 0-based file line of each.
extern std::vector<std::u16string> Zeilen;
extern std::vector<int32_t> Zeilennummern;
extern int32_t Zeilenanzahl;
extern int32_t Formatversion;  // 0, or 11 to 99

// What a test is looking at; copied into every error it records.
extern std::u16string AktuellerRecord;
extern int32_t AktuelleZeile;      // -1 for a finding that belongs to no line
extern int32_t AktuellesKapitel;   // 0 for none
extern int32_t AktuellePosition;   // 0 for none

// Header values of the exchange file (taken from its first record).
extern std::u16string ProjektID;
extern std::u16string Projektname;
extern std::u16string DokumentID;
extern std::u16string Dokumentname;
extern std::u16string Softwarehersteller;
extern std::u16string Softwarename;

// Everything above back to its start value (empty texts and lists, 0, false).
// A program run starts that way; tests call it between cases.
void LoescheTestdaten();

}  // namespace orvalis
