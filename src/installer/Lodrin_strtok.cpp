// The tokeniser of the command line and GetPath. Both count characters, not
// bytes, in 16-bit positions: a position beyond 32,767 is an overflow.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/Lodrin.h"
#include "installer/Lodrin_intern.h"
#include "platform/rterror.h"
#include "platform/unicode.h"
#include "trace/trace.h"

namespace lodrin4 {

namespace {

constexpr int32_t kGroesstePosition = 32767;

// A 16-bit position: larger values overflow, as they did in the original.
int32_t Position(int64_t p) {
    if (p > kGroesstePosition) plat::Raise(plat::errOverflow);
    return static_cast<int32_t>(p);
}

// A text as its characters, each kept as its own bytes (each byte of a
// malformed unit is one character of its own), so that a token gives back
// exactly what it was.
using Zeichenfolge = std::vector<std::string>;

Zeichenfolge Zeichen(const std::string& s) {
    Zeichenfolge out;
    for (size_t i = 0; i < s.size();) {
        const plat::Utf8Unit u = plat::DecodeUtf8(s, i);
        const size_t n = u.wellFormed ? u.size : 1;   // the bytes after it are malformed units of their own
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string Teil(const Zeichenfolge& z, int32_t von, int32_t bisAusschliesslich) {
    std::string out;
    for (int32_t k = von; k < bisAusschliesslich; ++k) out += z[static_cast<size_t>(k - 1)];
    return out;
}

// The scan that strtok continues: one per process, shared by all callers.
struct Scan {
    std::optional<int32_t> position;  // 1-based; no value before the first scan
    Zeichenfolge text;
};

Scan& Laufend() {
    static Scan s;
    return s;
}

bool IstTrenner(const std::string& c, const Zeichenfolge& trenner) {
    for (const auto& t : trenner)
        if (t == c) return true;
    return false;
}

bool IstPfadTrenner(const std::string& c) { return c == "\\" || c == "/"; }

}  // namespace

void ResetStrtok() { Laufend() = Scan{}; }

std::string strtok(const std::string& text, const std::string& trenner) {
    std::string result;
    trace::Proc fs(kModul, "Function strtok");
    try {
        Scan& s = Laufend();
        const Zeichenfolge t = Zeichen(trenner);
        fs.at(10);
        if (!text.empty()) {
            s.position = 1;
            s.text = Zeichen(text);
        }
        fs.at(20);
        // Continuing before any scan has started reads at position 0, which
        // the original refused as an invalid procedure call.
        if (!s.position) plat::Raise(plat::errInvalidCall);
        int32_t i = *s.position;
        fs.at(30);
        const int32_t limit = Position(static_cast<int64_t>(s.text.size()));
        fs.at(40);
        while (i <= limit && IstTrenner(s.text[static_cast<size_t>(i - 1)], t)) i = Position(int64_t(i) + 1);
        fs.at(50);
        if (i > limit) return result;
        fs.at(60);
        int32_t j = i;
        while (j <= limit && !IstTrenner(s.text[static_cast<size_t>(j - 1)], t)) j = Position(int64_t(j) + 1);
        fs.at(70);
        result = Teil(s.text, i, j);
        s.position = j;
    } catch (...) {
        fs.fail();
        result.clear();
    }
    return result;
}

std::string GetPath(const std::string& pfad) {
    std::string result;
    trace::Proc fs(kModul, "Function GetPath");
    try {
        const Zeichenfolge p = Zeichen(pfad);
        fs.at(10);
        int32_t letzter = 0;
        int32_t ab = 1;
        for (;;) {
            fs.at(20);
            int32_t treffer = 0;
            for (size_t k = static_cast<size_t>(ab - 1); k < p.size(); ++k) {
                if (IstPfadTrenner(p[k])) {
                    treffer = Position(static_cast<int64_t>(k) + 1);
                    break;
                }
            }
            if (treffer == 0) break;
            letzter = treffer;
            fs.at(30);
            ab = Position(int64_t(treffer) + 1);
        }
        fs.at(40);
        if (letzter > 0) result = Teil(p, 1, letzter + 1);
    } catch (...) {
        fs.fail();
        result.clear();
    }
    return result;
}

}  // namespace lodrin4
