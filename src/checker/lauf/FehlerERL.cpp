/*
 * Looks numbers up in the packed error table. The table is one string: a row separator (29), then
 * each row followed by another 29. A row's fields are split by 28 in the order number, kind,
 * field, German, French, Italian. SucheFehler builds the table on first use, finds the row with
 * SucheZeile and splits it. The other lookups are thin wrappers around SucheFehler.
 */
#include "checker/lauf/FehlerERL.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "platform/unicode.h"

namespace orvalis {

// Misses are cached too, as npos. The pattern is 29, the decimal number, then 28, so 12 cannot
// match the row of 123.
std::size_t FehlerERL::SucheZeile(int32_t nummer) {
    auto it = fundstellen_.find(nummer);
    if (it != fundstellen_.end()) return it->second;
    std::string muster;
    muster.push_back(FehlerZeilenTrenner);
    muster.append(std::to_string(nummer));
    muster.push_back(FehlerFeldTrenner);
    std::size_t p = tabelle_.find(muster);
    fundstellen_.emplace(nummer, p);
    return p;
}

// Cached offsets point into the old table, so they are dropped with it.
void FehlerERL::LadeFehlertexte() {
    fundstellen_.clear();
    tabelle_ = Fehlertexte(fueller_);
}

bool FehlerERL::SucheFehler(int32_t nummer, int32_t sprache, std::string& text, std::string& art,
                            std::string& feld) {
    text.clear();
    art.clear();
    feld.clear();
    if (!geladen_) {
        geladen_ = true;  // noted whatever the result, so a failed build is not retried
        LadeFehlertexte();
    }
    // A table that failed to build stays empty, so every later lookup returns false.
    if (tabelle_.empty()) return false;
    try {
        std::size_t anfang = SucheZeile(nummer);
        if (anfang == std::string::npos) return false;
        ++anfang;  // past the character 29 in front of the row
        std::size_t ende = tabelle_.find(FehlerZeilenTrenner, anfang);
        // The search pattern ends in character 28, so a row was found only if a
        // closing 29 follows; without one the table is damaged.
        if (ende == std::string::npos) throw std::out_of_range("row without end");
        // A 28 found past ende belongs to the next row, so the last field ends at ende. Example:
        // "3101 28 A 28 A:13 28 de 28 fr 28 it" gives six parts.
        std::vector<std::string> teile;
        std::size_t p = anfang;
        for (;;) {
            std::size_t q = tabelle_.find(FehlerFeldTrenner, p);
            if (q == std::string::npos || q > ende) {
                teile.emplace_back(tabelle_, p, ende - p);
                break;
            }
            teile.emplace_back(tabelle_, p, q - p);
            p = q + 1;
        }
        std::string t;
        // Language 1 maps to part 3 and 3 maps to part 5; any other language leaves t empty. A row
        // with too few parts makes at() throw, which ends in false.
        if (sprache >= 1 && sprache <= 3) t = teile.at(2 + static_cast<std::size_t>(sprache));
        std::string a = teile.at(1);
        std::string f = teile.at(2);
        // The outputs are written only after every at() has succeeded.
        text = std::move(t);
        art = std::move(a);
        feld = std::move(f);
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        text.clear();
        art.clear();
        feld.clear();
        return false;
    }
}

std::string FehlerERL::FehlerText(int32_t nummer, int32_t sprache) {
    std::string text, art, feld;
    if (!SucheFehler(nummer, sprache, text, art, feld)) return std::string();
    // The second call can only succeed, because the number was just found.
    if (plat::Utf8Length(text) < 4) {  // characters, not bytes
        SucheFehler(nummer, SpracheDeutsch, text, art, feld);
    }
    return text;
}

std::string FehlerERL::FehlerArt(int32_t nummer) {
    std::string text, art, feld;
    // Kind and field do not depend on the language; German is used only to pick a valid index.
    SucheFehler(nummer, SpracheDeutsch, text, art, feld);
    return art;
}

std::string FehlerERL::FehlerFeld(int32_t nummer) {
    std::string text, art, feld;
    SucheFehler(nummer, SpracheDeutsch, text, art, feld);
    return feld;
}

bool FehlerERL::FehlerExistiert(int32_t nummer) {
    std::string text, art, feld;
    return SucheFehler(nummer, SpracheDeutsch, text, art, feld);
}

}  // namespace orvalis
