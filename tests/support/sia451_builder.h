// A builder of SIA 451 exchange files for the checker's tests.
//
// Values are placed by field reference ("G2:3", "A:24a-d") at the columns the
// checker's record layout table gives, every other column stays blank, and the
// file puts its records in the order of the technical test's sort key and
// fills in the end record's record count. So a fixture passes the technical
// test and hits only the finding it aims at.
//
// Records are held as bytes (ASCII, or DOS code page 850 for other
// characters); a file with the UTF-8 mark is not made here.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sia451 {

// Start column and length of a field of the layout table; throws
// std::invalid_argument for a reference the table does not know.
struct Spalten {
    int32_t start = 0;
    int32_t laenge = 0;
};
Spalten FeldSpalten(const std::string& feld);

class Record {
public:
    // A record of the letter ('A', 'B', 'C', 'G', 'U', 'Z') with its subtype
    // digit in column 42 (none for A and Z).
    Record(char buchstabe, char subtyp = ' ');
    // An empty record, or one taken as it is (for records no layout knows).
    static Record Roh(std::string text);

    // The value at the field's start, padded with blanks to the field's
    // length; throws std::length_error when it does not fit.
    Record& Feld(const std::string& feld, std::string_view wert);
    // A whole number with leading zeros to the field's length.
    Record& Zahl(const std::string& feld, int64_t wert);
    // The bytes at a column (from 1), over whatever stands there; the record
    // grows with blanks as needed.
    Record& Setze(int32_t spalte, std::string_view wert);
    // Blanks over the field.
    Record& Leeren(const std::string& feld);
    // Cuts the record after the column (a record that ends early).
    Record& KuerzeAuf(int32_t laenge);

    const std::string& Text() const { return text_; }
    char Buchstabe() const { return text_.empty() ? '\0' : text_[0]; }
    char Subtyp() const { return text_.size() >= 42 ? text_[41] : '\0'; }

private:
    Record() = default;
    std::string text_;
};

// A file: header record, the records between, end record.
class Austauschdatei {
public:
    // A header and end record that give no finding, for the format version
    // (0, or 11 to 99) and the file language (1, 2, 3).
    explicit Austauschdatei(int32_t formatversion = 11, int32_t sprache = 1);

    Record kopf;     // the A record
    Record schluss;  // the Z record; its record count is filled in by Text()
    std::vector<Record> records;

    // Adds a record and answers it, for setting its fields.
    Record& Neu(char buchstabe, char subtyp);
    Record& Neu(const Record& record);

    // Sort the records between A and Z by the technical test's key (true by
    // default); false keeps the order in which they were added.
    bool sortieren = true;
    // Fill in the record count of the end record (true by default).
    bool anzahlEintragen = true;

    int32_t Formatversion() const { return formatversion_; }

    // The records in the order they will be written: A, the others, Z.
    std::vector<std::string> Zeilen() const;
    // The whole file, each record ended by the line end.
    std::string Text(const std::string& zeilenende = "\r\n") const;
    // The 0-based line of the first written record that the predicate picks
    // (after sorting), or -1.
    template <class P>
    int32_t ZeileVon(P passt) const {
        const std::vector<std::string> z = Zeilen();
        for (size_t i = 0; i < z.size(); ++i)
            if (passt(z[i])) return static_cast<int32_t>(i);
        return -1;
    }

private:
    int32_t formatversion_;
};

}  // namespace sia451

namespace sia451 {

// One finding of the error list, as the tests compare it.
struct Befund {
    int32_t nummer = 0;
    int32_t zeile = 0;   // 0-based line, -1 none
    int32_t spalte = 0;  // 0 none
    int32_t kapitel = 0;
    int32_t position = 0;
    bool operator==(const Befund& o) const {
        return nummer == o.nummer && zeile == o.zeile && spalte == o.spalte && kapitel == o.kapitel &&
               position == o.position;
    }
};
std::ostream& operator<<(std::ostream& aus, const Befund& b);

// The whole check of a file up to the content test, in this process: writes
// the file as pfad, starts a silent run in German with the file (the run state
// and the error list emptied first), runs the technical test and, when it
// passes, the content test. Answers the findings in the order reported and
// sets technischOk when the pointer is given.
std::vector<Befund> Pruefe(const Austauschdatei& datei, const std::string& pfad, bool* technischOk = nullptr);
// The findings of the error list as they stand.
std::vector<Befund> Befunde();
// Only the numbers, in order.
std::vector<int32_t> Nummern(const std::vector<Befund>& befunde);

// The record as the checker holds it after the technical test (one character
// per byte; ASCII records read the same in every code page).
std::u16string AlsRecord(const Record& r);

// A realistic exchange file without any finding of the header, end and B
// records: declarations of all five structures with their codes (cost types,
// object structure codes with position locations, elements, installation
// types, variant groups with variants) and, for format version 0, cost
// accounts. The tests of the G and C records add chapters, positions and
// conditions to it.
Austauschdatei RealistischeDatei(int32_t formatversion = 0);

}  // namespace sia451
