// The chapters a catalogue location holds for one language, one line per
// chapter: N, tab, V, tab, A, tab, T, tab, Z, taken from the start tag of the
// chapter's root in its first 1000 characters (only that tag is expanded);
// the chapter and year of the file name or entry header, with A, T and Z
// empty, when that tag is not there. The lines are joined by a line feed.
#pragma once
#include <cstdint>
#include <string>

namespace orvalis {

struct Laufzustand;

// The chapter list of the run's catalogue location (Veravuvpfad, Veravuvmodus)
// for the language (ListeVeravuvKapitel): in folder mode the files named "N",
// two characters, the language digit, three characters and ".nvk", in the
// order of the folder listing (by name); in container mode the entries whose
// ninth character reads as the language, in container order. Empty when there
// is none, and on any failure (a name or header field that is not a number,
// the language character of any entry included, a header that runs past the
// end of the container).
std::u16string ListeVeravuvKapitel(const Laufzustand& lauf, int32_t sprache);

// Appends one chapter's line to the list (KapitelKopfZurListe), with a line
// feed before it when the list is not empty. text: the first up to 1000
// characters of the compressed chapter.
void KapitelKopfZurListe(std::u16string& Kapitelzeilen, int32_t kapitel, int32_t jahr, const std::string& text);

}  // namespace orvalis
