/*
 * Answers the content test's lookups against the lists gathered in Laufzustand. Number lookups
 * return 0-based indexes of chapters, positions, variables and variable lines, each level reached
 * through the indexes of the level above. Code lookups answer whether a structure is declared and
 * has an entry matching under the joker rule in CodeDefiniert. The cost-account and
 * chapter-reference checks hand on to the lists' own methods.
 */
#include "checker/inhalt/TestInhalt.h"

#include "checker/basis/TestFunktionen.h"
#include "checker/lauf/TestDaten.h"

namespace orvalis {
namespace {

// The lookup of a declared structure: "*" matches everything, a code that
// ends its compared part with "*" matches an entry that begins like it, any
// other code exactly. Both through the list's tables.
template <class Liste>
bool CodeDefiniert(const Liste& liste, const std::u16string& code) {
    // For example, "*" gives 0 and matches everything, "12*" gives 2 and matches entries starting
    // with "12", and "123" has no star and must match exactly; anything after the first star is
    // ignored.
    const size_t stern = code.find(u'*');
    if (stern == 0) return true;
    if (stern == std::u16string::npos) return liste.Suche(code) >= 0;
    return liste.MitAnfang(std::u16string_view(code).substr(0, stern));
}

}  // namespace

// ---- Lookups in the chapter list --------------------------------------------------------

int32_t SucheKapitel(const Laufzustand& lauf, int32_t kapitel) { return lauf.Kapitelliste.Suche(kapitel); }

int32_t SuchePosition(const Laufzustand& lauf, int32_t kapitelIndex, int32_t position) {
    // An out-of-range chapter index gives -1 rather than failing, unlike the deeper lookups.
    if (kapitelIndex < 0 || static_cast<size_t>(kapitelIndex) >= lauf.Kapitelliste.size()) return -1;
    return lauf.Kapitelliste[static_cast<size_t>(kapitelIndex)].Positionen.Suche(position);
}

int32_t SucheVariable(const Laufzustand& lauf, int32_t kapitelIndex, int32_t positionIndex, int32_t variable) {
    // at() throws std::out_of_range for an index outside the lists, so the indexes must come from
    // the lookups above.
    const std::vector<VariableEintrag>& liste = lauf.Kapitelliste.at(static_cast<size_t>(kapitelIndex))
                                                    .Positionen.at(static_cast<size_t>(positionIndex))
                                                    .Variablen;
    // Linear scan; with duplicate numbers the first one wins.
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i].Nummer == variable) return static_cast<int32_t>(i);
    return -1;
}

int32_t SucheVariablenzeile(const Laufzustand& lauf, int32_t kapitelIndex, int32_t positionIndex,
                            int32_t variableIndex, int32_t zeile) {
    const std::vector<int32_t>& liste = lauf.Kapitelliste.at(static_cast<size_t>(kapitelIndex))
                                            .Positionen.at(static_cast<size_t>(positionIndex))
                                            .Variablen.at(static_cast<size_t>(variableIndex))
                                            .Zeilennummern;
    // Returns the index within this variable's line numbers, not the line number itself.
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i] == zeile) return static_cast<int32_t>(i);
    return -1;
}

// ---- Lookups of declared structures ---------------------------------------------------------

bool OGLDefiniert(const Laufzustand& lauf, const std::u16string& code) {
    // The declared flag is checked first, so an undeclared structure gives false even for "*".
    return lauf.OGLDeklariert && CodeDefiniert(lauf.OGLListe, code);
}

bool PSLDefiniert(const Laufzustand& lauf, const std::u16string& oglCode, const std::u16string& pslCode) {
    if (!lauf.OGLDeklariert) return false;
    // The object structure code is looked up exactly, with no joker; only its position locations
    // follow the joker rule.
    const int32_t k = lauf.OGLListe.Suche(oglCode);
    if (k < 0) return false;
    return CodeDefiniert(lauf.OGLListe[static_cast<size_t>(k)].Positionsstandorte, pslCode);
}

bool KAGDefiniert(const Laufzustand& lauf, const std::u16string& code) {
    return lauf.KAGDeklariert && CodeDefiniert(lauf.KAGListe, code);
}

bool EKGDefiniert(const Laufzustand& lauf, const std::u16string& code) {
    return lauf.EKGDeklariert && CodeDefiniert(lauf.EKGListe, code);
}

bool EinrichtungstypDefiniert(const Laufzustand& lauf, const std::u16string& code) {
    return lauf.EinrichtungstypenDeklariert && CodeDefiniert(lauf.Einrichtungstypliste, code);
}

bool VariantengruppeDefiniert(const Laufzustand& lauf, const std::u16string& code) {
    return lauf.VariantenDeklariert && CodeDefiniert(lauf.Variantengruppenliste, code);
}

bool VarianteDefiniert(const Laufzustand& lauf, const std::u16string& gruppe, const std::u16string& variante) {
    if (!lauf.VariantenDeklariert) return false;
    const int32_t k = lauf.Variantengruppenliste.Suche(gruppe);
    if (k < 0) return false;
    return CodeDefiniert(lauf.Variantengruppenliste[static_cast<size_t>(k)].Varianten, variante);
}

// Searched whether or not the structure was declared.
int32_t SucheOGL(const Laufzustand& lauf, const std::u16string& code) { return lauf.OGLListe.Suche(code); }

int32_t SucheVariantengruppe(const Laufzustand& lauf, const std::u16string& code) {
    return lauf.Variantengruppenliste.Suche(code);
}

// ---- Further lookups ------------------------------------------------------------------------

bool KapitelangabeGueltig(const Laufzustand& lauf, const std::u16string& text) {
    const size_t stern = text.find(u'*');
    if (stern == 0) return true;
    // Without a star the whole text must be a chapter number; with "21*" only the text before the
    // star is compared as a beginning.
    if (stern == std::u16string::npos) return lauf.Kapitelliste.NummerAlsText(text);
    return lauf.Kapitelliste.NummerBeginntMit(text.substr(0, stern));
}

bool TeilmengeInKostenkonto(const Laufzustand& lauf, const std::u16string& ogl, const std::u16string& psl,
                            const std::u16string& kag, const std::u16string& ekg,
                            const std::u16string& variantengruppe, const std::u16string& variante) {
    // All six codes go to the list's Deckt together.
    return lauf.Kostenkontenliste.Deckt(ogl, psl, kag, ekg, variantengruppe, variante);
}

}  // namespace orvalis
