/*
 * Builds the packed error table from the tab-separated data compiled into the program.
 * FuelleFehlertexte parses each data line into a row through NeuerFehlertext. Fehlertexte asks a
 * filler for rows and joins them with row separators. Any malformed row stops the whole process.
 */
#include "checker/lauf/FehlerERLTexte.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

namespace orvalis {

extern const char* const kFehlertexteDaten;  // generated from fehlertexte.tsv

namespace {

// The process aborts, so no partial table ever reaches FehlerERL.
[[noreturn]] void Datenfehler(std::string_view was, std::string_view zeile) {
    std::fprintf(stderr, "ORVALIS: faulty row in the error-text table (%.*s): %.*s\n",
                 static_cast<int>(was.size()), was.data(), static_cast<int>(zeile.size()),
                 zeile.data());
    std::abort();
}

// n separators give n+1 parts, and an empty text gives one empty part. The parts are views into
// text, so text must outlive them.
std::vector<std::string_view> Teile(std::string_view text, char trenner) {
    std::vector<std::string_view> teile;
    std::size_t anfang = 0;
    for (;;) {
        std::size_t p = text.find(trenner, anfang);
        if (p == std::string_view::npos) {
            teile.push_back(text.substr(anfang));
            return teile;
        }
        teile.push_back(text.substr(anfang, p - anfang));
        anfang = p + 1;
    }
}

}  // namespace

const char* FehlertexteDaten() { return kFehlertexteDaten; }

void NeuerFehlertext(Fehlertextzeilen& zeilen, const std::string& schluessel, const std::string& deutsch,
                     const std::string& franzoesisch, const std::string& italienisch) {
    // Example: "3101|A|A:13" gives three parts. A "|" inside any of the first three data fields
    // breaks the count and aborts.
    std::vector<std::string_view> teile = Teile(schluessel, '|');
    if (teile.size() != 3) Datenfehler("key", schluessel);
    std::string zeile;
    zeile.reserve(schluessel.size() + deutsch.size() + franzoesisch.size() +
                  italienisch.size() + 5);
    zeile.append(teile[0]).push_back(FehlerFeldTrenner);
    zeile.append(teile[1]).push_back(FehlerFeldTrenner);
    zeile.append(teile[2]).push_back(FehlerFeldTrenner);
    zeile.append(deutsch).push_back(FehlerFeldTrenner);
    zeile.append(franzoesisch).push_back(FehlerFeldTrenner);
    zeile.append(italienisch);
    zeilen.push_back(std::move(zeile));
}

void FuelleFehlertexte(Fehlertextzeilen& zeilen) {
    std::string_view daten(kFehlertexteDaten);
    bool kopfzeile = true;
    while (!daten.empty()) {
        std::size_t ende = daten.find('\n');
        std::string_view zeile = daten.substr(0, ende);
        // A last line with no newline is still read, because substr(0, npos) takes the rest of the
        // data.
        daten = ende == std::string_view::npos ? std::string_view() : daten.substr(ende + 1);
        // A checkout with Windows line ends must not leave a CR on the Italian text.
        if (!zeile.empty() && zeile.back() == '\r') zeile.remove_suffix(1);
        // The first line is skipped before the empty-line test, even when it is blank.
        if (kopfzeile) {
            kopfzeile = false;
            continue;
        }
        if (zeile.empty()) continue;
        std::vector<std::string_view> felder = Teile(zeile, '\t');
        // An extra tab in a text also fails this count.
        if (felder.size() != 6) Datenfehler("field count", zeile);
        std::string schluessel;
        schluessel.append(felder[0]).append("|").append(felder[1]).append("|").append(felder[2]);
        NeuerFehlertext(zeilen, schluessel, std::string(felder[3]), std::string(felder[4]),
                        std::string(felder[5]));
    }
}

std::string Fehlertexte(FehlertexteFueller fueller) {
    try {
        Fehlertextzeilen zeilen;
        zeilen.reserve(251);
        fueller(zeilen);
        // The length is one leading separator plus each row and its trailing separator. Example:
        // rows of 10 and 12 bytes give 1+11+13=25.
        std::size_t laenge = 1;
        for (const std::string& z : zeilen) laenge += z.size() + 1;
        std::string tabelle;
        tabelle.reserve(laenge);
        // The leading separator puts a 29 in front of the first row too, which FehlerERL's search
        // pattern needs.
        tabelle.push_back(FehlerZeilenTrenner);
        for (const std::string& z : zeilen) {
            tabelle.append(z);
            tabelle.push_back(FehlerZeilenTrenner);
        }
        return tabelle;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The rows collected so far are dropped; the caller counts the table as
        // loaded all the same, so every lookup then finds nothing.
        return std::string();
    }
}

}  // namespace orvalis
