// Small text helpers shared by every area: trimming, ASCII case changes and
// splitting at a separator.
//
// Trimming follows the original runtime's Trim/LTrim/RTrim, which remove blanks
// (U+0020) only; a caller that must also drop tabs or line ends names them.
// The helpers work on 8-bit (UTF-8) and 16-bit (records of the checker) text alike.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The default set of trimmed characters: the blank alone.
template <typename C>
constexpr C kBlank[] = {C(' '), C(0)};

// The text without leading and trailing characters of `blanks` (default: blank).
template <typename C>
std::basic_string_view<C> TrimView(std::basic_string_view<C> s, const C* blanks = kBlank<C>) {
    size_t a = s.find_first_not_of(blanks);
    if (a == std::basic_string_view<C>::npos) return {};
    size_t b = s.find_last_not_of(blanks);
    return s.substr(a, b - a + 1);
}
template <typename C>
std::basic_string_view<C> LTrimView(std::basic_string_view<C> s, const C* blanks = kBlank<C>) {
    size_t a = s.find_first_not_of(blanks);
    return a == std::basic_string_view<C>::npos ? std::basic_string_view<C>() : s.substr(a);
}
template <typename C>
std::basic_string_view<C> RTrimView(std::basic_string_view<C> s, const C* blanks = kBlank<C>) {
    size_t b = s.find_last_not_of(blanks);
    return b == std::basic_string_view<C>::npos ? std::basic_string_view<C>() : s.substr(0, b + 1);
}

inline std::string Trim(std::string_view s, const char* blanks = " ") { return std::string(TrimView(s, blanks)); }
inline std::string LTrim(std::string_view s, const char* blanks = " ") { return std::string(LTrimView(s, blanks)); }
inline std::string RTrim(std::string_view s, const char* blanks = " ") { return std::string(RTrimView(s, blanks)); }
inline std::u16string Trim(std::u16string_view s) { return std::u16string(TrimView(s)); }
inline std::u16string LTrim(std::u16string_view s) { return std::u16string(LTrimView(s)); }
inline std::u16string RTrim(std::u16string_view s) { return std::u16string(RTrimView(s)); }

// ASCII letters only; every other byte (UTF-8 sequences included) is kept.
constexpr char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline std::string UpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = UpperAscii(c);
    return r;
}
inline std::string LowerAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LowerAscii(c);
    return r;
}
inline bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// The pieces between the separators, empty ones included: n separators give
// n + 1 pieces, an empty text one empty piece. Views into `text`.
inline std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (size_t at = 0;;) {
        const size_t end = text.find(separator, at);
        pieces.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return pieces;
        at = end + 1;
    }
}

}  // namespace plat
