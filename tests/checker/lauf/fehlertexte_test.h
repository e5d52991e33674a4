// What the tests of the error-text table share: its packed rows taken apart,
// the test whether a text has a place in the ANSI code page, and a fixture
// holding the table of one run.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "checker/lauf/FehlerERL.h"
#include "checker/lauf/FehlerERLTexte.h"
#include "platform/unicode.h"

namespace orvalis::fehlertexte_test {

struct Zeile {
    std::string nummer, art, feld, de, fr, it;
};

inline std::vector<std::string> Teile(std::string_view text, char trenner) {
    std::vector<std::string> teile;
    std::size_t anfang = 0;
    for (;;) {
        std::size_t p = text.find(trenner, anfang);
        teile.emplace_back(text.substr(anfang, p == std::string_view::npos ? p : p - anfang));
        if (p == std::string_view::npos) return teile;
        anfang = p + 1;
    }
}

// The rows as the packed table holds them (between the characters 29).
inline std::vector<Zeile> GepackteZeilen(const std::string& tabelle) {
    std::vector<Zeile> zeilen;
    std::vector<std::string> roh = Teile(tabelle, FehlerZeilenTrenner);
    for (std::size_t i = 1; i + 1 < roh.size(); ++i) {
        std::vector<std::string> f = Teile(roh[i], FehlerFeldTrenner);
        EXPECT_EQ(f.size(), 6u) << "row " << i;
        f.resize(6);
        zeilen.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return zeilen;
}

// True when every character of the UTF-8 text has a place in Windows-1252,
// the code page the error file is written in.
inline bool InCp1252(const std::string& utf8) {
    static const std::set<char32_t> extra = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                             0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                             0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    for (char32_t cp : plat::Utf8ToUtf32(utf8)) {   // a malformed unit is U+FFFD, which it lacks
        bool ok = (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF) || extra.count(cp);
        if (!ok) return false;
    }
    return true;
}

// The table of one run, from the compiled rows unless a case gives its own.
class Fehlertexte_ : public ::testing::Test {
protected:
    FehlerERL tabelle;
};

}  // namespace orvalis::fehlertexte_test
