// The user's regional number format: the separators of the LC_NUMERIC
// category of the locale that the environment names (LC_ALL, LC_NUMERIC, LANG).
#pragma once
#include <optional>
#include <string>

namespace plat {

struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";  // also where the locale groups no digits
    // The decimal separator as one character for the number readers; a
    // separator of several bytes (none of the suite's languages has one) reads as ".".
    char DecimalChar() const { return decimalSeparator.size() == 1 ? decimalSeparator[0] : '.'; }
};

// The format of the user's locale; one set by SetUserNumberFormat wins.
NumberFormat UserNumberFormat();
// Tests: a fixed format in place of the locale's; nullopt puts the locale back.
void SetUserNumberFormat(std::optional<NumberFormat> format);

}  // namespace plat
