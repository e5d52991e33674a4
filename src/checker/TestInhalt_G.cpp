// The tests of the G records: chapters (G1), positions (G2), variable text
// lines (G3), structure assignments (G4), position data (G5) and partial
// quantities (G6). Each reads all its fields, in the order of the record
// description, before it checks anything: the readers report as they read,
// and the order of the reports decides the order of equal entries in the
// error file.
#include "checker/TestInhalt_G.h"

#include <bitset>
#include <unordered_map>

#include "checker/Inhaltstest.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestFunktionen.h"
#include "checker/TestInhalt.h"

namespace orvalis {
namespace {

// Digit i (1 to 6) of a six-digit position number.
int32_t Ziffer(int32_t position, int32_t i) {
    int32_t teiler = 1;
    for (int32_t k = i; k < 6; ++k) teiler *= 10;
    return (position / teiler) % 10;
}

bool HatStern(const std::u16string& code) { return code.find(u'*') != std::u16string::npos; }

bool IstVorzeichen(const std::u16string& s) { return s == u"+" || s == u"-"; }

bool EinerVon(const std::u16string& wert, const char16_t* buchstaben) {
    if (wert.size() != 1) return false;
    for (const char16_t* p = buchstaben; *p; ++p)
        if (*p == wert[0]) return true;
    return false;
}

// ---- Indexes -------------------------------------------------------------------------

// The sequences already used in one list of a position (structure assignments
// or partial quantities). The records of one position follow each other, so
// one slot suffices: it is filled anew from the list when another list is
// asked for, or when the list no longer has the length it had.
class Reihenfolgen {
public:
    template <class T>
    bool Enthaelt(int32_t kapitel, int32_t position, const std::vector<T>& liste, int32_t q) {
        Nachfuehren(kapitel, position, liste);
        if (q >= 0 && q < kAnzahl) return gesetzt_[static_cast<size_t>(q)];
        for (const T& e : liste)
            if (e.Reihenfolge == q) return true;
        return false;
    }
    template <class T>
    void Hinzugefuegt(int32_t kapitel, int32_t position, const std::vector<T>& liste) {
        Nachfuehren(kapitel, position, liste);
    }
    void Leeren() { kapitel_ = -1; }

private:
    static constexpr int32_t kAnzahl = 100;  // a two-digit field

    template <class T>
    void Nachfuehren(int32_t kapitel, int32_t position, const std::vector<T>& liste) {
        if (kapitel != kapitel_ || position != position_ || liste.size() < anzahl_) {
            kapitel_ = kapitel;
            position_ = position;
            anzahl_ = 0;
            gesetzt_.reset();
        }
        for (; anzahl_ < liste.size(); ++anzahl_) {
            const int32_t q = liste[anzahl_].Reihenfolge;
            if (q >= 0 && q < kAnzahl) gesetzt_.set(static_cast<size_t>(q));
        }
    }

    int32_t kapitel_ = -1;
    int32_t position_ = -1;
    size_t anzahl_ = 0;
    std::bitset<kAnzahl> gesetzt_;
};

Reihenfolgen gZuordnungen;  // G4: sequences of the structure assignments
Reihenfolgen gTeilmengen;   // G6: sequences of the partial quantities

// Where the first partial quantity with a running number stands.
struct Ort {
    size_t kapitel, position, teilmenge;
};
std::unordered_map<std::u16string, Ort> gLaufnummern;
// False until the index was taken from the list; after that every partial
// quantity that the G6 test adds goes into it as well.
bool gLaufnummernGebaut = false;

bool StehtDort(const Ort& o, const std::u16string& laufnummer) {
    if (o.kapitel >= Kapitelliste.size()) return false;
    const KapitelEintrag& k = Kapitelliste[o.kapitel];
    if (o.position >= k.Positionen.size()) return false;
    const PositionEintrag& p = k.Positionen[o.position];
    return o.teilmenge < p.Teilmengen.size() && p.Teilmengen[o.teilmenge].Laufnummer == laufnummer;
}

// Whether a partial quantity already in the chapter list, of any position of
// any chapter, has the running number.
void BaueLaufnummern() {
    gLaufnummern.clear();
    for (size_t k = 0; k < Kapitelliste.size(); ++k)
        for (size_t p = 0; p < Kapitelliste[k].Positionen.size(); ++p)
            for (size_t t = 0; t < Kapitelliste[k].Positionen[p].Teilmengen.size(); ++t) {
                const std::u16string& n = Kapitelliste[k].Positionen[p].Teilmengen[t].Laufnummer;
                if (!n.empty()) gLaufnummern.emplace(n, Ort{k, p, t});
            }
    gLaufnummernGebaut = true;
}

bool LaufnummerVorhanden(const std::u16string& laufnummer) {
    if (!gLaufnummernGebaut) BaueLaufnummern();
    auto it = gLaufnummern.find(laufnummer);
    if (it == gLaufnummern.end()) return false;
    if (StehtDort(it->second, laufnummer)) return true;
    // The list changed behind the index: index it anew from the list itself.
    BaueLaufnummern();
    return gLaufnummern.count(laufnummer) > 0;
}

// The chapter and position of a record that refers to them, or a report of
// the missing one. Answers false when the test stops.
bool FindeKapitelUndPosition(int32_t c, int32_t p, int32_t ohneKapitel, int32_t ohnePosition,
                             int32_t& k, int32_t& i) {
    k = SucheKapitel(c);
    if (k < 0) {
        MeldeFehler(ohneKapitel);
        return false;
    }
    i = SuchePosition(k, p);
    if (i < 0) {
        MeldeFehler(ohnePosition);
        return false;
    }
    return true;
}

PositionEintrag& PositionAn(int32_t k, int32_t i) {
    return Kapitelliste[static_cast<size_t>(k)].Positionen[static_cast<size_t>(i)];
}

}  // namespace

void LoescheGIndexe() {
    gZuordnungen.Leeren();
    gTeilmengen.Leeren();
    gLaufnummern.clear();
    gLaufnummernGebaut = false;
}

bool KapitelMitEinrichtung(int32_t kapitel) { return kapitel >= 501 && kapitel <= 509; }

// ---- G1 ---------------------------------------------------------------------------------

void TesteKapitel() {
    const int32_t c = ZahlFeld(2, 3, Pflicht);                 // G1:2a
    const int32_t jahr = ZahlFeld(6, 2, Pflicht);              // G1:2c
    const std::u16string titel = TextFeld(93, 30, Erwartet);   // G1:23
    const std::u16string titel2 = TextFeld(138, 30, Optional);  // G1:24e

    // The first chapter of a run finds the list empty; what the indexes knew
    // belongs to an earlier one.
    if (Kapitelliste.empty()) LoescheGIndexe();

    // The chapters 800 to 899 exist only in the old format versions.
    const bool erlaubt = (c >= 100 && c <= 799) || (c >= 900 && c <= 999) ||
                         (Formatversion <= 10 && c >= 800 && c <= 899);
    if (!erlaubt) { MeldeFehler(4101); return; }
    if (c % 10 == 0) { MeldeFehler(4102); return; }  // a chapter group or subgroup
    if (SucheKapitel(c) >= 0) { MeldeFehler(4103); return; }
    if (IstReserveKapitel(c) && titel.empty()) MeldeFehler(4104);

    KapitelEintrag e;
    e.Nummer = c;
    e.Jahr = jahr >= 89 ? 1900 + jahr : 2000 + jahr;
    e.Titel = titel;
    e.Titel2 = titel2;
    Kapitelliste.push_back(std::move(e));
}

// ---- G2 ---------------------------------------------------------------------------------

void TestePosition() {
    const int32_t c = ZahlFeld(2, 3, Pflicht);                // G2:2a
    const int32_t p = ZahlFeld(8, 6, Pflicht);                // G2:3
    const std::u16string titel = TextFeld(93, 30, Optional);  // G2:23

    const int32_t k = SucheKapitel(c);
    if (k < 0) { MeldeFehler(4201); return; }
    // A main position in subsection 000 (a warning).
    if (Ziffer(p, 3) != 0 && Ziffer(p, 2) == 0) { MeldeFehler(4212); return; }
    if (Ziffer(p, 6) != 0) {  // a service position
        if ((c / 10) % 10 == 0) { MeldeFehler(4213); return; }
        if (p < 100000) { MeldeFehler(4214); return; }
        if (Ziffer(p, 3) == 0) { MeldeFehler(4215); return; }
    }
    if (p == 0 && !IstReserveKapitel(c)) { MeldeFehler(4216); return; }
    if (SuchePosition(k, p) >= 0) { MeldeFehler(4221); return; }

    PositionEintrag e;
    e.Nummer = p;
    e.Titel = titel;
    Kapitelliste[static_cast<size_t>(k)].Positionen.push_back(std::move(e));
}

// ---- G3 ---------------------------------------------------------------------------------

void TesteVariablenzeile() {
    const int32_t c = ZahlFeld(2, 3, Pflicht);               // G3:2a
    const int32_t p = ZahlFeld(8, 6, Pflicht);               // G3:3
    const int32_t v = ZahlFeld(14, 2, Pflicht);              // G3:4
    const int32_t r = ZahlFeld(16, 2, Pflicht);              // G3:5
    const std::u16string text = TextFeld(93, 30, Optional);  // G3:23
    const std::u16string a = TextFeld(135, 1, Optional);     // G3:24c
    const int32_t t = ZahlFeld(136, 2, Optional);            // G3:24d

    int32_t k = -1, i = -1;
    if (!FindeKapitelUndPosition(c, p, 4301, 4302, k, i)) return;
    // Variables only in sub-positions and their groups and subgroups.
    if (v != 0 && p % 1000 == 0) MeldeFehler(4308);

    // The variable stays even when its line is refused below.
    int32_t vi = SucheVariable(k, i, v);
    if (vi < 0) {
        VariableEintrag neu;
        neu.Nummer = v;
        PositionAn(k, i).Variablen.push_back(std::move(neu));
        vi = static_cast<int32_t>(PositionAn(k, i).Variablen.size()) - 1;
    }
    if (SucheVariablenzeile(k, i, vi, r) >= 0) { MeldeFehler(4303); return; }
    if (r != 1 && SucheVariablenzeile(k, i, vi, 1) < 0) MeldeFehler(4304);
    if (!a.empty()) {
        if (a != u"+") MeldeFehler(4305);
        if (r != 1) MeldeFehler(4306);  // the code belongs on line 1
    }

    VariableEintrag& var = PositionAn(k, i).Variablen[static_cast<size_t>(vi)];
    // Only one line of a variable takes the contractor's text; compared with
    // the line added just before.
    if (t != 0 && var.Einfuegespalte != 0) MeldeFehler(4307);

    var.Textzeilen.push_back(text);
    var.Zeilennummern.push_back(r);
    var.Alternativcode = a;
    var.Einfuegespalte = t;
    var.Einfuegezeile = r;
}

// ---- G4 ---------------------------------------------------------------------------------

void TesteGliederungszuordnung() {
    const int32_t c = ZahlFeld(2, 3, Pflicht);                                  // G4:2a
    const int32_t p = ZahlFeld(8, 6, Pflicht);                                  // G4:3
    const std::u16string ogl = CodeFeld(18, 6, MitJoker, Optional);             // G4:6
    const std::u16string psl = CodeFeld(24, 6, MitJoker, Optional);             // G4:7
    const std::u16string gruppe = CodeFeld(30, 3, MitJoker, Optional);          // G4:8
    const std::u16string variante = CodeFeld(33, 3, MitJoker, Optional);        // G4:9
    const std::u16string kag = CodeFeld(82, 5, MitJoker, Optional);             // G4:21
    const std::u16string ekg = CodeFeld(87, 6, MitJoker, Optional);             // G4:22
    const std::u16string einrichtung = CodeFeld(129, 6, MitJoker, Optional);    // G4:24b
    const std::u16string angabe = TextFeld(135, 1, Optional);                   // G4:24c
    const int32_t q = ZahlFeld(136, 2, Erwartet);                               // G4:24d

    int32_t k = -1, i = -1;
    if (!FindeKapitelUndPosition(c, p, 4401, 4402, k, i)) return;
    // Structure assignments belong to title positions.
    if (Ziffer(p, 6) != 0) { MeldeFehler(4403); return; }

    // The installation code is blank or "*"; anything else counts as blank.
    bool stern = false;
    if (!angabe.empty()) {
        if (angabe == u"*")
            stern = true;
        else
            MeldeFehler(4461);
    }
    const bool frei = KapitelMitEinrichtung(c);

    if (!ogl.empty()) {
        if (!OGLDefiniert(ogl)) MeldeFehler(4411);
        if (stern && !frei) MeldeFehler(4412);
    }
    if (!psl.empty()) {
        if (ogl.empty())
            MeldeFehler(4413);
        else if (HatStern(ogl))
            MeldeFehler(4414);
        else if (!PSLDefiniert(ogl, psl))
            MeldeFehler(4415);
    }
    if (!kag.empty()) {
        if (!KAGDefiniert(kag)) MeldeFehler(4421);
        if (stern && !frei) MeldeFehler(4422);
    }
    if (!ekg.empty()) {
        if (!EKGDefiniert(ekg)) MeldeFehler(4431);
        if (stern && !frei) MeldeFehler(4432);
    }
    if (!gruppe.empty()) {
        if (!VariantengruppeDefiniert(gruppe)) MeldeFehler(4441);
        if (stern && !frei) MeldeFehler(4442);
    }
    if (!variante.empty()) {
        if (gruppe.empty())
            MeldeFehler(4443);
        else if (HatStern(gruppe))
            MeldeFehler(4444);
        else if (!VarianteDefiniert(gruppe, variante))
            MeldeFehler(4445);
    }
    if (!einrichtung.empty()) {
        if (!EinrichtungstypDefiniert(einrichtung)) MeldeFehler(4451);
        // Outside the chapters 501 to 509 an installation type needs the "*".
        if (!stern && !frei) MeldeFehler(4452);
    }

    PositionEintrag& pos = PositionAn(k, i);
    if (q != 0 && gZuordnungen.Enthaelt(k, i, pos.Gliederungszuordnungen, q)) MeldeFehler(4471);

    GliederungszuordnungEintrag e;
    e.Reihenfolge = q;
    pos.Gliederungszuordnungen.push_back(e);
    gZuordnungen.Hinzugefuegt(k, i, pos.Gliederungszuordnungen);
}

// ---- G5 ---------------------------------------------------------------------------------

void TestePositionsdaten() {
    const int32_t c = ZahlFeld(2, 3, Pflicht);                  // G5:2a
    const int32_t p = ZahlFeld(8, 6, Pflicht);                  // G5:3
    const std::u16string einheit = TextFeld(59, 2, Optional);   // G5:16
    const std::u16string vorzeichen = TextFeld(62, 1, Optional);  // G5:18
    BetragFeld(63, 12, 2);                                      // G5:19
    const bool preisGegeben = !FeldLeer(63, 12);

    int32_t k = -1, i = -1;
    if (!FindeKapitelUndPosition(c, p, 4501, 4502, k, i)) return;
    if (Ziffer(p, 6) == 0) { MeldeFehler(4503); return; }  // a title position has no data

    if (!einheit.empty()) {
        // One of the units of the file's language, exactly, in the same case.
        if (Einheitenliste.find(u" " + einheit + u" ") == std::u16string::npos) MeldeFehler(4504);
    } else if (IstReservePosition(p) || IstReserveKapitel(c)) {
        MeldeFehler(4505);
    }
    if (!vorzeichen.empty()) {
        if (!IstVorzeichen(vorzeichen)) MeldeFehler(4506);
    } else if (preisGegeben) {
        MeldeFehler(4507);
    }

    PositionEintrag& pos = PositionAn(k, i);
    pos.HatPositionsdaten = true;
    pos.Mengeneinheit = einheit;
    pos.PreisVorzeichen = !vorzeichen.empty();
}

// ---- G6 ---------------------------------------------------------------------------------

void TesteTeilmenge(bool mehrere) {
    const int32_t c = ZahlFeld(2, 3, Pflicht);                                // G6:2a
    const int32_t p = ZahlFeld(8, 6, Pflicht);                                // G6:3
    const std::u16string ogl = CodeFeld(18, 6, OhneJoker, Optional);          // G6:6
    const std::u16string psl = CodeFeld(24, 6, OhneJoker, Optional);          // G6:7
    const std::u16string gruppe = CodeFeld(30, 3, OhneJoker, Optional);       // G6:8
    const std::u16string variante = CodeFeld(33, 3, OhneJoker, Optional);     // G6:9
    const std::u16string feld10 = TextFeld(36, 6, Optional);                  // G6:10
    const std::u16string art = TextFeld(44, 1, Pflicht);                      // G6:13
    const std::u16string mengenzeichen = TextFeld(45, 1, Optional);           // G6:14
    const double menge = BetragFeld(46, 13, 3);                               // G6:15
    const bool mengeGegeben = !FeldLeer(46, 13);
    const std::u16string preiszeichen = TextFeld(62, 1, Optional);            // G6:18
    BetragFeld(63, 12, 2);                                                    // G6:19
    const bool preisGegeben = !FeldLeer(63, 12);
    const std::u16string laufnummer = TextFeld(75, 7, Optional);              // G6:20
    const std::u16string kag = CodeFeld(82, 5, OhneJoker, Optional);          // G6:21
    const std::u16string ekg = CodeFeld(87, 6, OhneJoker, Optional);          // G6:22
    const int32_t bemerkung = ZahlFeld(123, 6, Optional);                     // G6:24a
    const std::u16string einrichtung = CodeFeld(129, 6, OhneJoker, Optional);  // G6:24b
    const int32_t q = ZahlFeld(136, 2, Erwartet);                             // G6:24d

    int32_t k = -1, i = -1;
    if (!FindeKapitelUndPosition(c, p, 4601, 4602, k, i)) return;
    PositionEintrag& pos = PositionAn(k, i);
    // Partial quantities need the position data of a G5 record.
    if (!pos.HatPositionsdaten) { MeldeFehler(4602); return; }

    if (!art.empty() && !EinerVon(art, u"ABCJKLQRSW")) MeldeFehler(4611);
    if (!variante.empty() && EinerVon(art, u"JKLQRS")) {
        // A group code stands once in the list (the B5 test refuses it twice).
        const int32_t g = SucheVariantengruppe(gruppe);
        const bool primaer =
            g >= 0 && Variantengruppenliste[static_cast<size_t>(g)].Primaervariante == variante;
        // A primary variant takes the kinds J, K, L, any other variant Q, R, S.
        if (primaer ? !EinerVon(art, u"JKL") : !EinerVon(art, u"QRS")) MeldeFehler(4612);
    }
    if (!mengenzeichen.empty()) {
        if (!IstVorzeichen(mengenzeichen)) MeldeFehler(4613);
        if (!mengeGegeben) MeldeFehler(4614);
    } else if (mengeGegeben) {
        MeldeFehler(4615);
    }
    // A per-position quantity (W) takes no quantity (a warning).
    if (art == u"W" && mengeGegeben && menge != 0) MeldeFehler(4616);
    if (pos.PreisVorzeichen) {
        // The price stands in the position data already.
        if (!preiszeichen.empty() || preisGegeben) MeldeFehler(4621);
    } else if (!preiszeichen.empty() && !IstVorzeichen(preiszeichen)) {
        MeldeFehler(4622);
    }
    if (!ogl.empty() && !OGLDefiniert(ogl)) MeldeFehler(4631);
    if (!psl.empty()) {
        if (!ogl.empty()) {
            if (!PSLDefiniert(ogl, psl)) MeldeFehler(4633);
        } else {
            MeldeFehler(4632);
        }
    }
    if (!kag.empty() && !KAGDefiniert(kag)) MeldeFehler(4641);
    if (!ekg.empty() && !EKGDefiniert(ekg)) MeldeFehler(4651);
    if (!gruppe.empty() && !VariantengruppeDefiniert(gruppe)) MeldeFehler(4661);
    if (!variante.empty()) {
        if (!gruppe.empty()) {
            if (!VarianteDefiniert(gruppe, variante)) MeldeFehler(4663);
        } else {
            MeldeFehler(4662);
        }
    }
    if (!einrichtung.empty() && !EinrichtungstypDefiniert(einrichtung)) MeldeFehler(4671);
    if (!laufnummer.empty()) {
        if (!PruefzifferGueltig(laufnummer))
            MeldeFehler(4681);
        else if (LaufnummerVorhanden(laufnummer))
            MeldeFehler(4682);
    }
    if (q != 0 && gTeilmengen.Enthaelt(k, i, pos.Teilmengen, q)) MeldeFehler(4683);
    if (Formatversion == 0 && !Kostenkontenliste.empty() &&
        !TeilmengeInKostenkonto(ogl, psl, kag, ekg, gruppe, variante))
        MeldeFehler(4691);
    // Several partial quantities, and this one refers to nothing (a warning).
    if (mehrere && ogl.empty() && psl.empty() && gruppe.empty() && variante.empty() && kag.empty() &&
        ekg.empty() && einrichtung.empty() && bemerkung == 0 && feld10.empty())
        MeldeFehler(4603);

    TeilmengeEintrag e;
    e.Laufnummer = laufnummer;
    e.Bemerkungsposition = bemerkung;
    e.Reihenfolge = q;
    pos.Teilmengen.push_back(std::move(e));
    gTeilmengen.Hinzugefuegt(k, i, pos.Teilmengen);
    if (!laufnummer.empty() && gLaufnummernGebaut)
        gLaufnummern.emplace(laufnummer, Ort{static_cast<size_t>(k), static_cast<size_t>(i),
                                             pos.Teilmengen.size() - 1});
}

}  // namespace orvalis
