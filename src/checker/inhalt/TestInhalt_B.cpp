#include "checker/inhalt/TestInhalt_B.h"

#include <algorithm>
#include <unordered_map>

#include "checker/inhalt/TestInhalt.h"
#include "checker/inhalt/TestInhalt_Felder.h"
#include "checker/inhalt/TestInhalt_Strukturcodes.h"
#include "checker/lauf/SIA451Felder.h"
#include "checker/lauf/TestDaten.h"
#include "platform/text.h"

namespace orvalis {
namespace {

// A new code with the sequence q against the entries of one list, as a walk
// from the start would find it: 3219 (or its like) for each entry before the
// first one with the same code whose sequence is q (q not 0); then, when an
// entry has the same code, the duplicate is reported and the answer is false
// (nothing is added).
template <class Liste>
bool NeuerCodeInReihe(Laufzustand& lauf, const Liste& liste, const std::u16string& code, int32_t q, int32_t doppelt,
                      int32_t gleicheReihenfolge) {
    const int32_t gleich = liste.Suche(code);
    if (q != 0) {
        const size_t bis = gleich < 0 ? liste.size() : static_cast<size_t>(gleich);
        for (size_t n = liste.MitReihenfolgeVor(q, bis); n > 0; --n) MeldeFehler(lauf, gleicheReihenfolge);
    }
    if (gleich >= 0) {
        MeldeFehler(lauf, doppelt);
        return false;
    }
    return true;
}

}  // namespace

void TesteGliederungen(Laufzustand& lauf) {
    const int32_t s = ZahlFeld(lauf, 2, 3, Pflicht);              // B0:2a
    const int32_t jahr = ZahlFeld(lauf, 6, 2, Optional);          // B0:2c
    const std::u16string norm = TextFeld(lauf, 36, 6, Optional);  // B0:10

    switch (s) {
        case 1: case 3:
            break;
        case 2: case 4: case 5:
            // A standard structure belongs only to the cost types and the elements.
            if (!norm.empty() || jahr != 0) MeldeFehler(lauf, 3202);
            break;
        default:
            MeldeFehler(lauf, 3201);
            return;
    }
    switch (s) {
        case 1: lauf.KAGDeklariert = true; break;
        case 2: lauf.OGLDeklariert = true; break;
        case 3: lauf.EKGDeklariert = true; break;
        case 4: lauf.EinrichtungstypenDeklariert = true; break;
        case 5: lauf.VariantenDeklariert = true; break;
        default: break;
    }
}

void TesteKAG(Laufzustand& lauf) {
    const int32_t s = ZahlFeld(lauf, 2, 3, Pflicht);               // B1:2a
    const std::u16string code = TextFeld(lauf, 82, 5, Pflicht);    // B1:21
    TextFeld(lauf, 93, 30, Erwartet);                              // B1:23

    if (s != 1) { MeldeFehler(lauf, 3221); return; }
    if (!lauf.KAGDeklariert) { MeldeFehler(lauf, 3222); return; }
    if (lauf.KAGListe.Suche(code) >= 0) { MeldeFehler(lauf, 3223); return; }
    KAGEintrag e;
    e.Code = code;
    lauf.KAGListe.push_back(e);
}

void TesteEKG(Laufzustand& lauf) {
    const int32_t s = ZahlFeld(lauf, 2, 3, Pflicht);               // B3:2a
    const std::u16string code = TextFeld(lauf, 87, 6, Pflicht);    // B3:22
    TextFeld(lauf, 93, 30, Erwartet);                              // B3:23

    if (s != 3) { MeldeFehler(lauf, 3231); return; }
    if (!lauf.EKGDeklariert) { MeldeFehler(lauf, 3232); return; }
    if (lauf.EKGListe.Suche(code) >= 0) { MeldeFehler(lauf, 3233); return; }
    EKGEintrag e;
    e.Code = code;
    lauf.EKGListe.push_back(e);
}

void TesteOGL(Laufzustand& lauf) {
    const int32_t s = ZahlFeld(lauf, 2, 3, Pflicht);                  // B2:2a
    const std::u16string ogl = TextFeld(lauf, 18, 6, Pflicht);        // B2:6
    const std::u16string psl = TextFeld(lauf, 24, 6, Optional);       // B2:7
    TextFeld(lauf, 93, 30, Erwartet);                                 // B2:23
    const int32_t q = ZahlFeld(lauf, 75, 7, Erwartet);                // B2:20

    if (s != 2) { MeldeFehler(lauf, 3211); return; }
    if (!lauf.OGLDeklariert) { MeldeFehler(lauf, 3212); return; }

    if (psl.empty()) {
        // A record of an object structure code.
        if (!NeuerCodeInReihe(lauf, lauf.OGLListe, ogl, q, 3213, 3219)) return;
        OGLEintrag e;
        e.Code = ogl;
        e.Reihenfolge = q;
        lauf.OGLListe.push_back(e);
        return;
    }
    // A position location of an object structure code.
    const int32_t k = SucheOGL(lauf, ogl);
    if (k < 0) { MeldeFehler(lauf, 3214); return; }
    Codeliste<PSLEintrag>& orte = lauf.OGLListe[static_cast<size_t>(k)].Positionsstandorte;
    if (!NeuerCodeInReihe(lauf, orte, psl, q, 3215, 3219)) return;
    PSLEintrag e;
    e.Code = psl;
    e.Reihenfolge = q;
    orte.push_back(e);
}

void TesteEinrichtungstypen(Laufzustand& lauf) {
    const int32_t s = ZahlFeld(lauf, 2, 3, Pflicht);                  // B4:2a
    const std::u16string code = TextFeld(lauf, 129, 6, Pflicht);      // B4:24b
    TextFeld(lauf, 93, 30, Erwartet);                                 // B4:23
    const int32_t q = ZahlFeld(lauf, 75, 7, Erwartet);                // B4:20

    if (s != 4) { MeldeFehler(lauf, 3261); return; }
    if (!lauf.EinrichtungstypenDeklariert) { MeldeFehler(lauf, 3262); return; }
    if (!NeuerCodeInReihe(lauf, lauf.Einrichtungstypliste, code, q, 3263, 3269)) return;
    EinrichtungstypEintrag e;
    e.Code = code;
    e.Reihenfolge = q;
    lauf.Einrichtungstypliste.push_back(e);
}

void TesteVariantengruppen(Laufzustand& lauf) {
    const int32_t s = ZahlFeld(lauf, 2, 3, Pflicht);                  // B5:2a
    const std::u16string code = TextFeld(lauf, 30, 3, Pflicht);       // B5:8
    TextFeld(lauf, 93, 30, Erwartet);                                 // B5:23
    const std::u16string primaer = TextFeld(lauf, 135, 3, Pflicht);   // B5:24c-d
    const int32_t q = ZahlFeld(lauf, 75, 7, Erwartet);                // B5:20

    if (s != 5) { MeldeFehler(lauf, 3241); return; }
    if (!lauf.VariantenDeklariert) { MeldeFehler(lauf, 3242); return; }
    if (!NeuerCodeInReihe(lauf, lauf.Variantengruppenliste, code, q, 3243, 3249)) return;
    VariantengruppeEintrag e;
    e.Code = code;
    e.Primaervariante = primaer;
    e.Reihenfolge = q;
    lauf.Variantengruppenliste.push_back(e);
}

void TesteVarianten(Laufzustand& lauf) {
    const int32_t s = ZahlFeld(lauf, 2, 3, Pflicht);                  // B6:2a
    const std::u16string gruppe = TextFeld(lauf, 30, 3, Pflicht);     // B6:8
    const std::u16string code = TextFeld(lauf, 33, 3, Pflicht);       // B6:9
    TextFeld(lauf, 93, 30, Erwartet);                                 // B6:23
    const int32_t q = ZahlFeld(lauf, 75, 7, Erwartet);                // B6:20

    // The variants belong to structure 5.
    if (s != 5) { MeldeFehler(lauf, 3251); return; }
    // The group is looked for whether or not structure 5 was declared.
    const int32_t k = SucheVariantengruppe(lauf, gruppe);
    if (k < 0) { MeldeFehler(lauf, 3252); return; }
    Codeliste<VarianteEintrag>& varianten = lauf.Variantengruppenliste[static_cast<size_t>(k)].Varianten;
    if (!NeuerCodeInReihe(lauf, varianten, code, q, 3253, 3259)) return;
    VarianteEintrag e;
    e.Code = code;
    e.Reihenfolge = q;
    varianten.push_back(e);
}

void TesteKostenkonten(Laufzustand& lauf) {
    KostenkontoEintrag c;
    c.OGL = CodeFeld(lauf, 18, 6, MitJoker, Optional);                       // B9:6
    c.PSL = CodeFeld(lauf, 24, 6, MitJoker, Optional);                       // B9:7
    c.KAG = CodeFeld(lauf, 82, 5, MitJoker, Optional);                       // B9:21
    c.EKG = CodeFeld(lauf, 87, 6, MitJoker, Optional);                       // B9:22
    c.Variantengruppe = CodeFeld(lauf, 30, 3, MitJoker, Optional);           // B9:8
    c.Variante = CodeFeld(lauf, 33, 3, MitJoker, Optional);                  // B9:9
    const std::u16string mengeVorzeichen = TextFeld(lauf, 45, 1, Optional);  // B9:14
    BetragFeld(lauf, 46, 13, 3);                                             // B9:15
    const bool mengeGegeben = !FeldLeer(lauf, 46, 13);
    const std::u16string preisVorzeichen = TextFeld(lauf, 62, 1, Optional);  // B9:18
    BetragFeld(lauf, 63, 12, 2);                                             // B9:19
    const bool preisGegeben = !FeldLeer(lauf, 63, 12);

    PruefeStrukturcodes(lauf, c, kKostenkonto);
    PruefeVorzeichen(lauf, mengeVorzeichen, mengeGegeben, 3281, 3282, 3283);
    PruefeVorzeichen(lauf, preisVorzeichen, preisGegeben, 3284, 3285, 3286);

    lauf.Kostenkontenliste.push_back(c);
}

void PruefePrimaervarianten(Laufzustand& lauf) {
    // The line of the first B5 record that names a primary variant, made with
    // one pass over the records the first time a group needs it.
    bool gesucht = false;
    std::unordered_map<std::u16string, int32_t> ersteZeile;
    for (const VariantengruppeEintrag& g : lauf.Variantengruppenliste) {
        bool gefunden = false;
        for (const VarianteEintrag& v : g.Varianten)
            if (v.Code == g.Primaervariante) {
                gefunden = true;
                break;
            }
        if (gefunden) continue;
        if (!gesucht) {
            gesucht = true;
            const size_t n = std::min(lauf.Zeilen.size(), lauf.Zeilennummern.size());
            for (size_t i = 0; i < n; ++i) {
                const Recordsicht r = lauf.Zeilen.Sicht(i);
                if (r.size() < 42 || r[0] != u'B' || r[41] != u'5') continue;
                ersteZeile.emplace(plat::RTrim(FeldInhalt(r.Text(), 135, 3)), lauf.Zeilennummern[i]);
            }
        }
        auto it = ersteZeile.find(g.Primaervariante);
        lauf.AktuelleZeile = it == ersteZeile.end() ? -1 : it->second;
        MeldeFehler(lauf, 3291);
    }
}

}  // namespace orvalis
