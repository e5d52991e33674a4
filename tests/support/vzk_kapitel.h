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
    int32_t nummer = 241;
    int32_t jahr = 2012;
    int32_t sprache = 1;
    std::string A = "3";
    std::string T = "Ortbetonbau";
    std::string Z;
    std::vector<Hauptposition> H;
    // A Texte element with this text after the H elements (before them with
    // texteVorne); none when empty.
    std::string texte;
    bool texteVorne = false;
    // Every element on a line of its own, indented as a person would write it.
    bool eingerueckt = false;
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
std::vector<Phrase> Standardphrasen();

// The 30 header characters. Fields left unset are made from the chapter: its
// year (four digits), language, chapter (three digits), the length of the
// whole compressed chapter and of the expanded text, zero-padded to nine.
struct Kopf {
    // Written as a brace list in the order of the fields: {"CF12"},
    // {"CF11", {}, {}, {}, "00000012a"}.
    Kopf(std::string signatur = "CF11", std::optional<std::string> jahr = {},
         std::optional<std::string> sprache = {}, std::optional<std::string> kapitel = {},
         std::optional<std::string> laenge = {}, std::optional<std::string> entpackt = {})
        : signatur(std::move(signatur)), jahr(std::move(jahr)), sprache(std::move(sprache)),
          kapitel(std::move(kapitel)), laenge(std::move(laenge)), entpackt(std::move(entpackt)) {}
    std::string signatur;
    std::optional<std::string> jahr, sprache, kapitel, laenge, entpackt;
};

// A compressed chapter: the header, the dictionary, one blank, and the body
// with every occurrence of a phrase (the longest first) replaced by its code.
std::string Komprimiere(const std::string& xmlKoerper, int32_t kapitel, int32_t jahr, int32_t sprache,
                        const std::vector<Phrase>& phrasen = Standardphrasen(), const Kopf& kopf = Kopf());
std::string Komprimiere(const Kapitel& k, const std::vector<Phrase>& phrasen = Standardphrasen(),
                        const Kopf& kopf = Kopf());
// A compressed chapter put together from its pieces as they are: the header
// fields, the dictionary bytes (definitions with their line feeds, without the
// closing blank) and the body bytes (which may hold phrase codes).
std::string Roh(const std::string& kopf30, const std::string& woerterbuch, const std::string& koerper);
// The 30 header characters for a chapter of the given lengths.
std::string Kopfzeichen(int32_t kapitel, int32_t jahr, int32_t sprache, int64_t laenge, int64_t entpackt,
                        const Kopf& kopf = Kopf());

// The expanded text of a chapter as the checker must build it: the
// declaration followed by the XML text.
std::string Erwartet(const Kapitel& k);

// The chapter's file name in a catalogue folder: N, two year digits, the
// language digit, the chapter, ".nvk" (N122241.nvk).
std::string Dateiname(int32_t kapitel, int32_t jahr, int32_t sprache);
std::string Dateiname(const Kapitel& k);

// Writes each chapter compressed into the folder under its file name.
void SchreibeOrdner(const std::string& ordner, const std::vector<Kapitel>& kapitel);
// A container: the compressed chapters back to back.
std::string Container(const std::vector<std::string>& eintraege);
std::string Container(const std::vector<Kapitel>& kapitel);
// The entry with its length field (characters 13-21) replaced by the text.
std::string MitLaengenfeld(std::string eintrag, const std::string& feld);

// ---- Damaged and hostile chapters ---------------------------------------------------
// The compressed chapter cut inside its first phrase (its line feed missing).
std::string AbgeschnittenInPhrase(const Kapitel& k);
// A chapter whose H elements are nested `tiefe` levels deep.
std::string Verschachtelt(int32_t kapitel, int32_t jahr, int32_t sprache, int32_t tiefe);
// A chapter of a few megabytes whose expanded length is beyond a tebibyte:
// one phrase of 2^20 characters, referenced 2^20 times (and its header says
// so, to the nine digits it can hold).
std::string Expansionsbombe(int32_t kapitel, int32_t jahr, int32_t sprache);
// A chapter whose phrase 1 is `jePhrase` empty U elements and whose body
// references it `verweise` times, the references grouped into H elements of
// at most 32767 U elements each: verweise x jePhrase elements from a few
// kilobytes. Its header gives the true lengths. With 4000 x 4000 it is a "tree
// bomb" of 16 million elements, 21 kB compressed and just under 64 MB expanded.
std::string Baumbombe(int32_t kapitel, int32_t jahr, int32_t sprache, int32_t verweise, int32_t jePhrase);
// Writes a file of `groesse` bytes that begins with the bytes and holds
// nothing but a hole after them: a sparse file, which costs the disk nothing.
void SchreibeDuenneDatei(const std::string& pfad, const std::string& anfang, int64_t groesse);

}  // namespace vzk
