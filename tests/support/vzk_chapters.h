// Catalogue chapters for the tests: a chapter from a short description (its
// root attributes, main positions, sub-positions and variables), its XML
// text, the compressed form with a phrase dictionary, chapter files in a
// folder and containers of entries; and the damaged forms the reader must
// refuse. Texts are given in UTF-8 and written in the ANSI code page.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vzk {

struct Variable {
    int32_t N = 0;
    std::string A;   // alternative group, empty none
    int32_t E = 0;   // insertion point, 0 none
};

struct Unterposition {
    int32_t N = 0;
    int32_t W = 0;   // range start x 1000 + end, 0 none
    int32_t X = 0;
    int32_t Y = 0;
    std::vector<Variable> V;
};

struct Hauptposition {
    int32_t N = 0;
    int32_t X = 0;
    std::vector<Unterposition> U;
};

// A chapter. The root gets N, V, S, A, T and Z in this order (a test that
// needs another root edits the text of Xml).
struct Kapitel {
    int32_t number = 241;
    int32_t year = 2012;
    int32_t language = 1;
    std::string A = "3";
    std::string T = "Ortbetonbau";
    std::string Z;
    std::vector<Hauptposition> H;
    // A Texte element with this text after the H elements (before them with
    // textsFirst); none when empty.
    std::string texts;
    bool textsFirst = false;
    // Every element on a line of its own, indented as a person would write it.
    bool indented = false;
};

// The chapter's XML text without the declaration, in the ANSI code page.
std::string Xml(const Kapitel& k);

// One definition of the phrase dictionary. Codes outside 1 to 31 are written
// as given (a damaged dictionary) and never used in the body.
struct Phrase {
    int code = 1;
    std::string text;
};
// The dictionary the writer compresses with by default; it gives the line
// feed, the carriage return and the tab a phrase each, so a body holds them
// as phrase references. The "<" of an H element stays as it is, as in the
// catalogue's own chapters: the chapter list finds the end of the root's
// start tag by the "><" that follows it.
std::vector<Phrase> StandardPhrases();

// The 30 header characters. Fields left unset are made from the chapter: its
// year (four digits), language, chapter (three digits), the length of the
// whole compressed chapter and of the expanded text, zero-padded to nine.
struct Header {
    // Written as a brace list in the order of the fields: {"CF12"},
    // {"CF11", {}, {}, {}, "00000012a"}.
    Header(std::string signature = "CF11", std::optional<std::string> year = {},
         std::optional<std::string> language = {}, std::optional<std::string> chapter = {},
         std::optional<std::string> length = {}, std::optional<std::string> expanded = {})
        : signature(std::move(signature)), year(std::move(year)), language(std::move(language)),
          chapter(std::move(chapter)), length(std::move(length)), expanded(std::move(expanded)) {}
    std::string signature;
    std::optional<std::string> year, language, chapter, length, expanded;
};

// A compressed chapter: the header, the dictionary, one blank, and the body
// with every occurrence of a phrase (the longest first) replaced by its code.
std::string Compress(const std::string& xmlBody, int32_t chapter, int32_t year, int32_t language,
                        const std::vector<Phrase>& phrases = StandardPhrases(), const Header& header = Header());
std::string Compress(const Kapitel& k, const std::vector<Phrase>& phrases = StandardPhrases(),
                        const Header& header = Header());
// A compressed chapter put together from its pieces as they are: the header
// fields, the dictionary bytes (definitions with their line feeds, without the
// closing blank) and the body bytes (which may hold phrase codes).
std::string Raw(const std::string& header30, const std::string& dictionary, const std::string& body);
// The 30 header characters for a chapter of the given lengths.
std::string HeaderChars(int32_t chapter, int32_t year, int32_t language, int64_t length, int64_t expanded,
                        const Header& header = Header());

// The expanded text of a chapter as the checker must build it: the
// declaration followed by the XML text.
std::string Expected(const Kapitel& k);

// The chapter's file name in a catalogue folder: N, two year digits, the
// language digit, the chapter, ".nvk" (N122241.nvk).
std::string FileName(int32_t chapter, int32_t year, int32_t language);
std::string FileName(const Kapitel& k);

// Writes each chapter compressed into the folder under its file name.
void WriteFolder(const std::string& folder, const std::vector<Kapitel>& chapter);
// A container: the compressed chapters back to back.
std::string Container(const std::vector<std::string>& entries);
std::string Container(const std::vector<Kapitel>& chapter);
// The entry with its length field (characters 13-21) replaced by the text.
std::string WithLengthField(std::string entry, const std::string& field);

// ---- Damaged and hostile chapters ---------------------------------------------------
// The compressed chapter cut inside its first phrase (its line feed missing).
std::string CutInPhrase(const Kapitel& k);
// A chapter whose H elements are nested `depth` levels deep.
std::string Nested(int32_t chapter, int32_t year, int32_t language, int32_t depth);
// A chapter of a few megabytes whose expanded length is beyond a tebibyte:
// one phrase of 2^20 characters, referenced 2^20 times (and its header says
// so, to the nine digits it can hold).
std::string ExpansionBomb(int32_t chapter, int32_t year, int32_t language);
// A chapter whose phrase 1 is `perPhrase` empty U elements and whose body
// references it `references` times, the references grouped into H elements of
// at most 32767 U elements each: references x perPhrase elements from a few
// kilobytes. Its header gives the true lengths. With 4000 x 4000 it is a "tree
// bomb" of 16 million elements, 21 kB compressed and just under 64 MB expanded.
std::string TreeBomb(int32_t chapter, int32_t year, int32_t language, int32_t references, int32_t perPhrase);
// Writes a file of `size` bytes that begins with the bytes and holds
// nothing but a hole after them: a sparse file, which costs the disk nothing.
void WriteSparseFile(const std::string& path, const std::string& start, int64_t size);

}  // namespace vzk
