// The tests of the B records: the declarations of the structures (B0), their
// codes (B1 to B6) and the cost accounts (B9), and the primary variants of the
// variant groups after the last B record.
#include <algorithm>
#include <unordered_map>

#include "checker/SIA451Felder.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestInhalt.h"

namespace orvalis {
namespace {

bool HatStern(const std::u16string& code) { return code.find(u'*') != std::u16string::npos; }

std::u16string RTrim(std::u16string s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    s.resize(n);
    return s;
}

// Walks the entries of one list for a new code with the sequence q: 3219 (or
// its like) for each entry before the first one with the same code whose
// sequence is q (q not 0); at an entry with the same code the duplicate is
// reported and the walk answers false (nothing is added).
template <class T>
bool NeuerCodeInReihe(const std::vector<T>& liste, const std::u16string& code, int32_t q, int32_t doppelt,
                      int32_t gleicheReihenfolge) {
    for (const T& e : liste) {
        if (e.Code == code) {
            MeldeFehler(doppelt);
            return false;
        }
        if (q != 0 && q == e.Reihenfolge) MeldeFehler(gleicheReihenfolge);
    }
    return true;
}

}  // namespace

void TesteGliederungen() {
    const int32_t s = ZahlFeld(2, 3, Pflicht);              // B0:2a
    const int32_t jahr = ZahlFeld(6, 2, Optional);          // B0:2c
    const std::u16string norm = TextFeld(36, 6, Optional);  // B0:10

    switch (s) {
        case 1: case 3:
            break;
        case 2: case 4: case 5:
            // A standard structure belongs only to the cost types and the elements.
            if (!norm.empty() || jahr != 0) MeldeFehler(3202);
            break;
        default:
            MeldeFehler(3201);
            return;
    }
    switch (s) {
        case 1: KAGDeklariert = true; break;
        case 2: OGLDeklariert = true; break;
        case 3: EKGDeklariert = true; break;
        case 4: EinrichtungstypenDeklariert = true; break;
        case 5: VariantenDeklariert = true; break;
        default: break;
    }
}

void TesteKAG() {
    const int32_t s = ZahlFeld(2, 3, Pflicht);               // B1:2a
    const std::u16string code = TextFeld(82, 5, Pflicht);    // B1:21
    TextFeld(93, 30, Erwartet);                              // B1:23

    if (s != 1) { MeldeFehler(3221); return; }
    if (!KAGDeklariert) { MeldeFehler(3222); return; }
    if (KAGVorhanden(code)) { MeldeFehler(3223); return; }
    KAGEintrag e;
    e.Code = code;
    KAGListe.push_back(e);
}

void TesteEKG() {
    const int32_t s = ZahlFeld(2, 3, Pflicht);               // B3:2a
    const std::u16string code = TextFeld(87, 6, Pflicht);    // B3:22
    TextFeld(93, 30, Erwartet);                              // B3:23

    if (s != 3) { MeldeFehler(3231); return; }
    if (!EKGDeklariert) { MeldeFehler(3232); return; }
    if (EKGVorhanden(code)) { MeldeFehler(3233); return; }
    EKGEintrag e;
    e.Code = code;
    EKGListe.push_back(e);
}

void TesteOGL() {
    const int32_t s = ZahlFeld(2, 3, Pflicht);                  // B2:2a
    const std::u16string ogl = TextFeld(18, 6, Pflicht);        // B2:6
    const std::u16string psl = TextFeld(24, 6, Optional);       // B2:7
    TextFeld(93, 30, Erwartet);                                 // B2:23
    const int32_t q = ZahlFeld(75, 7, Erwartet);                // B2:20

    if (s != 2) { MeldeFehler(3211); return; }
    if (!OGLDeklariert) { MeldeFehler(3212); return; }

    if (psl.empty()) {
        // A record of an object structure code.
        if (!NeuerCodeInReihe(OGLListe, ogl, q, 3213, 3219)) return;
        OGLEintrag e;
        e.Code = ogl;
        e.Reihenfolge = q;
        OGLListe.push_back(e);
        return;
    }
    // A position location of an object structure code.
    const int32_t k = SucheOGL(ogl);
    if (k < 0) { MeldeFehler(3214); return; }
    std::vector<PSLEintrag>& orte = OGLListe[static_cast<size_t>(k)].Positionsstandorte;
    if (!NeuerCodeInReihe(orte, psl, q, 3215, 3219)) return;
    PSLEintrag e;
    e.Code = psl;
    e.Reihenfolge = q;
    orte.push_back(e);
}

void TesteEinrichtungstypen() {
    const int32_t s = ZahlFeld(2, 3, Pflicht);                  // B4:2a
    const std::u16string code = TextFeld(129, 6, Pflicht);      // B4:24b
    TextFeld(93, 30, Erwartet);                                 // B4:23
    const int32_t q = ZahlFeld(75, 7, Erwartet);                // B4:20

    if (s != 4) { MeldeFehler(3261); return; }
    if (!EinrichtungstypenDeklariert) { MeldeFehler(3262); return; }
    if (!NeuerCodeInReihe(Einrichtungstypliste, code, q, 3263, 3269)) return;
    EinrichtungstypEintrag e;
    e.Code = code;
    e.Reihenfolge = q;
    Einrichtungstypliste.push_back(e);
}

void TesteVariantengruppen() {
    const int32_t s = ZahlFeld(2, 3, Pflicht);                  // B5:2a
    const std::u16string code = TextFeld(30, 3, Pflicht);       // B5:8
    TextFeld(93, 30, Erwartet);                                 // B5:23
    const std::u16string primaer = TextFeld(135, 3, Pflicht);   // B5:24c-d
    const int32_t q = ZahlFeld(75, 7, Erwartet);                // B5:20

    if (s != 5) { MeldeFehler(3241); return; }
    if (!VariantenDeklariert) { MeldeFehler(3242); return; }
    if (!NeuerCodeInReihe(Variantengruppenliste, code, q, 3243, 3249)) return;
    VariantengruppeEintrag e;
    e.Code = code;
    e.Primaervariante = primaer;
    e.Reihenfolge = q;
    Variantengruppenliste.push_back(e);
}

void TesteVarianten() {
    const int32_t s = ZahlFeld(2, 3, Pflicht);                  // B6:2a
    const std::u16string gruppe = TextFeld(30, 3, Pflicht);     // B6:8
    const std::u16string code = TextFeld(33, 3, Pflicht);       // B6:9
    TextFeld(93, 30, Erwartet);                                 // B6:23
    const int32_t q = ZahlFeld(75, 7, Erwartet);                // B6:20

    // The variants belong to structure 5.
    if (s != 5) { MeldeFehler(3251); return; }
    // The group is looked for whether or not structure 5 was declared.
    const int32_t k = SucheVariantengruppe(gruppe);
    if (k < 0) { MeldeFehler(3252); return; }
    std::vector<VarianteEintrag>& varianten = Variantengruppenliste[static_cast<size_t>(k)].Varianten;
    if (!NeuerCodeInReihe(varianten, code, q, 3253, 3259)) return;
    VarianteEintrag e;
    e.Code = code;
    e.Reihenfolge = q;
    varianten.push_back(e);
}

void TesteKostenkonten() {
    const std::u16string ogl = CodeFeld(18, 6, MitJoker, Optional);      // B9:6
    const std::u16string psl = CodeFeld(24, 6, MitJoker, Optional);      // B9:7
    const std::u16string kag = CodeFeld(82, 5, MitJoker, Optional);      // B9:21
    const std::u16string ekg = CodeFeld(87, 6, MitJoker, Optional);      // B9:22
    const std::u16string gruppe = CodeFeld(30, 3, MitJoker, Optional);   // B9:8
    const std::u16string variante = CodeFeld(33, 3, MitJoker, Optional); // B9:9
    const std::u16string mengeVorzeichen = TextFeld(45, 1, Optional);    // B9:14
    BetragFeld(46, 13, 3);                                               // B9:15
    const bool mengeGegeben = !FeldLeer(46, 13);
    const std::u16string preisVorzeichen = TextFeld(62, 1, Optional);    // B9:18
    BetragFeld(63, 12, 2);                                               // B9:19
    const bool preisGegeben = !FeldLeer(63, 12);

    if (!ogl.empty() && !OGLDefiniert(ogl)) MeldeFehler(3271);
    if (!psl.empty()) {
        if (ogl.empty())
            MeldeFehler(3272);
        else if (HatStern(ogl))
            MeldeFehler(3273);
        else if (!PSLDefiniert(ogl, psl))
            MeldeFehler(3274);
    }
    if (!kag.empty() && !KAGDefiniert(kag)) MeldeFehler(3275);
    if (!ekg.empty() && !EKGDefiniert(ekg)) MeldeFehler(3276);
    if (!gruppe.empty() && !VariantengruppeDefiniert(gruppe)) MeldeFehler(3277);
    if (!variante.empty()) {
        if (gruppe.empty())
            MeldeFehler(3278);
        else if (HatStern(gruppe))
            MeldeFehler(3279);
        else if (!VarianteDefiniert(gruppe, variante))
            MeldeFehler(3280);
    }
    if (!mengeVorzeichen.empty()) {
        if (mengeVorzeichen != u"+" && mengeVorzeichen != u"-") MeldeFehler(3281);
        if (!mengeGegeben) MeldeFehler(3282);
    } else if (mengeGegeben) {
        MeldeFehler(3283);
    }
    if (!preisVorzeichen.empty()) {
        if (preisVorzeichen != u"+" && preisVorzeichen != u"-") MeldeFehler(3284);
        if (!preisGegeben) MeldeFehler(3285);
    } else if (preisGegeben) {
        MeldeFehler(3286);
    }

    KostenkontoEintrag e;
    e.OGL = ogl;
    e.PSL = psl;
    e.KAG = kag;
    e.EKG = ekg;
    e.Variantengruppe = gruppe;
    e.Variante = variante;
    Kostenkontenliste.push_back(e);
}

void PruefePrimaervarianten() {
    // The line of the first B5 record that names a primary variant, made with
    // one pass over the records the first time a group needs it.
    bool gesucht = false;
    std::unordered_map<std::u16string, int32_t> ersteZeile;
    for (const VariantengruppeEintrag& g : Variantengruppenliste) {
        bool gefunden = false;
        for (const VarianteEintrag& v : g.Varianten)
            if (v.Code == g.Primaervariante) {
                gefunden = true;
                break;
            }
        if (gefunden) continue;
        if (!gesucht) {
            gesucht = true;
            const size_t n = std::min(Zeilen.size(), Zeilennummern.size());
            for (size_t i = 0; i < n; ++i) {
                const std::u16string& r = Zeilen[i];
                if (r.size() < 42 || r[0] != u'B' || r[41] != u'5') continue;
                ersteZeile.emplace(RTrim(FeldInhalt(r, 135, 3)), Zeilennummern[i]);
            }
        }
        auto it = ersteZeile.find(g.Primaervariante);
        AktuelleZeile = it == ersteZeile.end() ? -1 : it->second;
        MeldeFehler(3291);
    }
}

}  // namespace orvalis
