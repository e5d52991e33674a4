// Names as the original's file system compared them: regardless of case
// (FoldCase, EqualsIgnoreCase, and the key a name is found under), and Dir's
// wildcards ("*", "?").
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace plat {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The key under which a name is found regardless of case: an ASCII name in
// lower case, any other name folded (FoldCase) and marked so that it never
// equals an ASCII key (no other letter folds to an ASCII one).
std::string FoldKey(std::string_view name) {
    if (IsAscii(name)) return LowerAscii(name);
    const std::u32string f = FoldCase(name);
    std::string key(1, '\xFF');
    key.append(reinterpret_cast<const char*>(f.data()), f.size() * sizeof(char32_t));
    return key;
}

// "*" takes any run of characters, "?" one character, anything else itself.
// Greedy, and on a mismatch the last "*" takes one character more: a later
// "*" can always stand in for what an earlier one would have taken, so going
// back to the last one suffices, and the work stays within name length times
// pattern length however many stars the pattern has.
bool MatchFolded(const std::u32string& n, const std::u32string& p) {
    constexpr size_t kNone = std::u32string::npos;
    size_t i = 0, j = 0;
    size_t star = kNone, resume = 0;
    while (i < n.size()) {
        if (j < p.size() && p[j] == U'*') {
            star = j++;
            resume = i;
        } else if (j < p.size() && (p[j] == U'?' || p[j] == n[i])) {
            ++i;
            ++j;
        } else if (star != kNone) {
            j = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == U'*') ++j;
    return j == p.size();
}

std::u32string FoldCase(std::string_view utf8) {
    // A malformed byte stays apart from every character, so that two
    // different names never fold alike.
    return FoldText(utf8, 0xDC00);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return FoldCase(a) == FoldCase(b);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    return MatchFolded(FoldCase(name), FoldCase(pattern));
}

}  // namespace plat
