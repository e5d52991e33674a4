// The record checks of the technical test: no record longer than 256
// characters, blanks between the fields of the layout table and after its last
// field, and only allowed characters inside the fields. U records have no
// layout; only their characters are tested.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvalis {

class Recordlayout;
class Recordsicht;
struct Felddefinition;
struct Laufzustand;

// The checks of one run, over AktuellerRecord; every error carries the line
// AktuelleZeile.
class Recordpruefung {
public:
    // Builds Zeichensatz with the run's Formatversion; the layout table of the
    // run is the one built now, with that version.
    explicit Recordpruefung(Laufzustand& lauf);

    // Checks AktuellerRecord (2031, 2032).
    void PruefeRecord();
    // The same checks of a record where it stands in the list, without making
    // it AktuellerRecord first.
    void PruefeRecord(const Recordsicht& record);

    // The allowed characters of a file without the UTF-8 mark: one character
    // for each allowed byte value, as the reader holds that byte.
    std::u16string Zeichensatz;
    // The first column after the field of the previous PruefeFeld call.
    int32_t NaechsteSpalte = 1;
    // Set when a record has no rows in the layout table.
    bool UndefinierterRecordtyp = false;

private:
    void BildeZeichensatz(int32_t formatversion);
    template <class R>
    void Pruefe(const R& rec);
    // Checks the columns of the record from NaechsteSpalte up to the field,
    // then the field's characters; start 257 with length 0 checks the columns
    // after the last field.
    template <class R>
    void PruefeFeld(const R& rec, int32_t start, int32_t laenge);
    template <class R>
    bool Erlaubt(const R& rec, size_t i) const;
    // The character check of a field for a file with the UTF-8 mark.
    template <class R>
    void PruefeFeldUtf8(const R& rec, int32_t start, int32_t laenge);

    Laufzustand& lauf_;
    const Recordlayout& layout_;
    // Whether a character occurs in Zeichensatz, for every UTF-16 unit.
    std::unique_ptr<std::bitset<65536>> erlaubt_;
    // The same for the unit that each byte of a record stands for.
    bool erlaubtesByte_[256] = {};
    // The rows of the record key last looked up.
    std::u16string letzterSchluessel_;
    const std::vector<Felddefinition>* letzteFelder_ = nullptr;

    // What the checks ask of each column (1 to 256) of a record of bytes by
    // the rows of its record type: nothing, a blank (between fields) or an
    // allowed character (inside a field). A record whose every column is as
    // asked has no finding; any other goes through the checks one by one,
    // which report in their own order. Made once per record type, where its
    // rows start at column 1 and no column is checked twice.
    struct Spaltenmaske {
        const std::vector<Felddefinition>* felder = nullptr;
        bool brauchbar = false;
        uint8_t art[256] = {};  // 0 nothing, 1 blank, 2 allowed character
        // The same as byte masks, 0xFF where the column asks for it.
        alignas(16) uint8_t blank[256] = {};
        alignas(16) uint8_t zeichen[256] = {};
    };
    // Whether every column of the record of bytes (at most 256) is as the
    // mask asks.
    bool AllesWieVerlangt(const Spaltenmaske& maske, const unsigned char* p, size_t n) const;
    const Spaltenmaske& MaskeVon(const std::vector<Felddefinition>& felder);
    std::vector<std::unique_ptr<Spaltenmaske>> masken_;
    const Spaltenmaske* letzteMaske_ = nullptr;
    // For each kind of column and byte whether the byte is as asked.
    bool passt_[3][256] = {};
};

}  // namespace orvalis
