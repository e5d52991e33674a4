#include "support/sia451_realistic.h"

namespace sia451 {

ExchangeFile RealisticFile(int32_t formatversion) {
    ExchangeFile d(formatversion, 1);

    // The five structures: cost types and elements after a standard structure.
    d.Add('B', '0').Number("B0:2a", 1).Field("B0:2c", "05").Field("B0:10", "eKGK");
    d.Add('B', '0').Number("B0:2a", 2);
    d.Add('B', '0').Number("B0:2a", 3).Field("B0:2c", "12").Field("B0:10", "EKG");
    d.Add('B', '0').Number("B0:2a", 4);
    d.Add('B', '0').Number("B0:2a", 5);

    // Cost types.
    const char* const kag[][2] = {{"211", "Baumeisterarbeiten"}, {"221", "Fenster"}, {"231", "Elektroanlagen"}};
    for (const auto& k : kag) d.Add('B', '1').Number("B1:2a", 1).Field("B1:21", k[0]).Field("B1:23", k[1]);

    // Object structure codes, each with its position locations.
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "GEB1").Field("B2:23", "Schulhaus").Number("B2:20", 1);
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "GEB1").Field("B2:7", "EG").Field("B2:23", "Erdgeschoss")
        .Number("B2:20", 1);
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "GEB1").Field("B2:7", "OG").Field("B2:23", "Obergeschoss")
        .Number("B2:20", 2);
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "GEB2").Field("B2:23", "Turnhalle").Number("B2:20", 2);
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "GEB2").Field("B2:7", "EG").Field("B2:23", "Halle")
        .Number("B2:20", 1);

    // Elements.
    const char* const ekg[][2] = {{"C1", "Bodenplatte"}, {"C2", "Waende"}, {"E1", "Aussenwand"}};
    for (const auto& e : ekg) d.Add('B', '3').Number("B3:2a", 3).Field("B3:22", e[0]).Field("B3:23", e[1]);

    // Installation types.
    d.Add('B', '4').Number("B4:2a", 4).Field("B4:24b", "HZ01").Field("B4:23", "Heizung").Number("B4:20", 1);
    d.Add('B', '4').Number("B4:2a", 4).Field("B4:24b", "SAN01").Field("B4:23", "Sanitaer").Number("B4:20", 2);

    // Variant groups with their variants; each group's primary variant is one of them.
    d.Add('B', '5').Number("B5:2a", 5).Field("B5:8", "MAT").Field("B5:23", "Material").Field("B5:24c-d", "BET")
        .Number("B5:20", 1);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "MAT").Field("B6:9", "BET").Field("B6:23", "Beton")
        .Number("B6:20", 1);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "MAT").Field("B6:9", "HOL").Field("B6:23", "Holz")
        .Number("B6:20", 2);
    d.Add('B', '5').Number("B5:2a", 5).Field("B5:8", "FAR").Field("B5:23", "Farbe").Field("B5:24c-d", "WEI")
        .Number("B5:20", 2);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "FAR").Field("B6:9", "WEI").Field("B6:23", "Weiss")
        .Number("B6:20", 1);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "FAR").Field("B6:9", "GRA").Field("B6:23", "Grau")
        .Number("B6:20", 2);

    if (formatversion == 0) {
        // Cost accounts: one exact, one with jokers, one for everything.
        d.Add('B', '9').Field("B9:6", "GEB1").Field("B9:7", "EG").Field("B9:21", "211").Field("B9:22", "C1")
            .Field("B9:8", "MAT").Field("B9:9", "BET").Field("B9:14", "+").Number("B9:15", 1000)
            .Field("B9:18", "+").Number("B9:19", 12550);
        d.Add('B', '9').Field("B9:6", "GEB*").Field("B9:21", "2*").Field("B9:22", "*").Field("B9:8", "*");
        d.Add('B', '9').Field("B9:6", "*").Field("B9:21", "*").Field("B9:22", "*").Field("B9:8", "*");
    }
    return d;
}

void AddChaptersAndConditions(ExchangeFile& d) {
    // Chapter 211: a section with two main positions and a reserve position.
    Kapitel(d, 211, 12, "Baugrubenaushub").Field("G1:24e", "Ausgabe 2012");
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
        .Field("G6:6", "GEB1")
        .Field("G6:7", "EG")
        .Field("G6:14", "+")
        .Number("G6:15", 120500)
        .Field("G6:20", WithCheckDigit("000001"))
        .Field("G6:21", "211")
        .Field("G6:22", "C1")
        .Field("G6:8", "MAT")
        .Field("G6:9", "BET")
        .Number("G6:24d", 1);
    Teilmenge(d, 211, 111101, "A")
        .Field("G6:6", "GEB2")
        .Field("G6:14", "+")
        .Number("G6:15", 80000)
        .Field("G6:20", WithCheckDigit("000002"))
        .Field("G6:24b", "HZ01")
        .Number("G6:24d", 2);

    // A service position with a variable for the contractor's value; the
    // price comes with the partial quantities (the primary variant with a
    // kind J to L, another with Q to S).
    Position(d, 211, 111102, "Aushub maschinell");
    Variablenzeile(d, 211, 111102, 0, 1, "Aushub maschinell, Tiefe");
    Variablenzeile(d, 211, 111102, 1, 1, "Tiefe m:", 10, "+");
    Variablenzeile(d, 211, 111102, 1, 2, "bis Fundamentsohle");
    Positionsdaten(d, 211, 111102, "m3");
    Teilmenge(d, 211, 111102, "K")
        .Field("G6:8", "MAT")
        .Field("G6:9", "BET")
        .Field("G6:14", "+")
        .Number("G6:15", 350000)
        .Field("G6:18", "+")
        .Number("G6:19", 4200)
        .Field("G6:20", WithCheckDigit("000003"))
        .Number("G6:24a", 111000)
        .Number("G6:24d", 1);
    Teilmenge(d, 211, 111102, "Q")
        .Field("G6:8", "MAT")
        .Field("G6:9", "HOL")
        .Field("G6:14", "+")
        .Number("G6:15", 15000)
        .Field("G6:18", "+")
        .Number("G6:19", 3900)
        .Field("G6:20", WithCheckDigit("000004"))
        .Number("G6:24d", 2);

    // A title position without positions under it, as an end node with its
    // structure assignments.
    Position(d, 211, 112000, "Vorbemerkungen Aushub");
    Gliederungszuordnung(d, 211, 112000, 1).Field("G4:6", "GEB1").Field("G4:7", "OG").Field("G4:21", "2*");
    Gliederungszuordnung(d, 211, 112000, 2).Field("G4:8", "FAR").Field("G4:9", "WEI").Field("G4:22", "E1");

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
    Teilmenge(d, 241, 211101, "A").Field("G6:14", "+").Number("G6:15", 42000).Number("G6:24a", 200000);

    Kapitel(d, 505, 10, "Heizungsanlagen");
    Position(d, 505, 100000, "Waermeerzeugung");
    Gliederungszuordnung(d, 505, 100000, 1).Field("G4:24b", "HZ*").Field("G4:24c", "*");

    // Conditions: the total, a discount on the whole and a cash discount on
    // the chapters 2.., each assigned to codes and chapters.
    d.Add('C', '0').Number("C0:2a", 0).Field("C0:14", "+").Set(46, "0000012345000");
    d.Add('C', '1')
        .Number("C1:2a", 1)
        .Number("C1:2b", 1)
        .Number("C1:2c", 1)
        .Field("C1:13", "P")
        .Field("C1:17", "-")
        .Field("C1:20a", "-")
        .Number("C1:20b", 500)
        .Field("C1:23", "Rabatt");
    d.Add('C', '5').Number("C5:2a", 1).Field("C5:6", "GEB*").Field("C5:3a", "2*").Number("C5:24d", 1);
    d.Add('C', '5').Number("C5:2a", 1).Field("C5:21", "211").Field("C5:24b", "SAN01").Number("C5:24d", 2);
    d.Add('C', '1')
        .Number("C1:2a", 2)
        .Number("C1:2b", 3)
        .Number("C1:2c", 2)
        .Number("C1:5", 1)
        .Field("C1:13", "P")
        .Number("C1:10", 30)
        .Field("C1:20a", "-")
        .Number("C1:20b", 200)
        .Field("C1:23", "Skonto");
    d.Add('C', '5').Number("C5:2a", 2).Field("C5:8", "MAT").Field("C5:9", "BET").Field("C5:3a", "211").Number("C5:24d", 1);
}

ExchangeFile RealisticFullFile(int32_t formatversion) {
    ExchangeFile d = RealisticFile(formatversion);
    AddChaptersAndConditions(d);
    return d;
}

}  // namespace sia451
