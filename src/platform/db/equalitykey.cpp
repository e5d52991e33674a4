#include "platform/db/equalitykey.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/db/jetsql.h"

namespace db {

namespace {

bool IsTextColumn(int type) { return type == dbText || type == dbMemo || type == dbDate; }

// A number as the engine writes it into a text: whole numbers in digits, others
// with 15 significant digits and at least one decimal place.
std::string NumberText(const Variant& v) {
    if (auto b = v.get_if<bool>()) return *b ? "-1" : "0";
    if (auto i = v.get_if<int16_t>()) return std::to_string(*i);
    if (auto i = v.get_if<int32_t>()) return std::to_string(*i);
    double d = 0;
    if (auto f = v.get_if<float>()) d = *f;
    else if (auto g = v.get_if<double>()) d = *g;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s = buf;
    if (std::isfinite(d) && s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// The number a text spells as the engine reads one for a number column: a
// decimal number with optional sign, fraction and exponent, blanks around it
// allowed; nothing for any other text.
std::optional<double> SpelledNumber(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    size_t i = a;
    if (i < b && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < b && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < b && s[i] == '.') {
        ++i;
        while (i < b && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < b && (s[i] == 'e' || s[i] == 'E')) {
        size_t e = i + 1;
        if (e < b && (s[e] == '+' || s[e] == '-')) ++e;
        size_t expDigits = 0;
        while (e < b && std::isdigit(static_cast<unsigned char>(s[e]))) ++e, ++expDigits;
        if (expDigits == 0) return std::nullopt;
        i = e;
    }
    if (i != b) return std::nullopt;
    return std::strtod(s.substr(a, b - a).c_str(), nullptr);
}

std::string NumberKey(double d) {
    if (d == 0) d = 0;   // -0 is 0
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) {
        return "I" + std::to_string(static_cast<int64_t>(d));
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return "R" + std::to_string(bits);
}

std::string TextKey(const std::string& s) {
    const std::u32string f = FoldText(s);
    std::string k = "T";
    k.reserve(1 + f.size() * 4);
    for (char32_t c : f) {
        for (int shift = 24; shift >= 0; shift -= 8) k.push_back(static_cast<char>((c >> shift) & 0xFF));
    }
    return k;
}

}  // namespace

std::string EqualityKey(const Variant& value, int columnType) {
    if (value.IsNull() || value.IsEmpty()) return "N";
    const std::string* text = value.get_if<std::string>();
    if (IsTextColumn(columnType)) return TextKey(text ? *text : NumberText(value));
    if (text) {
        if (auto d = SpelledNumber(*text)) return NumberKey(*d);
        return "B" + *text;   // compared byte for byte, and with no number
    }
    if (auto b = value.get_if<bool>()) return NumberKey(*b ? -1 : 0);
    if (auto i = value.get_if<int16_t>()) return NumberKey(*i);
    if (auto i = value.get_if<int32_t>()) return NumberKey(*i);
    if (auto f = value.get_if<float>()) return NumberKey(*f);
    if (auto d = value.get_if<double>()) return NumberKey(*d);
    return "B" + value.AsString();
}

}  // namespace db
