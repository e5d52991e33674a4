#include "support/sia451_beispiel.h"

namespace sia451 {

Record Kopfrecord(const Kopfwerte& k) {
    Record r('A');
    r.Setze(2, k.datum)
        .Setze(8, "451-92")
        .Setze(14, k.formatversion)
        .Setze(42, std::string(1, k.sprache))
        .Setze(44, "B")
        .Setze(45, "A")
        .Zahl(63, 12, 1)
        .Setze(82, k.projektID)
        .Setze(93, k.projektname)
        .Setze(123, k.dokumentID)
        .Setze(138, k.dokumentname)
        .Setze(168, k.hersteller)
        .Setze(188, "1.0")
        .Setze(208, k.software)
        .Bis(256);
    return r;
}

Record Endrecord(int64_t anzahl, const Kopfwerte& k) {
    Record r('Z');
    r.Setze(2, k.datum)
        .Zahl(46, 13, anzahl)
        .Setze(62, "-")
        .Zahl(63, 12, 1)
        .Setze(82, k.projektID)
        .Setze(93, k.projektname)
        .Setze(138, k.dokumentname)
        .Setze(168, k.hersteller);
    return r;
}

Record G1(int32_t kapitel, std::string_view titel) {
    Record r('G');
    r.Zahl(2, 3, kapitel).Setze(6, "26").Setze(42, "1").Setze(93, titel);
    return r;
}

Record G2(int32_t kapitel, int64_t position, std::string_view text) {
    Record r('G');
    r.Zahl(2, 3, kapitel).Zahl(8, 6, position).Setze(42, "2").Setze(93, text);
    return r;
}

std::string Datei(const std::vector<std::string>& records, std::string_view zeilenende) {
    std::string s;
    for (const std::string& r : records) {
        s += r;
        s += zeilenende;
    }
    return s;
}

std::vector<std::string> Beispielrecords(int64_t anzahl, const Kopfwerte& k) {
    std::vector<std::string> r;
    r.reserve(static_cast<size_t>(anzahl));
    r.push_back(Kopfrecord(k));
    // Chapters and positions without a 9 among the digits that make a
    // reserve number, and no position that ends in 00 (a title over the
    // positions after it): the content test treats those apart. So a file of
    // any size has no finding. Nor a chapter group (a number that ends in 0).
    auto reserveKapitel = [](int32_t c) {
        return c / 100 % 10 == 9 || c / 10 % 10 == 9 || c % 10 == 9 || c % 10 == 0;
    };
    // Nor a main position in subsection 000 (digit 3 without digit 2), which
    // gives a warning.
    auto reservePosition = [](int64_t p) {
        return p / 10000 % 10 == 9 || p / 1000 % 10 == 9 || p / 100 % 10 == 9 || p / 10 % 10 == 9 ||
               p % 100 == 0 || (p / 1000 % 10 != 0 && p / 10000 % 10 == 0);
    };
    const int64_t innen = anzahl - 2;
    int32_t kapitel = 100;
    int64_t position = 0;
    // At most 450 positions a chapter, as in a real bill of quantities.
    int32_t imKapitel = 0;
    for (int64_t i = 0; i < innen; ++i) {
        if (position == 0 || position >= 888880 || imKapitel == 450) {
            imKapitel = 0;
            do ++kapitel;
            while (reserveKapitel(kapitel));
            position = 10;
            r.push_back(G1(kapitel, "Erdarbeiten und Fundationen"));
            continue;
        }
        r.push_back(G2(kapitel, position, "Aushub f\x81r Sch\x84" "chte, \x94rtlich"));
        ++imKapitel;
        do position += 10;
        while (reservePosition(position));
    }
    r.push_back(Endrecord(anzahl, k));
    return r;
}

}  // namespace sia451
