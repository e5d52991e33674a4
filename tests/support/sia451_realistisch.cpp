#include "support/sia451_realistisch.h"

namespace sia451 {

Austauschdatei RealistischeDatei(int32_t formatversion) {
    Austauschdatei d(formatversion, 1);

    // The five structures: cost types and elements after a standard structure.
    d.Neu('B', '0').Zahl("B0:2a", 1).Feld("B0:2c", "05").Feld("B0:10", "eKGK");
    d.Neu('B', '0').Zahl("B0:2a", 2);
    d.Neu('B', '0').Zahl("B0:2a", 3).Feld("B0:2c", "12").Feld("B0:10", "EKG");
    d.Neu('B', '0').Zahl("B0:2a", 4);
    d.Neu('B', '0').Zahl("B0:2a", 5);

    // Cost types.
    const char* const kag[][2] = {{"211", "Baumeisterarbeiten"}, {"221", "Fenster"}, {"231", "Elektroanlagen"}};
    for (const auto& k : kag) d.Neu('B', '1').Zahl("B1:2a", 1).Feld("B1:21", k[0]).Feld("B1:23", k[1]);

    // Object structure codes, each with its position locations.
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB1").Feld("B2:23", "Schulhaus").Zahl("B2:20", 1);
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB1").Feld("B2:7", "EG").Feld("B2:23", "Erdgeschoss")
        .Zahl("B2:20", 1);
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB1").Feld("B2:7", "OG").Feld("B2:23", "Obergeschoss")
        .Zahl("B2:20", 2);
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB2").Feld("B2:23", "Turnhalle").Zahl("B2:20", 2);
    d.Neu('B', '2').Zahl("B2:2a", 2).Feld("B2:6", "GEB2").Feld("B2:7", "EG").Feld("B2:23", "Halle")
        .Zahl("B2:20", 1);

    // Elements.
    const char* const ekg[][2] = {{"C1", "Bodenplatte"}, {"C2", "Waende"}, {"E1", "Aussenwand"}};
    for (const auto& e : ekg) d.Neu('B', '3').Zahl("B3:2a", 3).Feld("B3:22", e[0]).Feld("B3:23", e[1]);

    // Installation types.
    d.Neu('B', '4').Zahl("B4:2a", 4).Feld("B4:24b", "HZ01").Feld("B4:23", "Heizung").Zahl("B4:20", 1);
    d.Neu('B', '4').Zahl("B4:2a", 4).Feld("B4:24b", "SAN01").Feld("B4:23", "Sanitaer").Zahl("B4:20", 2);

    // Variant groups with their variants; each group's primary variant is one of them.
    d.Neu('B', '5').Zahl("B5:2a", 5).Feld("B5:8", "MAT").Feld("B5:23", "Material").Feld("B5:24c-d", "BET")
        .Zahl("B5:20", 1);
    d.Neu('B', '6').Zahl("B6:2a", 5).Feld("B6:8", "MAT").Feld("B6:9", "BET").Feld("B6:23", "Beton")
        .Zahl("B6:20", 1);
    d.Neu('B', '6').Zahl("B6:2a", 5).Feld("B6:8", "MAT").Feld("B6:9", "HOL").Feld("B6:23", "Holz")
        .Zahl("B6:20", 2);
    d.Neu('B', '5').Zahl("B5:2a", 5).Feld("B5:8", "FAR").Feld("B5:23", "Farbe").Feld("B5:24c-d", "WEI")
        .Zahl("B5:20", 2);
    d.Neu('B', '6').Zahl("B6:2a", 5).Feld("B6:8", "FAR").Feld("B6:9", "WEI").Feld("B6:23", "Weiss")
        .Zahl("B6:20", 1);
    d.Neu('B', '6').Zahl("B6:2a", 5).Feld("B6:8", "FAR").Feld("B6:9", "GRA").Feld("B6:23", "Grau")
        .Zahl("B6:20", 2);

    if (formatversion == 0) {
        // Cost accounts: one exact, one with jokers, one for everything.
        d.Neu('B', '9').Feld("B9:6", "GEB1").Feld("B9:7", "EG").Feld("B9:21", "211").Feld("B9:22", "C1")
            .Feld("B9:8", "MAT").Feld("B9:9", "BET").Feld("B9:14", "+").Zahl("B9:15", 1000)
            .Feld("B9:18", "+").Zahl("B9:19", 12550);
        d.Neu('B', '9').Feld("B9:6", "GEB*").Feld("B9:21", "2*").Feld("B9:22", "*").Feld("B9:8", "*");
        d.Neu('B', '9').Feld("B9:6", "*").Feld("B9:21", "*").Feld("B9:22", "*").Feld("B9:8", "*");
    }
    return d;
}

void ErgaenzeKapitelUndKonditionen(Austauschdatei& d) {
    // Chapter 211: a section with two main positions and a reserve position.
    Kapitel(d, 211, 12, "Baugrubenaushub").Feld("G1:24e", "Ausgabe 2012");
    Position(d, 211, 100000, "Baustelleneinrichtung");
    Variablenzeile(d, 211, 100000, 0, 1, "Baustelleneinrichtung fuer");
    Variablenzeile(d, 211, 100000, 0, 2, "den ganzen Aushub.");
    Position(d, 211, 111000, "Installationsplatz");
    Variablenzeile(d, 211, 111000, 0, 1, "Installationsplatz einrichten");

    // A service position with its price in the position data and two
    // partial quantities, each assigned to a building.
    Position(d, 211, 111101, "Installationsplatz");
    Variablenzeile(d, 211, 111101, 0, 1, "Flaeche einrichten und raeumen");
    Positionsdaten(d, 211, 111101, "m2", "+", 1250);
    Teilmenge(d, 211, 111101, "A")
        .Feld("G6:6", "GEB1")
        .Feld("G6:7", "EG")
        .Feld("G6:14", "+")
        .Zahl("G6:15", 120500)
        .Feld("G6:20", MitPruefziffer("000001"))
        .Feld("G6:21", "211")
        .Feld("G6:22", "C1")
        .Feld("G6:8", "MAT")
        .Feld("G6:9", "BET")
        .Zahl("G6:24d", 1);
    Teilmenge(d, 211, 111101, "A")
        .Feld("G6:6", "GEB2")
        .Feld("G6:14", "+")
        .Zahl("G6:15", 80000)
        .Feld("G6:20", MitPruefziffer("000002"))
        .Feld("G6:24b", "HZ01")
        .Zahl("G6:24d", 2);

    // A service position with a variable for the contractor's value; the
    // price comes with the partial quantities (the primary variant with a
    // kind J to L, another with Q to S).
    Position(d, 211, 111102, "Aushub maschinell");
    Variablenzeile(d, 211, 111102, 0, 1, "Aushub maschinell, Tiefe");
    Variablenzeile(d, 211, 111102, 1, 1, "Tiefe m:", 10, "+");
    Variablenzeile(d, 211, 111102, 1, 2, "bis Fundamentsohle");
    Positionsdaten(d, 211, 111102, "m3");
    Teilmenge(d, 211, 111102, "K")
        .Feld("G6:8", "MAT")
        .Feld("G6:9", "BET")
        .Feld("G6:14", "+")
        .Zahl("G6:15", 350000)
        .Feld("G6:18", "+")
        .Zahl("G6:19", 4200)
        .Feld("G6:20", MitPruefziffer("000003"))
        .Zahl("G6:24a", 111000)
        .Zahl("G6:24d", 1);
    Teilmenge(d, 211, 111102, "Q")
        .Feld("G6:8", "MAT")
        .Feld("G6:9", "HOL")
        .Feld("G6:14", "+")
        .Zahl("G6:15", 15000)
        .Feld("G6:18", "+")
        .Zahl("G6:19", 3900)
        .Feld("G6:20", MitPruefziffer("000004"))
        .Zahl("G6:24d", 2);

    // A title position without positions under it, as an end node with its
    // structure assignments.
    Position(d, 211, 112000, "Vorbemerkungen Aushub");
    Gliederungszuordnung(d, 211, 112000, 1).Feld("G4:6", "GEB1").Feld("G4:7", "OG").Feld("G4:21", "2*");
    Gliederungszuordnung(d, 211, 112000, 2).Feld("G4:8", "FAR").Feld("G4:9", "WEI").Feld("G4:22", "E1");

    // A reserve position says what it holds.
    Position(d, 211, 119001, "Reserve");
    Variablenzeile(d, 211, 119001, 0, 1, "Zusaetzliche Leistung:", 24);
    Positionsdaten(d, 211, 119001, "St");

    // Chapter 241: a section with one service position, in an installation
    // chapter of its own (505) an installation type.
    Kapitel(d, 241, 5, "Ortbetonbau");
    Position(d, 241, 200000, "Fundamente");
    Variablenzeile(d, 241, 200000, 0, 1, "Fundamente aus Ortbeton");
    Position(d, 241, 211101, "Magerbeton");
    Variablenzeile(d, 241, 211101, 0, 1, "Magerbeton C8/10, Dicke 5 cm");
    Positionsdaten(d, 241, 211101, "m2");
    Teilmenge(d, 241, 211101, "A").Feld("G6:14", "+").Zahl("G6:15", 42000).Zahl("G6:24a", 200000);

    Kapitel(d, 505, 10, "Heizungsanlagen");
    Position(d, 505, 100000, "Waermeerzeugung");
    Gliederungszuordnung(d, 505, 100000, 1).Feld("G4:24b", "HZ*").Feld("G4:24c", "*");

    // Conditions: the total, a discount on the whole and a cash discount on
    // the chapters 2.., each assigned to codes and chapters.
    d.Neu('C', '0').Zahl("C0:2a", 0).Feld("C0:14", "+").Setze(46, "0000012345000");
    d.Neu('C', '1')
        .Zahl("C1:2a", 1)
        .Zahl("C1:2b", 1)
        .Zahl("C1:2c", 1)
        .Feld("C1:13", "P")
        .Feld("C1:17", "-")
        .Feld("C1:20a", "-")
        .Zahl("C1:20b", 500)
        .Feld("C1:23", "Rabatt");
    d.Neu('C', '5').Zahl("C5:2a", 1).Feld("C5:6", "GEB*").Feld("C5:3a", "2*").Zahl("C5:24d", 1);
    d.Neu('C', '5').Zahl("C5:2a", 1).Feld("C5:21", "211").Feld("C5:24b", "SAN01").Zahl("C5:24d", 2);
    d.Neu('C', '1')
        .Zahl("C1:2a", 2)
        .Zahl("C1:2b", 3)
        .Zahl("C1:2c", 2)
        .Zahl("C1:5", 1)
        .Feld("C1:13", "P")
        .Zahl("C1:10", 30)
        .Feld("C1:20a", "-")
        .Zahl("C1:20b", 200)
        .Feld("C1:23", "Skonto");
    d.Neu('C', '5').Zahl("C5:2a", 2).Feld("C5:8", "MAT").Feld("C5:9", "BET").Feld("C5:3a", "211").Zahl("C5:24d", 1);
}

Austauschdatei RealistischeGesamtdatei(int32_t formatversion) {
    Austauschdatei d = RealistischeDatei(formatversion);
    ErgaenzeKapitelUndKonditionen(d);
    return d;
}

}  // namespace sia451
