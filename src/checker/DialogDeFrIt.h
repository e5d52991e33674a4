// The language of the windows and the table of window texts: every text a
// window or a progress step shows is written in German and passed through
// Uebersetze, which gives its French or Italian translation.
//
// The usage notice and the maker's name in the about box are deployment texts:
// built-in defaults, which a deployer replaces with the file "ORVALIS.texte"
// beside the program (UTF-8, ini form; see ORVALIS.texte in this folder).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvalis {

struct Dialogtext {
    std::string Deutsch, Franzoesisch, Italienisch;
};

extern int32_t Dialogsprache;               // 1 German, 2 French, 3 Italian
extern std::vector<Dialogtext> Dialogtexte;  // in table order

// Sets the language and rebuilds the text table.
void SetzeSprache(int32_t sprache);
// The German text in the dialog language; a text the table lacks (compared
// exactly, case included) comes back unchanged.
std::string Uebersetze(const std::string& text);
// The usage notice in the dialog language: copyright line, empty line,
// protection, empty line, permitted use, empty line, forbidden use; CR LF
// between the lines, none after the last.
std::string Nutzungshinweis();
// Name and place of the program's maker.
std::string Programmhersteller();

void LadeDialogtexte();
void NeuerDialogtext(const std::string& deutsch, const std::string& franzoesisch,
                     const std::string& italienisch);

// A record of the exchange file as the later stages read it: decoded from
// UTF-8 for a file with the mark, converted from the DOS code page otherwise.
std::u16string KonvertiereText(const std::u16string& text);

// The name of the deployment texts file, and where it is looked for (the
// program's folder unless a test set another; "" restores that).
inline constexpr const char* kTexteDateiname = "ORVALIS.texte";
void SetzeTexteOrdner(const std::string& ordner);

}  // namespace orvalis
