// The exchange-file reader: the file into the records of the run, the first
// record checked (encoding, interface version, language code) and its header
// values kept.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

struct Laufzustand;

// Reads the file named by Austauschdateipfad into Zeilen and Zeilenanzahl and
// sets Formatversion, Utf8Datei and the header values. False after recording
// 2001 (not readable, empty), 2002 (encoding refused by the date rule, or not
// interface version "451-92") or 2003 (language code not 1, 2 or 3).
bool LeseAustauschdatei(Laufzustand& lauf);

// The lines of a file's bytes as the checker reads them: a line ends at CR LF
// or at a CR not followed by LF; a lone LF stays inside its line; the end of
// the file ends the last line, so a file that ends with CR LF or CR has no
// empty line after it. An empty text gives no line at all.
std::vector<std::string_view> TeileInZeilen(std::string_view bytes);

// Stores the six header values from a (converted) first record, untrimmed.
void LeseKopfrecord(Laufzustand& lauf, const std::u16string& kopf);

}  // namespace orvalis
