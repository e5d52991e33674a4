// Number reading and integer conversion by the rules of the original runtime.
#include "platform/vbnum.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/rterror.h"

namespace plat {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Value of a hexadecimal or octal literal. As in the original, a value that
// fits 16 bits is an Integer and one that fits 32 bits a Long, both read as
// two's complement ("&HFFFF" is -1, "&H10000" is 65536, "&HFFFFFFFF" is -1).
// nullopt when the digits exceed 32 bits.
std::optional<double> RadixValue(std::string_view digits, int radix) {
    uint64_t v = 0;
    for (char c : digits) {
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(HexDigit(c));
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    if (v <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

// Length of the digits of the given radix at the start of s.
size_t RadixDigits(std::string_view s, int radix) {
    size_t i = 0;
    while (i < s.size()) {
        int d = HexDigit(s[i]);
        if (d < 0 || d >= radix) break;
        ++i;
    }
    return i;
}

// Length of the longest decimal number at the start of s: optional sign,
// digits with an optional "." part, optional exponent (E or D, optional sign,
// at least one digit; an "E" without digits is not part of the number).
// 0 when s does not begin with a number. 'dec' is the decimal separator.
size_t DecimalPrefix(std::string_view s, char dec) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    if (i < s.size() && s[i] == dec) {
        ++i;
        while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < s.size() && IsDigit(s[j])) { ++j; ++expDigits; }
        if (expDigits > 0) i = j;
    }
    return i;
}

// Converts a number text accepted by DecimalPrefix (whole) to a double,
// independent of the process locale. Overflow raises 6.
double ParseDecimal(std::string_view s, char dec) {
    std::string t;
    t.reserve(s.size());
    for (char c : s) {
        if (c == dec) t += '.';
        else if (c == 'D' || c == 'd') t += 'e';
        else if (c == '+') continue;  // from_chars takes no plus sign; dropping it keeps the meaning
        else t += c;
    }
    double v = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars reports both too large and too small; only too large is an overflow.
        size_t e = t.find_first_of("eE");
        bool negExp = e != std::string::npos && e + 1 < t.size() && t[e + 1] == '-';
        if (negExp) return 0.0;
        Raise(errOverflow);
    }
    if (!std::isfinite(v)) Raise(errOverflow);
    return v;
}

bool IsOuterBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The whole text as a number, blanks around allowed; nullopt when it is not one.
// Numbers too large for a double raise 6.
std::optional<double> WholeNumber(std::string_view text, char dec) {
    size_t b = 0, e = text.size();
    while (b < e && IsOuterBlank(text[b])) ++b;
    while (e > b && IsOuterBlank(text[e - 1])) --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty()) return std::nullopt;
    if (s.size() >= 2 && s[0] == '&') {
        int radix = (s[1] == 'H' || s[1] == 'h') ? 16 : (s[1] == 'O' || s[1] == 'o') ? 8 : 0;
        if (radix == 0) return std::nullopt;
        std::string_view digits = s.substr(2);
        if (digits.empty() || RadixDigits(digits, radix) != digits.size()) return std::nullopt;
        return RadixValue(digits, radix);
    }
    if (DecimalPrefix(s, dec) != s.size()) return std::nullopt;
    return ParseDecimal(s, dec);
}

}  // namespace

double Val(std::string_view text) {
    // Blanks, tabs and line feeds do not count wherever they stand ("1 500" is 1500).
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') s += c;

    if (s.size() >= 2 && s[0] == '&') {
        int radix = (s[1] == 'H' || s[1] == 'h') ? 16 : (s[1] == 'O' || s[1] == 'o') ? 8 : 0;
        if (radix == 0) return 0.0;
        std::string_view rest = std::string_view(s).substr(2);
        size_t n = RadixDigits(rest, radix);
        if (n == 0) return 0.0;
        std::optional<double> v = RadixValue(rest.substr(0, n), radix);
        if (!v) Raise(errOverflow);
        return *v;
    }
    size_t n = DecimalPrefix(s, '.');
    if (n == 0) return 0.0;
    return ParseDecimal(std::string_view(s).substr(0, n), '.');
}

bool IsNumeric(std::string_view text, char decimalSeparator) {
    try {
        return WholeNumber(text, decimalSeparator).has_value();
    } catch (const RtError&) {
        return false;  // too large for a double: no conversion succeeds, so not numeric
    }
}

double TextToDouble(std::string_view text, char decimalSeparator) {
    std::optional<double> v = WholeNumber(text, decimalSeparator);
    if (!v) Raise(errTypeMismatch);
    return *v;
}

double RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    double f = std::floor(v);
    double diff = v - f;
    if (diff < 0.5) return f;
    if (diff > 0.5) return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

int16_t CInt(double v) {
    double r = RoundHalfEven(v);
    if (!(r >= -32768.0 && r <= 32767.0)) Raise(errOverflow);
    return static_cast<int16_t>(r);
}

int32_t CLng(double v) {
    double r = RoundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(errOverflow);
    return static_cast<int32_t>(r);
}

float CSng(double v) {
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) Raise(errOverflow);
    return static_cast<float>(v);
}

int32_t LongResult(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) Raise(errOverflow);
    return static_cast<int32_t>(v);
}

int16_t CIntText(std::string_view text, char decimalSeparator) {
    return CInt(TextToDouble(text, decimalSeparator));
}

int32_t CLngText(std::string_view text, char decimalSeparator) {
    return CLng(TextToDouble(text, decimalSeparator));
}

}  // namespace plat
