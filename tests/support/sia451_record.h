// One record of a SIA 451 exchange file, built column by column or field by
// field: the base of the exchange-file builder that the checker's tests, the
// benchmark and the demo use.
//
// A record is held as bytes (ASCII, or DOS code page 850 for other
// characters). Columns count from 1; a column set beyond the end makes the
// record grow with blanks. Fields are named by their reference ("G2:3",
// "A:24a-d") and placed at the columns the checker's record layout table
// gives them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sia451 {

// Start column and length of a field of the layout table (the B9 rows
// included); throws std::invalid_argument for a reference the table does not
// know.
struct Columns {
    int32_t start = 0;
    int32_t length = 0;
};
Columns FieldColumns(const std::string& field);

class Record {
public:
    // A record that holds only its letter in column 1.
    explicit Record(char letter);
    // A record of the letter ('A', 'B', 'C', 'G', 'U', 'Z') with its subtype
    // digit in column 42 (none for A and Z).
    Record(char letter, char subtype);
    // A record taken as it is (also one no layout knows, or an empty one).
    static Record Raw(std::string text);

    // ---- By column ----
    // The bytes at a column, over whatever stands there.
    Record& Set(int32_t column, std::string_view value);
    // A number right-aligned with leading zeros in `width` columns.
    Record& Number(int32_t column, int32_t width, int64_t value);
    // Blanks up to the column, so the record is at least that long.
    Record& PadTo(int32_t column);
    // Cuts the record after the column (a record that ends early).
    Record& CutTo(int32_t length);

    // ---- By field reference ----
    // The value at the field's start, padded with blanks to the field's
    // length; throws std::length_error when it does not fit.
    Record& Field(const std::string& field, std::string_view value);
    // A whole number with leading zeros to the field's length.
    Record& Number(const std::string& field, int64_t value);
    // Blanks over the field.
    Record& Blank(const std::string& field);

    const std::string& Text() const { return text_; }
    operator const std::string&() const { return text_; }
    char Letter() const { return text_.empty() ? '\0' : text_[0]; }
    char Subtype() const { return text_.size() >= 42 ? text_[41] : '\0'; }

private:
    Record() = default;
    std::string text_;
};

// The digits of a whole number with leading zeros up to the width (longer
// numbers are not cut).
std::string Digits(int64_t value, int32_t width);

}  // namespace sia451
