// The compressed form of a VZK catalogue chapter and its expansion into the
// chapter's XML text.
//
// A compressed chapter is read byte by byte, one character of the ANSI code
// page per byte: the signature "CF11", five numeric header fields (year 4,
// language 1, chapter 3, entry length 9, expanded length 9 characters), the
// phrase dictionary (a code from 1 to 31, the phrase, a line feed; a later
// definition of a code replaces an earlier one), one blank, and the body, in
// which every character below 32 stands for the phrase of that code and every
// other character for itself. Phrases are not expanded again.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvalis {

// The largest compressed chapter that is read: a chapter file or container
// entry beyond it is not loaded. A real chapter is a few hundred kilobytes.
inline constexpr int64_t kMaxKapitelRohgroesse = int64_t(16) << 20;
// The largest expanded text (declaration included) that is built: the size is
// computed from the dictionary and the body before anything is expanded.
inline constexpr int64_t kMaxKapitelXmlgroesse = int64_t(64) << 20;
// The most elements an expanded chapter may hold: a chapter of the catalogue
// holds a few thousand. A chapter of more is not expanded, so that a small
// chapter whose phrases stand for millions of elements costs no more memory
// than its own text.
inline constexpr int64_t kMaxKapitelelemente = 250000;

// The declaration every expanded chapter begins with.
inline constexpr std::string_view kKapitelDeklaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

// Width of the header before the dictionary.
inline constexpr size_t kKapitelkopfLaenge = 30;

// A numeric header field: a whole decimal number, blanks before and after it
// allowed (leading zeros too), and a sign ("-" or "+") right before its
// digits. False for anything else, an empty field included. Every place that
// reads a header field (the expansion, the container walk, the chapter list)
// reads it this way, so an entry the walk steps over by its length is one the
// expansion can read.
bool LeseKopfzahl(std::string_view feld, int64_t& wert);

// The phrases 1 to 31 (index 0 is never defined and stays empty).
using Phrasen = std::array<std::string, 32>;

// Reads the dictionary from the byte at pos (0-based) through the blank that
// ends it; pos then stands on the first character of the body. False when a
// phrase code lies outside 1 to 31, or the text ends before the blank (also
// inside a phrase).
bool LesePhrasen(std::string_view roh, size_t& pos, Phrasen& phrasen);

// What the text expanded with the phrases would be, without building it: its
// length, and its elements as a "<" followed by anything but "/" (start tags
// and empty elements; end tags do not count), a "<" at the end of one phrase
// counted with what the next piece begins with.
struct Ausdehnung {
    int64_t laenge = 0;
    int64_t elemente = 0;
};
Ausdehnung BerechneAusdehnung(std::string_view text, const Phrasen& phrasen);
// Its length alone.
int64_t ErweiterteLaenge(std::string_view text, const Phrasen& phrasen);
// The text expanded with the phrases, appended to ziel.
void Erweitere(std::string_view text, const Phrasen& phrasen, std::string& ziel);

// The expansion of a compressed chapter (EntpackeKapitel): the declaration
// followed by the expanded body, as bytes of the ANSI code page. Empty when
// the text cannot be expanded: a signature other than "CF11", a header field
// that is not a number, a dictionary that fails as LesePhrasen says, an
// expanded text longer than grenze characters, or one of more than
// kMaxKapitelelemente elements. The expanded-length field is read but sizes
// nothing: the buffer is sized from the computed length.
std::string EntpackeKapitel(std::string_view roh, int64_t grenze = kMaxKapitelXmlgroesse);

}  // namespace orvalis
