// The special mode: instead of a test, one of two reference lists, written as
// one line of XML in the ANSI code page at the path of the error file:
// "1" the chapters of the catalogue location in the dialog language, "9" all
// error numbers with their kind, field and text in that language.
#pragma once
#include <cstdint>
#include <string>

namespace orvalis {

struct Laufzustand;
class FehlerERL;

// Writes the list selected by the code ("1" the catalogue chapters, "9" all
// error numbers) to the path of the error file (Fehlerdateipfad); any other code, a leading zero or a
// trailing blank included, writes nothing. The chapter list reads the
// catalogue through the run's Veravuvpfad and Veravuvmodus; the catalogue
// path handed over is not used further. Sets AusgabeGeschrieben when the list
// was published, else Schreibfehler to the number of the failure (0 when
// nothing was to be written).
void Spezialfunktion(Laufzustand& lauf, const std::string& code, int32_t sprache, const std::string& fehlerdateipfad,
                     const std::string& veravuvpfad);

// The chapter list (WorksectionListe): one Worksection element per line of
// the catalogue's chapter list with N, V, A and T, and Z when it is not empty.
std::u16string WorksectionListe(const Laufzustand& lauf, int32_t sprache);

// The error list (Fehlerliste): one Error element per number of the
// error-text table from 1000 to 9999 with N, W (kind), F (field) and T (text).
std::u16string Fehlerliste(FehlerERL& tabelle, int32_t sprache);

// Writes a list as the error file is written (SpeichereListe): 0 when it was
// written, else the error number of the failure.
int32_t SpeichereListe(const std::u16string& text, const std::string& fehlerdateipfad);

}  // namespace orvalis
