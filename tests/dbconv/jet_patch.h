// Altered copies of the Jet test databases, made by code: where a table's
// definition holds its row count, its columns and indexes, where its page map
// lies and where each row keeps a column's null bit (found with libmdb and the
// layout of a Jet 4 or ACE definition), and bytes written there.
//
//   const jetpatch::Teile t = jetpatch::TeileVon(kopie, "Asset Items");
//   jetpatch::Schreibe(kopie, t.spalten.at("Cost"), std::string(1, '\x12'));   // a complex column
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace jetpatch {

// File offsets of the parts of a table whose definition fills one page.
struct Teile {
    uint32_t definitionsseite = 0;
    size_t zeilenzahl = 0;                  // the row count (32-bit)
    std::map<std::string, size_t> spalten;  // each column's entry (25 bytes: type at 0, extended flags at 16)
    std::vector<size_t> indexdaten;         // each index data entry (52 bytes: column numbers from 4)
    std::vector<size_t> indexe;             // each logical index entry (28 bytes: its number at 4, its data's at 8)
    size_t seitenkarte = 0, seitenkartenlaenge = 0;   // the page map
    std::vector<uint32_t> datenseiten;      // the pages its rows lie on
};
Teile TeileVon(const std::string& datei, const std::string& tabelle);

// For each row of the table: the file offset of the byte holding the column's
// null bit (set: a value) and the bit.
std::vector<std::pair<size_t, uint8_t>> NullBits(const std::string& datei, const std::string& tabelle,
                                                 const std::string& spalte);

// The libmdb number of a column (by which indexes name it).
uint16_t Spaltennummer(const std::string& datei, const std::string& tabelle, const std::string& spalte);

// The properties of a table's columns (its "MR2" block of the list of
// tables, on one page): the value of a column's numeric property set; the
// property's name, wherever it stands in the names of the block, replaced by
// another of no more characters (the rest filled with U+0000, which ends the
// name for libmdb).
void SetzeEigenschaft(const std::string& datei, const std::string& spalte, const std::string& eigenschaft,
                      uint16_t wert);
void BenenneEigenschaftUm(const std::string& datei, const std::string& alt, const std::string& neu);

void Schreibe(const std::string& datei, size_t wo, const std::string& bytes);
void Setze32(const std::string& datei, size_t wo, uint32_t wert);
void Setze16(const std::string& datei, size_t wo, uint16_t wert);
uint8_t Byte(const std::string& datei, size_t wo);

}  // namespace jetpatch
