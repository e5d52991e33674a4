// The tests of the condition records: the conditions total (C0), the
// conditions (C1) and their assignments to structure codes and chapters (C5).
// Each reads all its fields, in the order of the record description, before
// it checks anything, and then makes all its checks in order.
#include "checker/TestInhalt_C.h"

#include <unordered_map>
#include <unordered_set>

#include "checker/Inhaltstest.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestInhalt.h"
#include "checker/TestInhalt_G.h"

namespace orvalis {

bool KonditionenTotalVorhanden = false;
std::vector<KonditionEintrag> Konditionsliste;

namespace {

bool HatStern(const std::u16string& code) { return code.find(u'*') != std::u16string::npos; }

bool IstVorzeichen(const std::u16string& s) { return s == u"+" || s == u"-"; }

// The first condition of each id and the levels used so far, taken from
// Konditionsliste; entries added since the last lookup are taken in then, and
// a list that got shorter is indexed anew.
class Konditionsindex {
public:
    int32_t Erste(int32_t kondition) {
        Nachfuehren();
        auto it = erste_.find(kondition);
        return it == erste_.end() ? -1 : it->second;
    }
    bool StufeVorhanden(int32_t stufe) {
        Nachfuehren();
        return stufen_.count(stufe) > 0;
    }
    void Leeren() {
        erste_.clear();
        stufen_.clear();
        anzahl_ = 0;
    }

private:
    void Nachfuehren() {
        if (Konditionsliste.size() < anzahl_) Leeren();
        for (; anzahl_ < Konditionsliste.size(); ++anzahl_) {
            erste_.emplace(Konditionsliste[anzahl_].Kondition, static_cast<int32_t>(anzahl_));
            stufen_.insert(Konditionsliste[anzahl_].Stufe);
        }
    }

    std::unordered_map<int32_t, int32_t> erste_;
    std::unordered_set<int32_t> stufen_;
    size_t anzahl_ = 0;
};

Konditionsindex gIndex;

// The sign of an amount: a sign that is given must be "+" or "-" and needs
// its amount; an amount without sign is reported as well.
void PruefeVorzeichen(const std::u16string& zeichen, bool betragGegeben, int32_t falsch, int32_t ohneBetrag,
                      int32_t ohneZeichen) {
    if (!zeichen.empty()) {
        if (!IstVorzeichen(zeichen)) MeldeFehler(falsch);
        if (!betragGegeben) MeldeFehler(ohneBetrag);
    } else if (betragGegeben) {
        MeldeFehler(ohneZeichen);
    }
}

}  // namespace

void LoescheKonditionsdaten() {
    KonditionenTotalVorhanden = false;
    Konditionsliste.clear();
    gIndex.Leeren();
    // The indexes of the G tests start afresh with the content test as well.
    LoescheGIndexe();
}

void TesteKonditionenTotal() {
    const int32_t kondition = ZahlFeld(2, 3, Pflicht);        // C0:2a
    const std::u16string zeichen = TextFeld(45, 1, Optional);  // C0:14
    // The gross amount: the first 13 of the 15 columns of C0:15-16.
    BetragFeld(46, 13, 3);
    const bool betragGegeben = !FeldLeer(46, 13);

    if (kondition != 0) MeldeFehler(5101);
    PruefeVorzeichen(zeichen, betragGegeben, 5102, 5103, 5104);
    KonditionenTotalVorhanden = true;
}

void TesteKondition() {
    const int32_t i = ZahlFeld(2, 3, Pflicht);                        // C1:2a
    const int32_t l = ZahlFeld(6, 2, Pflicht);                        // C1:2c
    const int32_t b = ZahlFeld(16, 2, Optional);                      // C1:5
    const int32_t a = ZahlFeld(5, 1, Pflicht);                        // C1:2b
    const std::u16string rechenart = TextFeld(44, 1, Pflicht);        // C1:13
    const std::u16string beruecksichtigung = TextFeld(61, 1, Optional);  // C1:17
    ZahlFeld(36, 6, Optional);                                        // C1:10
    const bool zahlungsfrist = !FeldLeer(36, 6);
    const std::u16string zeichenBasis = TextFeld(45, 1, Optional);    // C1:14
    BetragFeld(46, 15, 5);                                            // C1:15-16
    const bool basisGegeben = !FeldLeer(46, 15);
    const std::u16string zeichenProzent = TextFeld(75, 1, Optional);  // C1:20a
    BetragFeld(76, 6, 2);                                             // C1:20b
    const bool prozentGegeben = !FeldLeer(76, 6);
    const std::u16string zeichenBetrag = TextFeld(62, 1, Optional);   // C1:18
    BetragFeld(63, 12, 2);                                            // C1:19
    const bool betragGegeben = !FeldLeer(63, 12);

    if (!KonditionenTotalVorhanden) MeldeFehler(5201);
    if (i < 1 || i > 999) MeldeFehler(5202);
    if (gIndex.Erste(i) >= 0) MeldeFehler(5203);
    if (l < 1 || l > 99) MeldeFehler(5211);
    if (gIndex.StufeVorhanden(l)) MeldeFehler(5212);
    // The reference level is an earlier level (0: before any).
    if (b < 0 || b >= l) MeldeFehler(5213);
    if (a < 1 || a > 5) MeldeFehler(5221);
    if (rechenart.empty()) MeldeFehler(5222);
    if (!beruecksichtigung.empty() && !IstVorzeichen(beruecksichtigung)) MeldeFehler(5223);
    // A cash discount (kind 3) needs a payment term; the other kinds have none.
    if (a == 3) {
        if (!zahlungsfrist) MeldeFehler(5224);
    } else if (zahlungsfrist) {
        MeldeFehler(5225);
    }
    PruefeVorzeichen(zeichenBasis, basisGegeben, 5231, 5232, 5233);
    PruefeVorzeichen(zeichenProzent, prozentGegeben, 5241, 5242, 5243);
    PruefeVorzeichen(zeichenBetrag, betragGegeben, 5251, 5252, 5253);

    KonditionEintrag e;
    e.Kondition = i;
    e.Stufe = l;
    Konditionsliste.push_back(std::move(e));
}

void TesteKonditionszuordnung() {
    const int32_t kondition = ZahlFeld(2, 3, Pflicht);                        // C5:2a
    const std::u16string ogl = CodeFeld(18, 6, MitJoker, Optional);           // C5:6
    const std::u16string psl = CodeFeld(24, 6, MitJoker, Optional);           // C5:7
    const std::u16string kag = CodeFeld(82, 5, MitJoker, Optional);           // C5:21
    const std::u16string ekg = CodeFeld(87, 6, MitJoker, Optional);           // C5:22
    const std::u16string einrichtung = CodeFeld(129, 6, MitJoker, Optional);  // C5:24b
    const std::u16string gruppe = CodeFeld(30, 3, MitJoker, Optional);        // C5:8
    const std::u16string variante = CodeFeld(33, 3, MitJoker, Optional);      // C5:9
    const std::u16string kapitel = TextFeld(8, 3, Optional);                  // C5:3a
    const int32_t q = ZahlFeld(136, 2, Erwartet);                             // C5:24d

    // The assignment belongs to the first condition of its id.
    const int32_t k = gIndex.Erste(kondition);
    if (k < 0) { MeldeFehler(5301); return; }

    if (!ogl.empty() && !OGLDefiniert(ogl)) MeldeFehler(5311);
    if (!psl.empty()) {
        if (ogl.empty())
            MeldeFehler(5312);
        else if (HatStern(ogl))
            MeldeFehler(5313);
        else if (!PSLDefiniert(ogl, psl))
            MeldeFehler(5314);
    }
    if (!kag.empty() && !KAGDefiniert(kag)) MeldeFehler(5321);
    if (!ekg.empty() && !EKGDefiniert(ekg)) MeldeFehler(5331);
    if (!gruppe.empty() && !VariantengruppeDefiniert(gruppe)) MeldeFehler(5341);
    if (!variante.empty()) {
        if (gruppe.empty())
            MeldeFehler(5342);
        else if (HatStern(gruppe))
            MeldeFehler(5343);
        else if (!VarianteDefiniert(gruppe, variante))
            MeldeFehler(5344);
    }
    if (!einrichtung.empty() && !EinrichtungstypDefiniert(einrichtung)) MeldeFehler(5351);
    if (!kapitel.empty() && !KapitelangabeGueltig(kapitel)) MeldeFehler(5361);

    KonditionEintrag& bedingung = Konditionsliste[static_cast<size_t>(k)];
    if (q != 0) {
        for (const KonditionszuordnungEintrag& z : bedingung.Zuordnungen)
            if (z.Reihenfolge == q) {
                MeldeFehler(5371);
                break;
            }
    }
    KonditionszuordnungEintrag z;
    z.Reihenfolge = q;
    bedingung.Zuordnungen.push_back(z);
}

}  // namespace orvalis
