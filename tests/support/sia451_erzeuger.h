// Builders for SIA 451 exchange files: fixed-column records as bytes (DOS code
// page 850), put together into files with a chosen line end. Header-only and
// without dependencies, so that the benchmark and the demo generator can use it
// as well as the tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sia451erz {

// A record: its columns (from 1) set one field at a time; unset columns are
// blanks, and the record ends after the last column set.
class Record {
public:
    explicit Record(char art) { Setze(1, std::string(1, art)); }
    Record& Setze(int spalte, std::string_view wert) {
        const size_t ende = static_cast<size_t>(spalte) - 1 + wert.size();
        if (text_.size() < ende) text_.resize(ende, ' ');
        text_.replace(static_cast<size_t>(spalte) - 1, wert.size(), wert);
        return *this;
    }
    // A number right-aligned with leading zeros in width columns.
    Record& Zahl(int spalte, int width, long long n) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0*lld", width, n);
        return Setze(spalte, buf);
    }
    // Blanks up to the column, so the record is at least that long.
    Record& Bis(int spalte) {
        if (text_.size() < static_cast<size_t>(spalte)) text_.resize(static_cast<size_t>(spalte), ' ');
        return *this;
    }
    const std::string& Text() const { return text_; }
    operator std::string() const { return text_; }

private:
    std::string text_;
};

struct Kopfwerte {
    std::string formatversion = "11";  // columns 14 to 15
    char sprache = '1';                // column 42
    std::string projektID = "P-4711";
    std::string projektname = "Schulhaus Bifang";
    std::string dokumentID = "LV-2026-01";
    std::string dokumentname = "Baumeisterarbeiten";
    std::string hersteller = "Muster AG";
    std::string software = "Devis 2000";
    std::string datum = "141226";  // DDMMYY
};

// The header record: interface version 451-92, a bill of quantities for a
// tender (document code B, status A), one volume of one, covered to column 256.
inline Record Kopfrecord(const Kopfwerte& k = Kopfwerte()) {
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

// The end record for a file of the given number of records (header and end
// record included), repeating the project and document of the header.
inline Record Endrecord(long long anzahl, const Kopfwerte& k = Kopfwerte()) {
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

// A chapter record (G1): chapter in columns 2 to 4, the two-digit year of its
// issue in 6 to 7, its title in 93 to 122.
inline Record G1(int kapitel, std::string_view titel) {
    Record r('G');
    r.Zahl(2, 3, kapitel).Setze(6, "26").Setze(42, "1").Setze(93, titel);
    return r;
}

// A position record (G2): chapter, six-digit position in columns 8 to 13, text.
inline Record G2(int kapitel, long position, std::string_view text) {
    Record r('G');
    r.Zahl(2, 3, kapitel).Zahl(8, 6, position).Setze(42, "2").Setze(93, text);
    return r;
}

// The records joined, each followed by the line end.
inline std::string Datei(const std::vector<std::string>& records, std::string_view zeilenende = "\r\n") {
    std::string s;
    for (const std::string& r : records) {
        s += r;
        s += zeilenende;
    }
    return s;
}

// A header record, chapters of positions, and the end record: a file of
// exactly `anzahl` records (at least 3) that passes the technical test. Texts
// carry umlauts of code page 850 (0x81 u, 0x84 a, 0x94 o with two dots).
inline std::vector<std::string> Beispielrecords(long long anzahl, const Kopfwerte& k = Kopfwerte()) {
    std::vector<std::string> r;
    r.reserve(static_cast<size_t>(anzahl));
    r.push_back(Kopfrecord(k));
    // Chapters and positions without a 9 among the digits that make a
    // reserve number, and no position that ends in 00 (a title over the
    // positions after it): the content test treats those apart.
    auto reserveKapitel = [](int c) { return c / 100 % 10 == 9 || c / 10 % 10 == 9 || c % 10 == 9; };
    auto reservePosition = [](long p) {
        return p / 10000 % 10 == 9 || p / 1000 % 10 == 9 || p / 100 % 10 == 9 || p / 10 % 10 == 9 ||
               p % 100 == 0;
    };
    const long long innen = anzahl - 2;
    int kapitel = 100;
    long position = 0;
    for (long long i = 0; i < innen; ++i) {
        if (position == 0 || position >= 888880) {
            do ++kapitel;
            while (reserveKapitel(kapitel));
            position = 10;
            r.push_back(G1(kapitel, "Erdarbeiten und Fundationen"));
            continue;
        }
        r.push_back(G2(kapitel, position, "Aushub f\x81r Sch\x84" "chte, \x94rtlich"));
        do position += 10;
        while (reservePosition(position));
    }
    r.push_back(Endrecord(anzahl, k));
    return r;
}

}  // namespace sia451erz
