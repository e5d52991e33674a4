#include "checker/FehlerERL.h"

#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "checker/FehlerERLTexte.h"

namespace orvalis {
namespace {

std::string gFehlertabelle;
bool gGeladen = false;

// Where the search of a number found its row (npos: not found). The table never
// changes once loaded, so remembering the result of the search gives the same
// answer as searching again; the error file and the reference list ask for the
// same numbers many times.
std::unordered_map<int32_t, std::size_t> gFundstellen;

// Characters, not bytes, of a UTF-8 text.
std::size_t Zeichenanzahl(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::size_t SucheZeile(int32_t nummer) {
    auto it = gFundstellen.find(nummer);
    if (it != gFundstellen.end()) return it->second;
    std::string muster;
    muster.push_back(FehlerZeilenTrenner);
    muster.append(std::to_string(nummer));
    muster.push_back(FehlerFeldTrenner);
    std::size_t p = gFehlertabelle.find(muster);
    gFundstellen.emplace(nummer, p);
    return p;
}

}  // namespace

void LadeFehlertexte() {
    gFundstellen.clear();
    gFehlertabelle = Fehlertexte();
}

bool SucheFehler(int32_t nummer, int32_t sprache, std::string& text, std::string& art,
                 std::string& feld) {
    text.clear();
    art.clear();
    feld.clear();
    if (!gGeladen) {
        gGeladen = true;  // noted whatever the result, so a failed build is not retried
        LadeFehlertexte();
    }
    if (gFehlertabelle.empty()) return false;
    try {
        std::size_t anfang = SucheZeile(nummer);
        if (anfang == std::string::npos) return false;
        ++anfang;  // past the character 29 in front of the row
        std::size_t ende = gFehlertabelle.find(FehlerZeilenTrenner, anfang);
        // The search pattern ends in character 28, so a row was found only if a
        // closing 29 follows; without one the table is damaged.
        if (ende == std::string::npos) throw std::out_of_range("row without end");
        std::vector<std::string> teile;
        std::size_t p = anfang;
        for (;;) {
            std::size_t q = gFehlertabelle.find(FehlerFeldTrenner, p);
            if (q == std::string::npos || q > ende) {
                teile.emplace_back(gFehlertabelle, p, ende - p);
                break;
            }
            teile.emplace_back(gFehlertabelle, p, q - p);
            p = q + 1;
        }
        std::string t;
        if (sprache >= 1 && sprache <= 3) t = teile.at(2 + static_cast<std::size_t>(sprache));
        std::string a = teile.at(1);
        std::string f = teile.at(2);
        text = std::move(t);
        art = std::move(a);
        feld = std::move(f);
        return true;
    } catch (...) {
        text.clear();
        art.clear();
        feld.clear();
        return false;
    }
}

std::string FehlerText(int32_t nummer, int32_t sprache) {
    std::string text, art, feld;
    if (!SucheFehler(nummer, sprache, text, art, feld)) return std::string();
    if (Zeichenanzahl(text) < 4) {
        SucheFehler(nummer, SpracheDeutsch, text, art, feld);
    }
    return text;
}

std::string FehlerArt(int32_t nummer) {
    std::string text, art, feld;
    SucheFehler(nummer, SpracheDeutsch, text, art, feld);
    return art;
}

std::string FehlerFeld(int32_t nummer) {
    std::string text, art, feld;
    SucheFehler(nummer, SpracheDeutsch, text, art, feld);
    return feld;
}

bool FehlerExistiert(int32_t nummer) {
    std::string text, art, feld;
    return SucheFehler(nummer, SpracheDeutsch, text, art, feld);
}

void ResetFehlertabelle() {
    gFehlertabelle.clear();
    gFundstellen.clear();
    gGeladen = false;
}

bool FehlertabelleGeladen() { return gGeladen; }

const std::string& Fehlertabelle() { return gFehlertabelle; }

}  // namespace orvalis
