// An exchange file built from records: a header and an end record that give
// no finding, the records between them put in the order of the technical
// test's sort key, and the end record's record count filled in. So a fixture
// passes the technical test and hits only the finding it aims at. Small makers
// add the records of chapters, positions, variable lines, position data,
// partial quantities and structure assignments.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/sia451_record.h"

namespace sia451 {

class ExchangeFile {
public:
    // A header and end record that give no finding, for the format version
    // (0, or 11 to 99) and the file language (1, 2, 3).
    explicit ExchangeFile(int32_t formatversion = 11, int32_t language = 1);

    Record header;   // the A record
    Record trailer;  // the Z record; its record count is filled in by Text()
    std::vector<Record> records;

    // Adds a record and answers it, for setting its fields.
    Record& Add(char letter, char subtype);
    Record& Add(const Record& record);

    // Sort the records between A and Z by the technical test's key (true by
    // default); false keeps the order in which they were added.
    bool sort = true;
    // Fill in the record count of the end record (true by default).
    bool fillInCount = true;

    int32_t Formatversion() const { return formatversion_; }

    // The records in the order they will be written: A, the others, Z.
    std::vector<std::string> Lines() const;
    // The whole file, each record ended by the line end.
    std::string Text(const std::string& lineEnd = "\r\n") const;
    // The 0-based line of the first written record that the predicate picks
    // (after sorting), or -1.
    template <class P>
    int32_t LineOf(P picks) const {
        const std::vector<std::string> z = Lines();
        for (size_t i = 0; i < z.size(); ++i)
            if (picks(z[i])) return static_cast<int32_t>(i);
        return -1;
    }

private:
    int32_t formatversion_;
};

// The 0-based line of the first record of the letter and subtype that holds
// the text at the column (from 1), or -1.
int32_t LineOfRecord(const ExchangeFile& d, char letter, char subtype, int32_t column, const std::string& text);

// The body with its check digit appended (weights 3 and 1 from the right, as
// in GS1 numbers): "000001" gives "0000017".
std::string WithCheckDigit(const std::string& body);

// G1: chapter, two-digit year, title.
Record& Kapitel(ExchangeFile& d, int32_t chapter, int32_t year, const std::string& title);
// G2: chapter, position, title.
Record& Position(ExchangeFile& d, int32_t chapter, int32_t position, const std::string& title);
// G3: one line of a variable; the insertion column (0 none) and the
// alternative code (blank none) go in only when given.
Record& Variablenzeile(ExchangeFile& d, int32_t chapter, int32_t position, int32_t variable, int32_t line,
                       const std::string& text, int32_t insertColumn = 0, const std::string& alternative = "");
// G5: quantity unit, price sign (blank none) and price in hundredths (< 0: none).
Record& Positionsdaten(ExchangeFile& d, int32_t chapter, int32_t position, const std::string& unit,
                       const std::string& priceSign = "", int64_t price = -1);
// G6 with the quantity kind; codes, quantity and the rest are set on the
// answered record by field.
Record& Teilmenge(ExchangeFile& d, int32_t chapter, int32_t position, const std::string& kind);
// G4 on a title position; codes set on the answered record by field.
Record& Gliederungszuordnung(ExchangeFile& d, int32_t chapter, int32_t position, int32_t order);

}  // namespace sia451
