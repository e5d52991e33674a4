/*
 * Builds the G and C records of test fixtures. Each small maker appends one record through
 * Austauschdatei::Neu, sets its key fields by layout reference with Zahl (zero-padded) or Feld
 * (blank-padded), and answers the record so the caller can chain more fields onto it before the
 * next record is added. MitPruefziffer supplies the check digit that the running numbers of
 * partial quantities carry. ErgaenzeKapitelUndKonditionen uses these makers to add three chapters
 * and the conditions to a file from RealistischeDatei, and RealistischeGesamtdatei runs both steps
 * in that order.
 */
#include "support/sia451_builder_g.h"

#include <stdexcept>

namespace sia451 {

// Walks the body from its last digit leftwards, weighting that digit 3, the next 1, and so on,
// then appends the digit that lifts the sum to a multiple of ten. For "000001" the sum is 1·3 = 3,
// so the digit is (10 − 3) % 10 = 7. A sum that is already a multiple of ten gives 0 through the
// outer % 10, and an empty body gives just "0".
std::string MitPruefziffer(const std::string& rumpf) {
    int32_t summe = 0;
    int32_t gewicht = 3;
    // k-- > 0 tests before it decrements, so the unsigned index runs from size−1 down to 0 without
    // wrapping below zero.
    for (size_t k = rumpf.size(); k-- > 0;) {
        const char c = rumpf[k];
        if (c < '0' || c > '9') throw std::invalid_argument("running number of digits only: " + rumpf);
        summe += (c - '0') * gewicht;
        gewicht = gewicht == 3 ? 1 : 3;
    }
    return rumpf + static_cast<char>('0' + (10 - summe % 10) % 10);
}

// Zahl pads the chapter and year with leading zeros to the widths of the layout table, so a year
// of 5 is written with a leading zero.
Record& Kapitel(Austauschdatei& d, int32_t kapitel, int32_t jahr, const std::string& titel) {
    return d.Neu('G', '1').Zahl("G1:2a", kapitel).Zahl("G1:2c", jahr).Feld("G1:23", titel);
}

Record& Position(Austauschdatei& d, int32_t kapitel, int32_t position, const std::string& titel) {
    return d.Neu('G', '2').Zahl("G2:2a", kapitel).Zahl("G2:3", position).Feld("G2:23", titel);
}

Record& Variablenzeile(Austauschdatei& d, int32_t kapitel, int32_t position, int32_t variable, int32_t zeile,
                       const std::string& text, int32_t einfuegespalte, const std::string& alternative) {
    Record& r = d.Neu('G', '3')
                    .Zahl("G3:2a", kapitel)
                    .Zahl("G3:3", position)
                    .Zahl("G3:4", variable)
                    .Zahl("G3:5", zeile)
                    .Feld("G3:23", text);
    // Zero means no insertion column, so G3:24d stays blank rather than holding zeros; in the same
    // way, an empty alternative leaves G3:24c blank.
    if (einfuegespalte != 0) r.Zahl("G3:24d", einfuegespalte);
    if (!alternative.empty()) r.Feld("G3:24c", alternative);
    return r;
}

Record& Positionsdaten(Austauschdatei& d, int32_t kapitel, int32_t position, const std::string& einheit,
                       const std::string& preiszeichen, int64_t preis) {
    Record& r = d.Neu('G', '5').Zahl("G5:2a", kapitel).Zahl("G5:3", position).Feld("G5:16", einheit);
    if (!preiszeichen.empty()) r.Feld("G5:18", preiszeichen);
    // A negative price (the default) leaves G5:19 blank, while a price of zero is written as
    // zeros.
    if (preis >= 0) r.Zahl("G5:19", preis);
    return r;
}

// Only the keys and the quantity kind are set here; the caller chains the codes, quantity and
// running number onto the answered record.
Record& Teilmenge(Austauschdatei& d, int32_t kapitel, int32_t position, const std::string& art) {
    return d.Neu('G', '6').Zahl("G6:2a", kapitel).Zahl("G6:3", position).Feld("G6:13", art);
}

Record& Gliederungszuordnung(Austauschdatei& d, int32_t kapitel, int32_t position, int32_t reihenfolge) {
    return d.Neu('G', '4').Zahl("G4:2a", kapitel).Zahl("G4:3", position).Zahl("G4:24d", reihenfolge);
}

// Records are appended in reading order, but Zeilen sorts them by the technical test's key on
// output, so the order here matters only with sortieren off. Each chain ends before the next maker
// call, because a later Neu can reallocate the records vector and leave an earlier answered
// reference dangling.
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
    // Running numbers pass through MitPruefziffer so that each carries a valid check digit. The
    // second quantity leaves G6:7 to G6:9 blank and sets G6:24b instead.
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
    // No price sign or price is passed, so G5:18 and G5:19 stay blank and the price stands only in
    // G6:18 and G6:19 of the two partial quantities.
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
    // G4:24d orders the two assignments of the same title position, 1 and then 2.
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
    // Each C5 repeats in C5:2a the number its C1 condition holds in C1:2a, and C5:24d counts the
    // assignments of one condition: 1 and 2 for the discount, 1 for the cash discount.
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

// The structures and cost accounts of RealistischeDatei must be in place before the chapters that
// use them are added, hence this order; the format version is passed on unchanged.
Austauschdatei RealistischeGesamtdatei(int32_t formatversion) {
    Austauschdatei d = RealistischeDatei(formatversion);
    ErgaenzeKapitelUndKonditionen(d);
    return d;
}

}  // namespace sia451
