// The language of the windows and the table of window texts: every text a
// window or a progress step shows is written in German and passed through
// Uebersetze, which gives its French or Italian translation. A run holds one
// (Laufzustand::Dialog); the windows read their texts from it.
//
// The usage notice and the maker's name in the about box are deployment texts:
// built-in defaults, which the file "ORVALIS.texte" (UTF-8, ini form; see
// src/checker/ORVALIS.texte) replaces: the deployer's copy in the configuration
// folder of an installed tree (<prefix>/etc/lodrin4) when there is one, else
// the shipped one in the tree's data folder (<prefix>/share/lodrin4).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvalis {

struct Dialogtext {
    std::string Deutsch, Franzoesisch, Italienisch;
};

// The name of the deployment texts file.
inline constexpr const char* kTexteDateiname = "ORVALIS.texte";

class DialogDeFrIt {
public:
    int32_t Dialogsprache = 0;             // 1 German, 2 French, 3 Italian
    std::vector<Dialogtext> Dialogtexte;   // in table order

    // Sets the language and rebuilds the text table.
    void SetzeSprache(int32_t sprache);
    // The German text in the dialog language; a text the table lacks (compared
    // exactly, case included) comes back unchanged.
    std::string Uebersetze(const std::string& text) const;
    // The usage notice in the dialog language (set to German first when it lies
    // outside 1 to 3): copyright line, empty line, protection, empty line,
    // permitted use, empty line, forbidden use; CR LF between the lines, none
    // after the last.
    std::string Nutzungshinweis();
    // Name and place of the program's maker.
    std::string Programmhersteller();

    void LadeDialogtexte();
    void NeuerDialogtext(const std::string& deutsch, const std::string& franzoesisch,
                         const std::string& italienisch);

    // Where the deployment texts file is looked for: the configuration folder
    // and then the data folder of the program's tree, unless another was set
    // ("" restores that).
    void SetzeTexteOrdner(const std::string& ordner);

private:
    std::string Text(const std::string& abschnitt, const std::string& schluessel, const std::string& standard);
    void LeseTexte();

    std::string texteOrdner_;
    bool texteGelesen_ = false;
    std::map<std::string, std::string> texte_;  // "section/key" in lower case -> value
};

}  // namespace orvalis
