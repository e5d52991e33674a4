// UTF-8 texts, well-formed and malformed, with the units that the one
// decoder (platform/unicode.h) finds in them. Every reader of UTF-8 shows a
// malformed unit in a way of its own (U+FFFD, each byte kept apart, an
// escape); each reader's test checks its way on these same cases.
#pragma once
#include <string>
#include <vector>

namespace testutil {

// One unit of a case: its bytes, and its character when it is well formed.
struct Utf8Piece {
    std::string bytes;
    bool wellFormed;
    char32_t ch;   // U+FFFD for a malformed unit
};

struct Utf8Case {
    const char* what;
    std::string bytes;
    std::vector<Utf8Piece> pieces;
};

inline Utf8Piece Ok(const char* bytes, char32_t ch) { return {bytes, true, ch}; }
inline Utf8Piece Bad(const char* bytes) { return {bytes, false, 0xFFFD}; }

// The bytes of a case are its pieces' bytes one after the other.
inline Utf8Case MakeUtf8Case(const char* what, std::vector<Utf8Piece> pieces) {
    std::string bytes;
    for (const Utf8Piece& p : pieces) bytes += p.bytes;
    return {what, bytes, std::move(pieces)};
}

// The characters of a case as a reader that takes each byte of a malformed
// unit by itself sees them (plat::NextCharOrByte): such a byte as
// `malformedBase + byte`.
inline std::u32string CharsOrBytes(const Utf8Case& c, char32_t malformedBase) {
    std::u32string out;
    for (const Utf8Piece& p : c.pieces) {
        if (p.wellFormed)
            out += p.ch;
        else
            for (unsigned char b : p.bytes) out += malformedBase + b;
    }
    return out;
}

// Printable ASCII only, no control character: the console shows each case's
// well-formed units as they are.
inline const std::vector<Utf8Case>& Utf8Cases() {
    static const std::vector<Utf8Case> cases = {
        MakeUtf8Case("empty", {}),
        MakeUtf8Case("ascii", {Ok("a", U'a'), Ok("B", U'B')}),
        MakeUtf8Case("two, three and four bytes",
                     {Ok("\xC3\xA4", U'\u00E4'), Ok("\xE2\x82\xAC", U'\u20AC'), Ok("\xF0\x9F\x98\x80", U'\U0001F600')}),
        MakeUtf8Case("the ends of the ranges",
                     {Ok("\xC2\xA0", 0xA0), Ok("\xED\x9F\xBF", 0xD7FF), Ok("\xEE\x80\x80", 0xE000),
                      Ok("\xF4\x8F\xBF\xBF", 0x10FFFF)}),
        MakeUtf8Case("the replacement character itself", {Ok("\xEF\xBF\xBD", 0xFFFD)}),
        MakeUtf8Case("cut two", {Ok("a", U'a'), Bad("\xC3")}),
        MakeUtf8Case("cut three, then a letter", {Bad("\xE2\x82"), Ok("A", U'A')}),
        MakeUtf8Case("cut four", {Bad("\xF0\x9F\x98")}),
        MakeUtf8Case("a lead byte before a character", {Bad("\xE2"), Ok("\xE2\x82\xAC", U'\u20AC')}),
        MakeUtf8Case("lone continuation bytes", {Bad("\x80"), Bad("\xBF"), Ok("x", U'x')}),
        MakeUtf8Case("overlong C0 and C1", {Bad("\xC0"), Bad("\xAF"), Bad("\xC1"), Bad("\x81")}),
        MakeUtf8Case("overlong A in three bytes", {Bad("\xE0"), Bad("\x81"), Bad("\x81")}),
        MakeUtf8Case("overlong in four bytes", {Bad("\xF0"), Bad("\x80"), Bad("\x80"), Bad("\xAF")}),
        MakeUtf8Case("a surrogate", {Bad("\xED"), Bad("\xA0"), Bad("\x80")}),
        MakeUtf8Case("beyond U+10FFFF", {Bad("\xF4"), Bad("\x90"), Bad("\x80"), Bad("\x80")}),
        MakeUtf8Case("F5 and FF", {Bad("\xF5"), Bad("\x80"), Bad("\xFF")}),
        // The example of the Unicode standard for maximal subparts.
        MakeUtf8Case("the standard's example",
                     {Ok("a", U'a'), Bad("\xF1\x80\x80"), Bad("\xE1\x80"), Bad("\xC2"), Ok("b", U'b'), Bad("\x80"),
                      Ok("c", U'c'), Bad("\x80"), Bad("\xBF"), Ok("d", U'd')}),
    };
    return cases;
}

}  // namespace testutil
