#include "checker/veravuv/VZKEntpackung.h"

#include <new>

#include "checker/basis/StringBuilder.h"

namespace orvalis {
namespace {

// The next count characters from the read position, fewer (or none) at the
// end of the text; the position moves on by count (NaechsteZeichen).
std::string_view NaechsteZeichen(std::string_view roh, size_t& lesezeiger, size_t count) {
    const size_t start = lesezeiger < roh.size() ? lesezeiger : roh.size();
    lesezeiger += count;
    return roh.substr(start, count);
}

bool IstPhrasencode(unsigned char c) { return c < 32; }

}  // namespace

bool LeseKopfzahl(std::string_view feld, int64_t& wert) {
    size_t a = 0, e = feld.size();
    while (a < e && feld[a] == ' ') ++a;
    while (e > a && feld[e - 1] == ' ') --e;
    const bool negativ = a < e && feld[a] == '-';
    if (a < e && (feld[a] == '-' || feld[a] == '+')) ++a;
    if (a == e) return false;
    int64_t n = 0;
    for (size_t i = a; i < e; ++i) {
        if (feld[i] < '0' || feld[i] > '9') return false;
        n = n * 10 + (feld[i] - '0');  // at most nine digits in a header field
        if (n > (int64_t(1) << 40)) return false;
    }
    wert = negativ ? -n : n;
    return true;
}

bool LesePhrasen(std::string_view roh, size_t& pos, Phrasen& phrasen) {
    for (auto& p : phrasen) p.clear();
    for (;;) {
        if (pos >= roh.size()) return false;  // the text ends before the blank
        const unsigned char code = static_cast<unsigned char>(roh[pos++]);
        if (code == ' ') return true;
        const size_t lf = roh.find('\n', pos);
        if (lf == std::string_view::npos) return false;  // cut inside a phrase
        if (code < 1 || code > 31) return false;
        phrasen[code].assign(roh.substr(pos, lf - pos));
        pos = lf + 1;
    }
}

Ausdehnung BerechneAusdehnung(std::string_view text, const Phrasen& phrasen) {
    // Each phrase once: its length, the elements that begin and end inside
    // it, its first character and whether it ends with "<".
    struct Stueck {
        int64_t laenge = 0;
        int64_t elemente = 0;
        char erstes = 0;
        bool endetOffen = false;
    };
    std::array<Stueck, 32> stuecke{};
    for (size_t code = 1; code < phrasen.size(); ++code) {
        const std::string& p = phrasen[code];
        Stueck& s = stuecke[code];
        s.laenge = static_cast<int64_t>(p.size());
        if (p.empty()) continue;
        for (size_t i = 0; i + 1 < p.size(); ++i)
            if (p[i] == '<' && p[i + 1] != '/') ++s.elemente;
        s.erstes = p.front();
        s.endetOffen = p.back() == '<';
    }
    Ausdehnung a;
    bool offen = false;  // the last character so far is a "<"
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (!IstPhrasencode(b)) {
            ++a.laenge;
            if (offen && c != '/') ++a.elemente;
            offen = c == '<';
            continue;
        }
        const Stueck& s = stuecke[b];
        if (s.laenge == 0) continue;  // stands for nothing: what came before stays last
        a.laenge += s.laenge;
        if (offen && s.erstes != '/') ++a.elemente;
        a.elemente += s.elemente;
        offen = s.endetOffen;
    }
    return a;
}

int64_t ErweiterteLaenge(std::string_view text, const Phrasen& phrasen) {
    return BerechneAusdehnung(text, phrasen).laenge;
}

void Erweitere(std::string_view text, const Phrasen& phrasen, std::string& ziel) {
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (IstPhrasencode(b))
            ziel += phrasen[b];
        else
            ziel += c;
    }
}

std::string EntpackeKapitel(std::string_view roh, int64_t grenze) {
    try {
        size_t lesezeiger = 0;
        if (NaechsteZeichen(roh, lesezeiger, 4) != "CF11") return {};
        // Year, language, chapter, entry length and expanded length: each must
        // be a number; none of them is used here.
        for (size_t breite : {4, 1, 3, 9, 9}) {
            int64_t wert = 0;
            if (!LeseKopfzahl(NaechsteZeichen(roh, lesezeiger, breite), wert)) return {};
        }
        if (lesezeiger > roh.size()) return {};
        Phrasen phrasen;
        if (!LesePhrasen(roh, lesezeiger, phrasen)) return {};

        const std::string_view rumpf = roh.substr(lesezeiger);
        const Ausdehnung ausdehnung = BerechneAusdehnung(rumpf, phrasen);
        const int64_t laenge = static_cast<int64_t>(kKapitelDeklaration.size()) + ausdehnung.laenge;
        if (laenge > grenze || laenge > INT32_MAX || ausdehnung.elemente > kMaxKapitelelemente) return {};

        // The body goes into the buffer in runs: the characters that stand for
        // themselves together, each phrase on its own.
        StringBuilder8 puffer;
        puffer.Capacity(static_cast<int32_t>(laenge));
        puffer.Append(kKapitelDeklaration);
        size_t lauf = 0;
        for (size_t i = 0; i <= rumpf.size(); ++i) {
            if (i < rumpf.size() && !IstPhrasencode(static_cast<unsigned char>(rumpf[i]))) continue;
            if (i > lauf) puffer.Append(rumpf.substr(lauf, i - lauf));
            if (i < rumpf.size()) puffer.Append(phrasen[static_cast<unsigned char>(rumpf[i])]);
            lauf = i + 1;
        }
        return puffer.NimmString();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return {};
    }
}

}  // namespace orvalis
