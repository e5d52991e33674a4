// The catalogue chapter as the comparison holds it: the root's attributes and
// the tree of main positions (H), sub-positions (U) and variables (V), read
// from the expanded chapter text with the checker's own XML scan (mpXML).
//
// The scan stops, keeping what it has found, at the end tag of an element
// whose content is text; a chapter written with indentation, or with a text
// element in front of its H elements, therefore reads as a partial tree.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvalis {

struct VeravuvVariable {
    int16_t N = 0;         // variable number
    std::u16string A;      // alternative group, empty none
    int16_t E = 0;         // insertion point: (line - 1) x 30 + column; 0 none
};

struct VeravuvUnterposition {
    int16_t N = 0;         // the last three digits of a position number
    int32_t W = 0;         // range: start x 1000 + end; 0 none
    uint8_t X = 0;         // 1: the search title may be changed
    uint8_t Y = 0;         // 1: no fixed text, a variable must be chosen
    std::vector<VeravuvVariable> Variablen;
};

struct VeravuvHauptposition {
    int16_t N = 0;         // the first three digits of a position number
    uint8_t X = 0;         // 1: the search title may be changed
    std::vector<VeravuvUnterposition> Unterpositionen;
    // Set by the parse when the sub-positions' N are strictly ascending, as
    // a catalogue lists them: a search may then halve the list and still find
    // the first with a number, the only one.
    bool Aufsteigend = false;
};

struct VeravuvKopf {
    int16_t N = 0;         // chapter
    int16_t S = 0;         // language digit
    int16_t V = 0;         // version year
    int16_t A = 0;
    std::u16string T;      // title, first line
    std::u16string Z;      // title, second line
};

// Parses an expanded chapter (LeseKapitelXml), its text in the ANSI code
// page as the expansion gives it: the root must be named "Kapitel" and its N,
// S, V and A must be numbers in the 16-bit range (strict: the whole text a
// number, blanks around it allowed); the attributes of H, U and V are read
// leniently (the leading number, 0 for none) and must lie in their type's
// range; no list may hold more than 32767 elements, and the elements may not
// be nested deeper than the scan goes. False on any failure; the tree may then
// hold part of the chapter.
bool LeseKapitelXml(std::string_view text, VeravuvKopf& kopf, std::vector<VeravuvHauptposition>& baum);

// The readings of an attribute value (ANSI code page) into an integer of the
// range [minimum, maximum], a fraction rounded half to even. Strict: the whole
// value must be a number, an empty value is none. Lenient: the leading number
// of the value, 0 when it does not begin with one.
bool LeseStreng(std::string_view wert, int64_t minimum, int64_t maximum, int64_t& zahl);
bool LeseNachsichtig(std::string_view wert, int64_t minimum, int64_t maximum, int64_t& zahl);

}  // namespace orvalis
