// The encoding of an exchange file, decided from its first line: a file that
// begins with the UTF-8 byte-order mark is a UTF-8 file, any other one is in
// the DOS code page. A built-in date switch decides which kind is accepted:
// until the end of 2098 only files without the mark, during 2099 until the end
// of November both, from December 2099 only files with the mark.
#pragma once
#include <string>

namespace orvalis {

// Looks for the mark at the start of the first line as read (one character per
// byte), removes it when present and sets utf8Datei (Laufzustand::Utf8Datei):
// true when the line began with the mark. The result says whether a file of
// the encoding found is accepted at the current local date and time (the
// clock of the platform layer, so tests can fix it).
bool PruefeUtf8Kennung(std::u16string& zeile, bool& utf8Datei);

}  // namespace orvalis
