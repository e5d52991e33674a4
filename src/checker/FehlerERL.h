// Lookups in the error-text table: every finding of the checker is a number;
// this module gives a number its text in German (1), French (2) or Italian (3),
// its kind ("A" error, "B" warning, empty for the parameter errors) and the
// field of the exchange file it concerns. The packed table is loaded on the
// first lookup of the run and never changes afterwards.
#pragma once
#include <cstdint>
#include <string>

namespace orvalis {

// Language numbers as the command line and the exchange file use them.
enum : int32_t { SpracheDeutsch = 1, SpracheFranzoesisch = 2, SpracheItalienisch = 3 };

// True when the number is in the table; then text (in the language; empty for a
// language outside 1..3), kind and field are set. All three are empty when false.
bool SucheFehler(int32_t nummer, int32_t sprache, std::string& text, std::string& art,
                 std::string& feld);

// Text of the number in the language; a text shorter than four characters
// (or a language outside 1..3) falls back to German. Empty for an unknown number.
std::string FehlerText(int32_t nummer, int32_t sprache);

// Kind: "A", "B" or empty; empty for an unknown number.
std::string FehlerArt(int32_t nummer);

// Field reference ("G2:3", "Z:21-22", "G6") or empty; empty for an unknown number.
std::string FehlerFeld(int32_t nummer);

// True when the number is in the table.
bool FehlerExistiert(int32_t nummer);

// Sets the packed table to the result of Fehlertexte(). Called by the first
// lookup; callers normally need not call it themselves.
void LadeFehlertexte();

// Forgets the loaded table so that the next lookup loads it again (tests only;
// within a run the table is built once).
void ResetFehlertabelle();

// True once the table has been loaded in this run (tests: a run that looks up
// nothing never builds it).
bool FehlertabelleGeladen();

// The packed table as loaded (empty before the first lookup).
const std::string& Fehlertabelle();

}  // namespace orvalis
