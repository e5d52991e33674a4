// The exchange-file reader, the technical test and its record checks.
//
// TechnischerTest (declared in TestTechnisch.h) reads the exchange file, checks
// its first record, the header and end records, the uniqueness and order of
// the records by their sort keys, and every record against the record layout
// (characters inside the fields, blanks between and after them). This header
// holds the pieces it is built from, so that each can be tested by itself.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

// Reads the exchange file and tests its structure; true when the content tests
// may run (also declared in TestTechnisch.h).
bool TechnischerTest();

// ---- Reader ---------------------------------------------------------------

// Reads the file named by Austauschdateipfad into Zeilen and Zeilenanzahl and
// sets Formatversion, Utf8Datei and the header values. False after recording
// 2001 (not readable, empty), 2002 (encoding refused by the date rule, or not
// interface version "451-92") or 2003 (language code not 1, 2 or 3).
bool LeseAustauschdatei();

// The lines of a file's bytes as the checker reads them: a line ends at CR LF
// or at a CR not followed by LF; a lone LF stays inside its line; the end of
// the file ends the last line, so a file that ends with CR LF or CR has no
// empty line after it. An empty text gives no line at all.
std::vector<std::string_view> TeileInZeilen(std::string_view bytes);

// Stores the six header values from a (converted) first record, untrimmed.
void LeseKopfrecord(const std::u16string& kopf);

// The number in a run of columns, read as the checker reads numbers from
// columns: blanks skipped wherever they stand, read as far as its characters
// go, 0 when there is none. A text too large for a number gives ok = false.
double ZahlAusSpalten(const std::u16string& record, int32_t start, int32_t laenge, bool& ok);

// ---- Keys -----------------------------------------------------------------

// The 56-character sort key of a record (fourteen pieces of fixed columns,
// each padded with blanks on the right).
std::u16string Sortierschluessel(const std::u16string& record);
// True when column 1 is "U".
bool IstURecord(const std::u16string& record);

// ---- Record checks ----------------------------------------------------------

// The allowed characters of a file without the UTF-8 mark: one character for
// each allowed byte value, as the reader holds that byte. Built by
// BildeZeichensatz with the Formatversion of the file.
extern std::u16string Zeichensatz;
// The first column after the field of the previous PruefeFeld call.
extern int32_t NaechsteSpalte;
// Set when a record has no rows in the layout table.
extern bool UndefinierterRecordtyp;

void BildeZeichensatz();
// Checks AktuellerRecord (2031, 2032 at the line AktuelleZeile).
void PruefeRecord();
// Checks the columns from NaechsteSpalte up to the field, then the field's
// characters; start 257 with length 0 checks the columns after the last field.
void PruefeFeld(int32_t start, int32_t laenge);
// The character check of a field for a file with the UTF-8 mark.
void PruefeFeldUtf8(int32_t start, int32_t laenge);

// Tests: forget the record-check tables (they are rebuilt on the next use).
void ResetRecordpruefung();

}  // namespace orvalis
