// TestInhalt_Positionsbaum.cpp: the test of the position tree, title
// positions with positions under them, the texts of reserve positions and the
// remark positions of partial quantities, over the finished chapter list. Its
// findings belong to no line; each carries its chapter and position.
#include "checker/basis/TestFunktionen.h"
#include "checker/inhalt/TestInhalt_G.h"
#include "checker/inhalt/TestInhalt_Positionsbaum.h"
#include "checker/orvalis_test.h"

using namespace content_test;
using namespace orvalis;
using sia451::Kapitel;
using sia451::Position;
using sia451::Positionsdaten;
using sia451::Teilmenge;
using sia451::Variablenzeile;

namespace {

Befund Baum(int32_t nummer, int32_t kapitel, int32_t position) { return Befund{nummer, -1, 0, kapitel, position}; }

class Positionsbaum : public Inhalt {
protected:
    // The structures declared, chapter 211 without positions.
    static ExchangeFile Basis() {
        ExchangeFile d = sia451::RealisticFile(11);
        Kapitel(d, 211, 12, "Baugrubenaushub");
        return d;
    }
    // A service position with its position data.
    static void Leistung(ExchangeFile& d, int32_t kapitel, int32_t position) {
        Position(d, kapitel, position, "Leistung");
        Positionsdaten(d, kapitel, position, "m2");
    }
};

TEST_F(Positionsbaum, Titelpositionen) {
    struct Fall {
        const char* name;
        int32_t titel;
        int32_t folgende;
        bool befund;
    };
    const Fall faelle[] = {
        {"Abschnitt mit Position darunter", 110000, 111101, true},
        {"Abschnitt mit Untertitel darunter", 110000, 111010, true},
        {"Folgende Position ausserhalb", 110000, 121101, false},
        {"Folgender Abschnitt", 110000, 120000, false},
        {"Hauptposition", 111000, 111101, true},
        {"Hauptposition, folgende in der naechsten", 111000, 112101, false},
        {"Untertitel 111100", 111100, 111101, true},
        {"Untertitel 111110", 111110, 111111, true},
        // The end of the range itself does not count.
        {"Folgende ist das Bereichsende", 111110, 111119, false},
        {"Folgende knapp davor", 111110, 111118, true},
        {"Bereichsende 199999", 100000, 199999, false},
    };
    for (const Fall& f : faelle) {
        ExchangeFile d = Basis();
        Position(d, 211, f.titel, "Titel");
        if (f.folgende % 10 != 0)
            Leistung(d, 211, f.folgende);
        else
            Position(d, 211, f.folgende, "Titel");
        // A reserve position needs its text (not what this case is about).
        if (IstReservePosition(f.folgende)) Variablenzeile(d, 211, f.folgende, 0, 1, "Frei");
        std::vector<Befund> erwartet;
        if (f.befund) erwartet.push_back(Baum(4711, 211, f.titel));
        EXPECT_EQ(Pruefe(d), erwartet) << f.name;
    }
}

TEST_F(Positionsbaum, TitelMitVariablenOderReserve) {
    {
        ExchangeFile d = Basis();
        Position(d, 211, 110000, "Titel");
        Variablenzeile(d, 211, 110000, 0, 1, "Text");
        Leistung(d, 211, 111101);
        EXPECT_EQ(Pruefe(d), std::vector<Befund>());
    }
    {
        // A reserve title position gives no 4711, but needs a reserve text.
        ExchangeFile d = Basis();
        Position(d, 211, 190000, "Reserve");
        Leistung(d, 211, 191001);
        Variablenzeile(d, 211, 191001, 0, 1, "Frei");
        EXPECT_EQ(Pruefe(d), std::vector<Befund>{Baum(4721, 211, 190000)});
    }
    {
        // In a reserve chapter titles are not looked at; every position needs
        // its reserve text.
        ExchangeFile d = Basis();
        Kapitel(d, 219, 12, "Reserve");
        Position(d, 219, 110000, "Titel");
        Leistung(d, 219, 111101);
        Variablenzeile(d, 219, 111101, 0, 1, "Frei");
        EXPECT_EQ(Pruefe(d), std::vector<Befund>{Baum(4721, 219, 110000)});
    }
}

TEST_F(Positionsbaum, ZuordnungNurAufEndknoten) {
    ExchangeFile d = Basis();
    // 110000 has positions under it: its assignment is refused; 120000 is an
    // end node.
    Position(d, 211, 110000, "Titel");
    sia451::Gliederungszuordnung(d, 211, 110000, 1).Field("G4:21", "211");
    Leistung(d, 211, 111101);
    Position(d, 211, 120000, "Ende");
    sia451::Gliederungszuordnung(d, 211, 120000, 1).Field("G4:21", "211");
    // 4711 before 4731 for the same title.
    EXPECT_EQ(Pruefe(d), (std::vector<Befund>{Baum(4711, 211, 110000), Baum(4731, 211, 110000)}));
}

TEST_F(Positionsbaum, Reservetexte) {
    struct Fall {
        const char* name;
        int32_t einfuegespalte;
        const char* text;
        bool befund;
    };
    const Fall faelle[] = {
        {"Text", 0, "Frei", false},
        {"Einfuegespalte ohne Text", 1, "", false},
        {"Leere Zeile", 0, "", true},
        {"Keine Variable", -1, "", true},
    };
    for (const Fall& f : faelle) {
        ExchangeFile d = Basis();
        Leistung(d, 211, 119001);
        if (f.einfuegespalte >= 0) Variablenzeile(d, 211, 119001, 0, 1, f.text, f.einfuegespalte);
        std::vector<Befund> erwartet;
        if (f.befund) erwartet.push_back(Baum(4721, 211, 119001));
        EXPECT_EQ(Pruefe(d), erwartet) << f.name;
    }
}

TEST_F(Positionsbaum, Bemerkungspositionen) {
    ExchangeFile d = Basis();
    Position(d, 211, 100, "Vorbemerkung");
    Leistung(d, 211, 111101);
    Teilmenge(d, 211, 111101, "A").Number("G6:24a", 100).Field("G6:21", "211");
    Teilmenge(d, 211, 111101, "A").Number("G6:24a", 200).Field("G6:21", "221");
    Kapitel(d, 241, 5, "Beton");
    Leistung(d, 241, 211101);
    // Position 000100 of another chapter does not count.
    Teilmenge(d, 241, 211101, "A").Number("G6:24a", 100);
    EXPECT_EQ(Pruefe(d), (std::vector<Befund>{Baum(4741, 211, 111101), Baum(4741, 241, 211101)}));
}

TEST_F(Positionsbaum, DreiDurchgaengeNacheinander) {
    // The passes one after the other, each chapter by chapter; the chapter and
    // position of the last finding stay for the condition records after it.
    ExchangeFile d = Basis();
    Position(d, 211, 110000, "Titel");
    Leistung(d, 211, 111101);
    Teilmenge(d, 211, 111101, "A").Number("G6:24a", 500);
    Leistung(d, 211, 119001);
    Kapitel(d, 241, 5, "Beton");
    Position(d, 241, 200000, "Titel");
    Leistung(d, 241, 211101);
    // A condition without conditions total.
    d.Add('C', '1').Number("C1:2a", 1).Number("C1:2b", 1).Number("C1:2c", 1).Field("C1:13", "P");
    const int32_t c1 = LineOfRecord(d, 'C', '1', 2, "001");
    EXPECT_EQ(Pruefe(d), (std::vector<Befund>{Baum(4711, 211, 110000), Baum(4711, 241, 200000),
                                              Baum(4721, 211, 119001), Baum(4741, 211, 111101),
                                              Befund{5201, c1, 0, 211, 111101}}));
}

TEST_F(Positionsbaum, OhneBefundBleibenKapitelUndPosition0) {
    ExchangeFile d = sia451::RealisticFullFile(11);
    d.Add('C', '5').Number("C5:2a", 9).Number("C5:24d", 1);
    const int32_t c5 = LineOfRecord(d, 'C', '5', 2, "009");
    EXPECT_EQ(Pruefe(d), std::vector<Befund>{B(5301, c5)});
}

TEST_F(Positionsbaum, ReihenfolgeDerPositionenInDerListe) {
    // The walk goes by the order of the list, which is the sorted order: the
    // position after a title is the next one in number.
    KapitelEintrag k;
    k.Nummer = 211;
    for (int32_t p : {110000, 111000, 111101}) {
        PositionEintrag e;
        e.Nummer = p;
        k.Positionen.push_back(e);
    }
    lauf.Kapitelliste.push_back(k);
    lauf.AktuelleZeile = 5;
    TestePositionsbaum(lauf);
    EXPECT_EQ(lauf.AktuelleZeile, -1);
    EXPECT_EQ(Befunde(), (std::vector<Befund>{Baum(4711, 211, 111000), Baum(4711, 211, 110000)}));
    EXPECT_EQ(lauf.AktuellesKapitel, 211);
    EXPECT_EQ(lauf.AktuellePosition, 110000);
}

}  // namespace
