// Text conversion of exchange-file lines, by our own code-page tables and our
// own UTF-8 decoder.
//
// A line as read holds one character per byte of the file: the byte's character
// in the ANSI code page (Windows-1252), whose five undefined bytes stand for
// themselves. So the characters can always be taken back as the bytes read.
#pragma once
#include <string>
#include <string_view>

namespace orvalis {

// The bytes of a line as the reader holds them, and back.
std::u16string ZeileAusBytes(std::string_view bytes);
std::string BytesAusZeile(const std::u16string& zeile);

// A line in the DOS code page (850) converted to ANSI text; cut at the first NUL.
std::u16string OemNachAnsi(const std::u16string& zeile);

// A line whose bytes are UTF-8, decoded; a malformed sequence becomes U+FFFD.
// An empty line, or one that cannot be decoded, gives the empty text.
std::u16string Utf8NachUnicode(const std::u16string& zeile);

// A record of the exchange file as the later stages read it: decoded from
// UTF-8 for a file with the mark, converted from the DOS code page otherwise.
std::u16string KonvertiereText(bool utf8Datei, const std::u16string& text);

}  // namespace orvalis
