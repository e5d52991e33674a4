// Each test reads all its fields, in the order of the record description,
// before it checks anything: the readers report as they read, and the order of
// the reports decides the order of equal entries in the error file.
#include "checker/inhalt/TestInhalt_G.h"

#include "checker/basis/TestFunktionen.h"
#include "checker/inhalt/TestInhalt.h"
#include "checker/inhalt/TestInhalt_Felder.h"
#include "checker/inhalt/TestInhalt_Strukturcodes.h"
#include "checker/lauf/TestDaten.h"

namespace orvalis {
namespace {

// Digit i (1 to 6) of a six-digit position number.
int32_t Ziffer(int32_t position, int32_t i) {
    int32_t teiler = 1;
    for (int32_t k = i; k < 6; ++k) teiler *= 10;
    return (position / teiler) % 10;
}

// The chapter and position of a record that refers to them, or a report of
// the missing one. Answers false when the test stops.
bool FindeKapitelUndPosition(Laufzustand& lauf, int32_t c, int32_t p, int32_t ohneKapitel, int32_t ohnePosition,
                             int32_t& k, int32_t& i) {
    k = SucheKapitel(lauf, c);
    if (k < 0) {
        MeldeFehler(lauf, ohneKapitel);
        return false;
    }
    i = SuchePosition(lauf, k, p);
    if (i < 0) {
        MeldeFehler(lauf, ohnePosition);
        return false;
    }
    return true;
}

PositionEintrag& PositionAn(Laufzustand& lauf, int32_t k, int32_t i) {
    return lauf.Kapitelliste[static_cast<size_t>(k)].Positionen[static_cast<size_t>(i)];
}

}  // namespace

bool KapitelMitEinrichtung(int32_t kapitel) { return kapitel >= 501 && kapitel <= 509; }

// ---- G1 ---------------------------------------------------------------------------------

void TesteKapitel(Laufzustand& lauf) {
    const int32_t c = ZahlFeld(lauf, 2, 3, Pflicht);                 // G1:2a
    const int32_t jahr = ZahlFeld(lauf, 6, 2, Pflicht);              // G1:2c
    const std::u16string titel = TextFeld(lauf, 93, 30, Erwartet);   // G1:23
    const std::u16string titel2 = TextFeld(lauf, 138, 30, Optional);  // G1:24e

    // The chapters 800 to 899 exist only in the old format versions.
    const bool erlaubt = (c >= 100 && c <= 799) || (c >= 900 && c <= 999) ||
                         (lauf.Formatversion <= 10 && c >= 800 && c <= 899);
    if (!erlaubt) { MeldeFehler(lauf, 4101); return; }
    if (c % 10 == 0) { MeldeFehler(lauf, 4102); return; }  // a chapter group or subgroup
    if (SucheKapitel(lauf, c) >= 0) { MeldeFehler(lauf, 4103); return; }
    if (IstReserveKapitel(c) && titel.empty()) MeldeFehler(lauf, 4104);

    // The chapter before is complete: its positions take no more room than
    // they need (the records come sorted, chapter by chapter).
    if (!lauf.Kapitelliste.empty()) lauf.Kapitelliste.back().Positionen.shrink_to_fit();
    KapitelEintrag e;
    e.Nummer = c;
    e.Jahr = jahr >= 89 ? 1900 + jahr : 2000 + jahr;
    e.Titel = titel;
    e.Titel2 = titel2;
    lauf.Kapitelliste.push_back(std::move(e));
}

// ---- G2 ---------------------------------------------------------------------------------

void TestePosition(Laufzustand& lauf) {
    const int32_t c = ZahlFeld(lauf, 2, 3, Pflicht);                // G2:2a
    const int32_t p = ZahlFeld(lauf, 8, 6, Pflicht);                // G2:3
    const std::u16string titel = TextFeld(lauf, 93, 30, Optional);  // G2:23

    const int32_t k = SucheKapitel(lauf, c);
    if (k < 0) { MeldeFehler(lauf, 4201); return; }
    // A main position in subsection 000 (a warning).
    if (Ziffer(p, 3) != 0 && Ziffer(p, 2) == 0) { MeldeFehler(lauf, 4212); return; }
    if (Ziffer(p, 6) != 0) {  // a service position
        if ((c / 10) % 10 == 0) { MeldeFehler(lauf, 4213); return; }
        if (p < 100000) { MeldeFehler(lauf, 4214); return; }
        if (Ziffer(p, 3) == 0) { MeldeFehler(lauf, 4215); return; }
    }
    if (p == 0 && !IstReserveKapitel(c)) { MeldeFehler(lauf, 4216); return; }
    if (SuchePosition(lauf, k, p) >= 0) { MeldeFehler(lauf, 4221); return; }

    PositionEintrag e;
    e.Nummer = p;
    e.Titel = titel;
    lauf.Kapitelliste[static_cast<size_t>(k)].Positionen.push_back(std::move(e));
}

// ---- G3 ---------------------------------------------------------------------------------

void TesteVariablenzeile(Laufzustand& lauf) {
    const int32_t c = ZahlFeld(lauf, 2, 3, Pflicht);               // G3:2a
    const int32_t p = ZahlFeld(lauf, 8, 6, Pflicht);               // G3:3
    const int32_t v = ZahlFeld(lauf, 14, 2, Pflicht);              // G3:4
    const int32_t r = ZahlFeld(lauf, 16, 2, Pflicht);              // G3:5
    const std::u16string text = TextFeld(lauf, 93, 30, Optional);  // G3:23
    const std::u16string a = TextFeld(lauf, 135, 1, Optional);     // G3:24c
    const int32_t t = ZahlFeld(lauf, 136, 2, Optional);            // G3:24d

    int32_t k = -1, i = -1;
    if (!FindeKapitelUndPosition(lauf, c, p, 4301, 4302, k, i)) return;
    // Variables only in sub-positions and their groups and subgroups.
    if (v != 0 && p % 1000 == 0) MeldeFehler(lauf, 4308);

    // The variable stays even when its line is refused below.
    int32_t vi = SucheVariable(lauf, k, i, v);
    if (vi < 0) {
        VariableEintrag neu;
        neu.Nummer = v;
        PositionAn(lauf, k, i).Variablen.push_back(std::move(neu));
        vi = static_cast<int32_t>(PositionAn(lauf, k, i).Variablen.size()) - 1;
    }
    if (SucheVariablenzeile(lauf, k, i, vi, r) >= 0) { MeldeFehler(lauf, 4303); return; }
    if (r != 1 && SucheVariablenzeile(lauf, k, i, vi, 1) < 0) MeldeFehler(lauf, 4304);
    if (!a.empty()) {
        if (a != u"+") MeldeFehler(lauf, 4305);
        if (r != 1) MeldeFehler(lauf, 4306);  // the code belongs on line 1
    }

    VariableEintrag& var = PositionAn(lauf, k, i).Variablen[static_cast<size_t>(vi)];
    // Only one line of a variable takes the contractor's text; compared with
    // the line added just before.
    if (t != 0 && var.Einfuegespalte != 0) MeldeFehler(lauf, 4307);

    var.Textzeilen.push_back(text);
    var.Zeilennummern.push_back(r);
    var.Alternativcode = a;
    var.Einfuegespalte = t;
    var.Einfuegezeile = r;
}

// ---- G4 ---------------------------------------------------------------------------------

void TesteGliederungszuordnung(Laufzustand& lauf) {
    Strukturcodes codes;
    const int32_t c = ZahlFeld(lauf, 2, 3, Pflicht);                              // G4:2a
    const int32_t p = ZahlFeld(lauf, 8, 6, Pflicht);                              // G4:3
    codes.OGL = CodeFeld(lauf, 18, 6, MitJoker, Optional);                        // G4:6
    codes.PSL = CodeFeld(lauf, 24, 6, MitJoker, Optional);                        // G4:7
    codes.Variantengruppe = CodeFeld(lauf, 30, 3, MitJoker, Optional);            // G4:8
    codes.Variante = CodeFeld(lauf, 33, 3, MitJoker, Optional);                   // G4:9
    codes.KAG = CodeFeld(lauf, 82, 5, MitJoker, Optional);                        // G4:21
    codes.EKG = CodeFeld(lauf, 87, 6, MitJoker, Optional);                        // G4:22
    codes.Einrichtungstyp = CodeFeld(lauf, 129, 6, MitJoker, Optional);           // G4:24b
    const std::u16string spezifikation = TextFeld(lauf, 135, 1, Optional);       // G4:24c
    const int32_t q = ZahlFeld(lauf, 136, 2, Erwartet);                           // G4:24d

    int32_t k = -1, i = -1;
    if (!FindeKapitelUndPosition(lauf, c, p, 4401, 4402, k, i)) return;
    // Structure assignments belong to title positions.
    if (Ziffer(p, 6) != 0) { MeldeFehler(lauf, 4403); return; }

    // The installation entry is blank or "*"; anything else counts as
    // blank. Outside the chapters 501 to 509 a "*" goes with an installation
    // type only, and an installation type needs it.
    Einrichtungsangabe angabe;
    if (!spezifikation.empty()) {
        if (spezifikation == u"*")
            angabe.Stern = true;
        else
            MeldeFehler(lauf, 4461);
    }
    angabe.Frei = KapitelMitEinrichtung(c);
    PruefeStrukturcodes(lauf, codes, kGliederungszuordnung, angabe);

    PositionEintrag& pos = PositionAn(lauf, k, i);
    if (q != 0 && pos.Gliederungszuordnungen().Suche(q) >= 0) MeldeFehler(lauf, 4471);

    GliederungszuordnungEintrag e;
    e.Reihenfolge = q;
    pos.Daten().Gliederungszuordnungen.push_back(e);
}

// ---- G5 ---------------------------------------------------------------------------------

void TestePositionsdaten(Laufzustand& lauf) {
    const int32_t c = ZahlFeld(lauf, 2, 3, Pflicht);                  // G5:2a
    const int32_t p = ZahlFeld(lauf, 8, 6, Pflicht);                  // G5:3
    const std::u16string einheit = TextFeld(lauf, 59, 2, Optional);   // G5:16
    const std::u16string vorzeichen = TextFeld(lauf, 62, 1, Optional);  // G5:18
    BetragFeld(lauf, 63, 12, 2);                                      // G5:19
    const bool preisGegeben = !FeldLeer(lauf, 63, 12);

    int32_t k = -1, i = -1;
    if (!FindeKapitelUndPosition(lauf, c, p, 4501, 4502, k, i)) return;
    if (Ziffer(p, 6) == 0) { MeldeFehler(lauf, 4503); return; }  // a title position has no data

    if (!einheit.empty()) {
        // One of the units of the file's language, exactly, in the same case.
        if (lauf.Einheitenliste.find(u" " + einheit + u" ") == std::u16string::npos) MeldeFehler(lauf, 4504);
    } else if (IstReservePosition(p) || IstReserveKapitel(c)) {
        MeldeFehler(lauf, 4505);
    }
    PruefeVorzeichen(lauf, vorzeichen, preisGegeben, 4506, 0, 4507);

    PositionEintrag& pos = PositionAn(lauf, k, i);
    pos.HatPositionsdaten = true;
    // An empty unit where none was given before leaves the entry as small as it was.
    if (!einheit.empty() || pos.HatDaten()) pos.Daten().Mengeneinheit = einheit;
    pos.PreisVorzeichen = !vorzeichen.empty();
}

// ---- G6 ---------------------------------------------------------------------------------

void TesteTeilmenge(Laufzustand& lauf, bool mehrere) {
    Strukturcodes codes;
    const int32_t c = ZahlFeld(lauf, 2, 3, Pflicht);                          // G6:2a
    const int32_t p = ZahlFeld(lauf, 8, 6, Pflicht);                          // G6:3
    codes.OGL = CodeFeld(lauf, 18, 6, OhneJoker, Optional);                   // G6:6
    codes.PSL = CodeFeld(lauf, 24, 6, OhneJoker, Optional);                   // G6:7
    codes.Variantengruppe = CodeFeld(lauf, 30, 3, OhneJoker, Optional);       // G6:8
    codes.Variante = CodeFeld(lauf, 33, 3, OhneJoker, Optional);              // G6:9
    const std::u16string feld10 = TextFeld(lauf, 36, 6, Optional);           // G6:10
    const std::u16string art = TextFeld(lauf, 44, 1, Pflicht);                // G6:13
    const std::u16string mengenzeichen = TextFeld(lauf, 45, 1, Optional);     // G6:14
    const double menge = BetragFeld(lauf, 46, 13, 3);                         // G6:15
    const bool mengeGegeben = !FeldLeer(lauf, 46, 13);
    const std::u16string preiszeichen = TextFeld(lauf, 62, 1, Optional);      // G6:18
    BetragFeld(lauf, 63, 12, 2);                                              // G6:19
    const bool preisGegeben = !FeldLeer(lauf, 63, 12);
    const std::u16string laufnummer = TextFeld(lauf, 75, 7, Optional);        // G6:20
    codes.KAG = CodeFeld(lauf, 82, 5, OhneJoker, Optional);                   // G6:21
    codes.EKG = CodeFeld(lauf, 87, 6, OhneJoker, Optional);                   // G6:22
    const int32_t bemerkung = ZahlFeld(lauf, 123, 6, Optional);               // G6:24a
    codes.Einrichtungstyp = CodeFeld(lauf, 129, 6, OhneJoker, Optional);      // G6:24b
    const int32_t q = ZahlFeld(lauf, 136, 2, Erwartet);                       // G6:24d

    int32_t k = -1, i = -1;
    if (!FindeKapitelUndPosition(lauf, c, p, 4601, 4602, k, i)) return;
    PositionEintrag& pos = PositionAn(lauf, k, i);
    // Partial quantities need the position data of a G5 record.
    if (!pos.HatPositionsdaten) { MeldeFehler(lauf, 4602); return; }

    if (!art.empty() && !EinerVon(art, u"ABCJKLQRSW")) MeldeFehler(lauf, 4611);
    if (!codes.Variante.empty() && EinerVon(art, u"JKLQRS")) {
        // A group code stands once in the list (the B5 test refuses it twice).
        const int32_t g = SucheVariantengruppe(lauf, codes.Variantengruppe);
        const bool primaer =
            g >= 0 && lauf.Variantengruppenliste[static_cast<size_t>(g)].Primaervariante == codes.Variante;
        // A primary variant takes the kinds J, K, L, any other variant Q, R, S.
        if (primaer ? !EinerVon(art, u"JKL") : !EinerVon(art, u"QRS")) MeldeFehler(lauf, 4612);
    }
    PruefeVorzeichen(lauf, mengenzeichen, mengeGegeben, 4613, 4614, 4615);
    // A per-position quantity (W) takes no quantity (a warning).
    if (art == u"W" && mengeGegeben && menge != 0) MeldeFehler(lauf, 4616);
    if (pos.PreisVorzeichen) {
        // The price stands in the position data already.
        if (!preiszeichen.empty() || preisGegeben) MeldeFehler(lauf, 4621);
    } else if (!preiszeichen.empty() && !IstVorzeichen(preiszeichen)) {
        MeldeFehler(lauf, 4622);
    }
    PruefeStrukturcodes(lauf, codes, kTeilmenge);
    if (!laufnummer.empty()) {
        if (!PruefzifferGueltig(laufnummer))
            MeldeFehler(lauf, 4681);
        else if (lauf.Kapitelliste.LaufnummerVorhanden(laufnummer))
            MeldeFehler(lauf, 4682);
    }
    if (q != 0 && pos.Teilmengen().Suche(q) >= 0) MeldeFehler(lauf, 4683);
    if (lauf.Formatversion == 0 && !lauf.Kostenkontenliste.empty() &&
        !TeilmengeInKostenkonto(lauf, codes.OGL, codes.PSL, codes.KAG, codes.EKG, codes.Variantengruppe,
                                codes.Variante))
        MeldeFehler(lauf, 4691);
    // Several partial quantities, and this one refers to nothing (a warning).
    if (mehrere && codes.OGL.empty() && codes.PSL.empty() && codes.Variantengruppe.empty() &&
        codes.Variante.empty() && codes.KAG.empty() && codes.EKG.empty() && codes.Einrichtungstyp.empty() &&
        bemerkung == 0 && feld10.empty())
        MeldeFehler(lauf, 4603);

    TeilmengeEintrag e;
    e.Laufnummer = laufnummer;
    e.Bemerkungsposition = bemerkung;
    e.Reihenfolge = q;
    lauf.Kapitelliste.TeilmengeHinzufuegen(k, i, std::move(e));
}

}  // namespace orvalis
