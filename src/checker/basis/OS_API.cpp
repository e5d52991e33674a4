/*
 * Converts exchange-file lines between the reader's one-character-per-byte form and text:
 * BytesAusZeile recovers the bytes, which OemNachAnsi maps through the DOS-to-ANSI table and
 * Utf8NachUnicode decodes as UTF-8; KonvertiereText picks between the two by the file's kind.
 */
#include "checker/basis/OS_API.h"

#include <new>

#include "platform/codepage.h"
#include "platform/unicode.h"

namespace orvalis {

std::u16string ZeileAusBytes(std::string_view bytes) { return plat::Cp1252ToUtf16(bytes); }

std::string BytesAusZeile(const std::u16string& zeile) {
    std::string bytes;
    bytes.reserve(zeile.size());
    for (char16_t c : zeile) {
        unsigned char b = '?';
        // A character without a byte in the code page becomes '?', so each unit gives exactly one
        // byte.
        if (!plat::UnicodeToCp1252(c, b)) b = '?';
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

std::u16string OemNachAnsi(const std::u16string& zeile) {
    std::u16string ergebnis;
    ergebnis.reserve(zeile.size());
    for (unsigned char b : BytesAusZeile(zeile)) {
        if (b == 0) break;
        ergebnis.push_back(static_cast<char16_t>(plat::Cp1252ToUnicode(plat::Cp850ToCp1252Byte(b))));
    }
    return ergebnis;
}

std::u16string Utf8NachUnicode(const std::u16string& zeile) {
    if (zeile.empty()) return {};
    try {
        return plat::Utf8ToUtf16(BytesAusZeile(zeile));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return {};
    }
}

std::u16string KonvertiereText(bool utf8Datei, const std::u16string& text) {
    return utf8Datei ? Utf8NachUnicode(text) : OemNachAnsi(text);
}

}  // namespace orvalis
