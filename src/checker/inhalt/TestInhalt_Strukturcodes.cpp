/*
 * Checks the structure codes of a G4, G6, B9 or C5 record against what the B records declared, and
 * checks a sign against its amount. Each finding goes to MeldeFehler with the number taken from
 * the record type's Strukturcodefehler table. PruefeStrukturcodes checks the codes in a fixed
 * order and hands the two sub codes, position location and variant, to PruefeUntercode.
 * PruefeUntercode reports at most one finding per sub code. The "*" rules apply only when an
 * Einrichtungsangabe is passed.
 */
#include "checker/inhalt/TestInhalt_Strukturcodes.h"

#include "checker/basis/TestFunktionen.h"
#include "checker/inhalt/TestInhalt.h"
#include "checker/lauf/TestDaten.h"

namespace orvalis {
namespace {

// A table entry of 0 turns that check off, so the number is only reported when it is not 0.
void Melde(Laufzustand& lauf, int32_t nummer) {
    if (nummer != 0) MeldeFehler(lauf, nummer);
}

// A code that needs its parent code: none given, one with "*" (when that is
// checked), or the pair not declared.
void PruefeUntercode(Laufzustand& lauf, const std::u16string& eltern, int32_t ohneEltern, int32_t elternMitJoker,
                     bool definiert, int32_t undefiniert) {
    // The else-if chain keeps the findings exclusive. If elternMitJoker is 0 (kTeilmenge), a
    // parent holding "*" falls through to the declared-pair check instead.
    if (eltern.empty())
        Melde(lauf, ohneEltern);
    else if (elternMitJoker != 0 && HatStern(eltern))
        Melde(lauf, elternMitJoker);
    else if (!definiert)
        Melde(lauf, undefiniert);
}

}  // namespace

void PruefeStrukturcodes(Laufzustand& lauf, const Strukturcodes& c, const Strukturcodefehler& n,
                         Einrichtungsangabe angabe) {
    // The default Einrichtungsangabe {Stern false, Frei true} makes both flags false, so only G4
    // gets "*" findings. Example: a G4 with "*" in chapter 300 sets sternUnzulaessig. A G4 without
    // "*" there sets sternFehlt.
    const bool sternUnzulaessig = angabe.Stern && !angabe.Frei;
    const bool sternFehlt = !angabe.Stern && !angabe.Frei;
    if (!c.OGL.empty()) {
        if (!OGLDefiniert(lauf, c.OGL)) Melde(lauf, n.OGLUndefiniert);
        if (sternUnzulaessig) Melde(lauf, n.OGLMitStern);
    }
    // The declared-pair lookup runs only when OGL is not empty, because of the short-circuit. An
    // empty parent is reported as missing instead.
    if (!c.PSL.empty())
        PruefeUntercode(lauf, c.OGL, n.PSLOhneOGL, n.PSLMitOGLJoker,
                        !c.OGL.empty() && PSLDefiniert(lauf, c.OGL, c.PSL), n.PSLUndefiniert);
    if (!c.KAG.empty()) {
        if (!KAGDefiniert(lauf, c.KAG)) Melde(lauf, n.KAGUndefiniert);
        if (sternUnzulaessig) Melde(lauf, n.KAGMitStern);
    }
    if (!c.EKG.empty()) {
        if (!EKGDefiniert(lauf, c.EKG)) Melde(lauf, n.EKGUndefiniert);
        if (sternUnzulaessig) Melde(lauf, n.EKGMitStern);
    }
    if (!c.Variantengruppe.empty()) {
        if (!VariantengruppeDefiniert(lauf, c.Variantengruppe)) Melde(lauf, n.VariantengruppeUndefiniert);
        if (sternUnzulaessig) Melde(lauf, n.VariantengruppeMitStern);
    }
    if (!c.Variante.empty())
        PruefeUntercode(lauf, c.Variantengruppe, n.VarianteOhneGruppe, n.VarianteMitGruppenJoker,
                        !c.Variantengruppe.empty() && VarianteDefiniert(lauf, c.Variantengruppe, c.Variante),
                        n.VarianteUndefiniert);
    if (!c.Einrichtungstyp.empty()) {
        if (!EinrichtungstypDefiniert(lauf, c.Einrichtungstyp)) Melde(lauf, n.EinrichtungstypUndefiniert);
        if (sternFehlt) Melde(lauf, n.EinrichtungstypOhneStern);
    }
}

// A given sign can get two findings at once, a bad form and a missing amount. Neither sign nor
// amount reports nothing.
void PruefeVorzeichen(Laufzustand& lauf, const std::u16string& zeichen, bool betragGegeben, int32_t falsch,
                      int32_t ohneBetrag, int32_t ohneZeichen) {
    if (!zeichen.empty()) {
        if (!IstVorzeichen(zeichen)) Melde(lauf, falsch);
        if (!betragGegeben) Melde(lauf, ohneBetrag);
    } else if (betragGegeben) {
        Melde(lauf, ohneZeichen);
    }
}

}  // namespace orvalis
