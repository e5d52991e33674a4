#include "support/sia451_beispiel.h"

#include <algorithm>
#include <cstdio>

#include "platform/codepage.h"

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

std::string Utf8Datei(int64_t anzahl, std::string_view titelDerErstenPosition) {
    std::vector<std::string> r = Beispielrecords(anzahl);
    bool ersetzt = false;
    for (std::string& rec : r) {
        if (!ersetzt && rec.size() >= 42 && rec[0] == 'G' && rec[41] == '2') {
            // Chapter and position are digits, the same in both encodings.
            rec = G2(std::stoi(rec.substr(1, 3)), std::stoll(rec.substr(7, 6)), titelDerErstenPosition);
            ersetzt = true;
            continue;
        }
        rec = plat::Utf16ToUtf8(plat::Cp850ToUtf16(rec));
    }
    return "\xEF\xBB\xBF" + Datei(r);
}

std::vector<std::string> Kostenkontenrecords(int64_t anzahl) {
    Kopfwerte k;
    k.formatversion = "00";
    std::vector<std::string> r;
    r.reserve(static_cast<size_t>(anzahl));
    r.push_back(Kopfrecord(k));
    const int64_t codes = std::max<int64_t>(1, (anzahl - 3) / 4);
    auto code = [](int64_t i) {
        char b[8];
        std::snprintf(b, sizeof b, "O%05lld", static_cast<long long>(i % 100000));
        return std::string(b);
    };
    // The records sort by key: the cost accounts (blank structure number)
    // before the declarations, each kind by its code.
    for (int64_t i = 0; i < codes; ++i) r.push_back(Record('B', '9').Feld("B9:6", code(i)));
    r.push_back(Record('B', '0').Zahl(2, 3, 2));
    for (int64_t i = 0; i < codes; ++i)
        r.push_back(Record('B', '2').Zahl(2, 3, 2).Setze(18, code(i)).Setze(93, "Objekt"));

    // Service positions: digit 6 not 0, a main position (digit 3) in a
    // subsection (digit 2), no 9 among the digits 2 to 5.
    auto gueltig = [](int64_t p) {
        const int64_t d2 = p / 10000 % 10, d3 = p / 1000 % 10, d4 = p / 100 % 10, d5 = p / 10 % 10, d6 = p % 10;
        return d6 != 0 && d2 != 0 && d3 != 0 && d2 != 9 && d3 != 9 && d4 != 9 && d5 != 9;
    };
    auto naechstes = [&](int64_t p) {
        do ++p;
        while (!gueltig(p));
        return p;
    };
    int32_t kapitel = 110;  // chapters X1X and on: service positions are allowed there
    int64_t position = 0;
    int32_t imKapitel = 0;
    int64_t teilmenge = 0;
    const int64_t bisZ = anzahl - 1;
    auto frei = [&] { return bisZ - static_cast<int64_t>(r.size()); };
    // A position takes at least three records, a chapter one more.
    while (frei() >= 4) {
        if (position == 0 || imKapitel == 300) {
            do ++kapitel;
            while (kapitel % 10 == 0 || kapitel / 10 % 10 == 0 || kapitel % 10 == 9 || kapitel / 10 % 10 == 9);
            r.push_back(G1(kapitel, "Baumeisterarbeiten"));
            position = naechstes(111010);
            imKapitel = 0;
        } else {
            position = naechstes(position);
        }
        ++imKapitel;
        r.push_back(G2(kapitel, position, "Beton"));
        r.push_back(Record('G', '5').Zahl(2, 3, kapitel).Zahl(8, 6, position).Setze(59, "m2"));
        // Up to eight partial quantities, each with a code of its own, in
        // the order of their codes; room left for the next position.
        const int64_t anzahlG6 = std::max<int64_t>(1, std::min<int64_t>({8, frei() - 4, codes}));
        std::vector<std::string> reihe;
        for (int64_t j = 0; j < anzahlG6; ++j) reihe.push_back(code(teilmenge++ % codes));
        std::sort(reihe.begin(), reihe.end());
        for (const std::string& c : reihe)
            r.push_back(Record('G', '6').Zahl(2, 3, kapitel).Zahl(8, 6, position).Setze(18, c).Setze(44, "A"));
    }
    // The rest: notes (U records), which sort after the positions.
    while (frei() > 0) r.push_back(Record::Roh("U Notiz"));
    r.push_back(Endrecord(anzahl, k));
    return r;
}

std::vector<std::string> BeispielrecordsMitBefunden(int64_t anzahl, const Kopfwerte& k) {
    std::vector<std::string> r = Beispielrecords(std::max<int64_t>(anzahl, 5), k);
    r[2] = Record::Roh(r[2]).Setze(100, "\xB0");
    r[3] = Record::Roh(r[3]).Setze(50, "\t");
    r[4] = Record::Roh(r[4]).Setze(42, "7");
    return r;
}

}  // namespace sia451
