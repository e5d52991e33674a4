// Each test reads all its fields, in the order of the record description,
// before it checks anything, and then makes all its checks in order.
#include "checker/inhalt/TestInhalt_C.h"

#include "checker/basis/TestFunktionen.h"
#include "checker/inhalt/TestInhalt.h"
#include "checker/inhalt/TestInhalt_Felder.h"
#include "checker/inhalt/TestInhalt_Strukturcodes.h"
#include "checker/lauf/TestDaten.h"

namespace orvalis {

void TesteKonditionenTotal(Laufzustand& lauf) {
    const int32_t kondition = ZahlFeld(lauf, 2, 3, Pflicht);        // C0:2a
    const std::u16string zeichen = TextFeld(lauf, 45, 1, Optional);  // C0:14
    // The gross amount: the first 13 of the 15 columns of C0:15-16.
    BetragFeld(lauf, 46, 13, 3);
    const bool betragGegeben = !FeldLeer(lauf, 46, 13);

    if (kondition != 0) MeldeFehler(lauf, 5101);
    PruefeVorzeichen(lauf, zeichen, betragGegeben, 5102, 5103, 5104);
    lauf.KonditionenTotalVorhanden = true;
}

void TesteKondition(Laufzustand& lauf) {
    const int32_t i = ZahlFeld(lauf, 2, 3, Pflicht);                        // C1:2a
    const int32_t l = ZahlFeld(lauf, 6, 2, Pflicht);                        // C1:2c
    const int32_t b = ZahlFeld(lauf, 16, 2, Optional);                      // C1:5
    const int32_t a = ZahlFeld(lauf, 5, 1, Pflicht);                        // C1:2b
    const std::u16string rechenart = TextFeld(lauf, 44, 1, Pflicht);        // C1:13
    const std::u16string beruecksichtigung = TextFeld(lauf, 61, 1, Optional);  // C1:17
    ZahlFeld(lauf, 36, 6, Optional);                                        // C1:10
    const bool zahlungsfrist = !FeldLeer(lauf, 36, 6);
    const std::u16string zeichenBasis = TextFeld(lauf, 45, 1, Optional);    // C1:14
    BetragFeld(lauf, 46, 15, 5);                                            // C1:15-16
    const bool basisGegeben = !FeldLeer(lauf, 46, 15);
    const std::u16string zeichenProzent = TextFeld(lauf, 75, 1, Optional);  // C1:20a
    BetragFeld(lauf, 76, 6, 2);                                             // C1:20b
    const bool prozentGegeben = !FeldLeer(lauf, 76, 6);
    const std::u16string zeichenBetrag = TextFeld(lauf, 62, 1, Optional);   // C1:18
    BetragFeld(lauf, 63, 12, 2);                                            // C1:19
    const bool betragGegeben = !FeldLeer(lauf, 63, 12);

    if (!lauf.KonditionenTotalVorhanden) MeldeFehler(lauf, 5201);
    if (i < 1 || i > 999) MeldeFehler(lauf, 5202);
    if (lauf.Konditionsliste.Suche(i) >= 0) MeldeFehler(lauf, 5203);
    if (l < 1 || l > 99) MeldeFehler(lauf, 5211);
    if (lauf.Konditionsliste.StufeVorhanden(l)) MeldeFehler(lauf, 5212);
    // The reference level is an earlier level (0: before any).
    if (b < 0 || b >= l) MeldeFehler(lauf, 5213);
    if (a < 1 || a > 5) MeldeFehler(lauf, 5221);
    if (rechenart.empty()) MeldeFehler(lauf, 5222);
    if (!beruecksichtigung.empty() && !IstVorzeichen(beruecksichtigung)) MeldeFehler(lauf, 5223);
    // A cash discount (kind 3) needs a payment term; the other kinds have none.
    if (a == 3) {
        if (!zahlungsfrist) MeldeFehler(lauf, 5224);
    } else if (zahlungsfrist) {
        MeldeFehler(lauf, 5225);
    }
    PruefeVorzeichen(lauf, zeichenBasis, basisGegeben, 5231, 5232, 5233);
    PruefeVorzeichen(lauf, zeichenProzent, prozentGegeben, 5241, 5242, 5243);
    PruefeVorzeichen(lauf, zeichenBetrag, betragGegeben, 5251, 5252, 5253);

    KonditionEintrag e;
    e.Kondition = i;
    e.Stufe = l;
    lauf.Konditionsliste.push_back(std::move(e));
}

void TesteKonditionszuordnung(Laufzustand& lauf) {
    Strukturcodes codes;
    const int32_t kondition = ZahlFeld(lauf, 2, 3, Pflicht);               // C5:2a
    codes.OGL = CodeFeld(lauf, 18, 6, MitJoker, Optional);                 // C5:6
    codes.PSL = CodeFeld(lauf, 24, 6, MitJoker, Optional);                 // C5:7
    codes.KAG = CodeFeld(lauf, 82, 5, MitJoker, Optional);                 // C5:21
    codes.EKG = CodeFeld(lauf, 87, 6, MitJoker, Optional);                 // C5:22
    codes.Einrichtungstyp = CodeFeld(lauf, 129, 6, MitJoker, Optional);    // C5:24b
    codes.Variantengruppe = CodeFeld(lauf, 30, 3, MitJoker, Optional);     // C5:8
    codes.Variante = CodeFeld(lauf, 33, 3, MitJoker, Optional);            // C5:9
    const std::u16string kapitel = TextFeld(lauf, 8, 3, Optional);         // C5:3a
    const int32_t q = ZahlFeld(lauf, 136, 2, Erwartet);                    // C5:24d

    // The assignment belongs to the first condition of its id.
    const int32_t k = lauf.Konditionsliste.Suche(kondition);
    if (k < 0) { MeldeFehler(lauf, 5301); return; }

    PruefeStrukturcodes(lauf, codes, kKonditionszuordnung);
    if (!kapitel.empty() && !KapitelangabeGueltig(lauf, kapitel)) MeldeFehler(lauf, 5361);

    KonditionEintrag& bedingung = lauf.Konditionsliste[static_cast<size_t>(k)];
    if (q != 0 && bedingung.Zuordnungen.Suche(q) >= 0) MeldeFehler(lauf, 5371);
    KonditionszuordnungEintrag z;
    z.Reihenfolge = q;
    bedingung.Zuordnungen.push_back(z);
}

}  // namespace orvalis
