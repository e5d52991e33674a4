// The XML error file: a header about the exchange file and the run, then every
// recorded finding, sorted by line. One line of text, no line end, written in
// the ANSI code page (Windows-1252) under an "iso-8859-1" declaration.
#pragma once
#include <cstdint>
#include <string>

namespace orvalis {

struct Laufzustand;

// Builds the error file from the error list and the run state and writes it
// to Fehlerdateipfad as SpeichereFehlerdatei does, piece by piece as it is
// built (the end of every test run that was not aborted). Sets
// AusgabeGeschrieben when the file was published, else Schreibfehler to the
// number of the failure.
void SchreibeFehlerprotokoll(Laufzustand& lauf);

// The document SchreibeFehlerprotokoll writes: sorts the error list (when it
// holds any entry) and builds the text from it and the run state.
std::u16string BaueFehlerprotokoll(Laufzustand& lauf);

// Puts the entries of the error list into output order: by line (entries
// without a line last), then by chapter and position (entries without a
// position number after those with one), then by error number. Entries that
// tie keep the order the checker's quicksort leaves them in.
void SortiereFehler(Laufzustand& lauf);

// The position number of an entry ("241.111.100"), or empty: for line -1 made
// from chapter and position; for any other line read from the G record of that
// line; empty when the line has no record or the record is no G record.
std::u16string Positionsnummer(const Laufzustand& lauf, int32_t zeile, int32_t kapitel, int32_t position);

// The field reference of the layout row that covers the column of the record
// at the line ("G2:3"); the column in decimal digits when no row covers it;
// empty when no record has that line.
std::u16string Feldbezeichnung(Laufzustand& lauf, int32_t zeile, int32_t spalte);

// Writes the text, converted to the ANSI code page, as the whole content of a
// new file: under a temporary name first, then published where no file stands
// yet, so that a file that appeared at the path meanwhile stays as it is.
// 0 when it was written, else the error number of the failure (61 for a full
// disk); the caller says why.
int32_t SpeichereFehlerdatei(const std::u16string& text, const std::string& fehlerdateipfad);

}  // namespace orvalis
