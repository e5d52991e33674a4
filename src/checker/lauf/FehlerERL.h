// Lookups in the error-text table: every finding of the checker is a number;
// the table gives a number its text in German (1), French (2) or Italian (3),
// its kind ("A" error, "B" warning, empty for the parameter errors) and the
// field of the exchange file it concerns. The packed table is loaded on the
// first lookup and never changes afterwards; a run holds one (Laufzustand).
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "checker/lauf/FehlerERLTexte.h"

namespace orvalis {

// Language numbers as the command line and the exchange file use them.
enum : int32_t { SpracheDeutsch = 1, SpracheFranzoesisch = 2, SpracheItalienisch = 3 };

class FehlerERL {
public:
    // The table's rows come from the filler: the compiled table, or a test's rows.
    explicit FehlerERL(FehlertexteFueller fueller = FuelleFehlertexte) : fueller_(fueller) {}

    // True when the number is in the table; then text (in the language; empty
    // for a language outside 1..3), kind and field are set. All three are empty
    // when false.
    bool SucheFehler(int32_t nummer, int32_t sprache, std::string& text, std::string& art, std::string& feld);

    // Text of the number in the language; a text shorter than four characters
    // (or a language outside 1..3) falls back to German. Empty for an unknown number.
    std::string FehlerText(int32_t nummer, int32_t sprache);
    // Kind: "A", "B" or empty; empty for an unknown number.
    std::string FehlerArt(int32_t nummer);
    // Field reference ("G2:3", "Z:21-22", "G6") or empty; empty for an unknown number.
    std::string FehlerFeld(int32_t nummer);
    // True when the number is in the table.
    bool FehlerExistiert(int32_t nummer);

    // Sets the packed table to the result of Fehlertexte(). The first lookup
    // calls it; callers normally need not.
    void LadeFehlertexte();
    // True once the table has been loaded (a run that looks up nothing never builds it).
    bool Geladen() const { return geladen_; }
    // The packed table as loaded (empty before the first lookup).
    const std::string& Fehlertabelle() const { return tabelle_; }

private:
    std::size_t SucheZeile(int32_t nummer);

    FehlertexteFueller fueller_;
    std::string tabelle_;
    bool geladen_ = false;
    // Where the search of a number found its row (npos: not found). The table
    // never changes once loaded, so remembering the result of the search gives
    // the same answer as searching again; the error file and the reference list
    // ask for the same numbers many times.
    std::unordered_map<int32_t, std::size_t> fundstellen_;
};

}  // namespace orvalis
