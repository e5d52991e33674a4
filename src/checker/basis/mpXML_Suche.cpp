#include "checker/basis/mpXML_Suche.h"

#include <algorithm>
#include <new>

namespace orvalis {
namespace {

// Position (from 1) of the character c in s at or after start (from 1), 0
// when absent.
template <class Ch>
int32_t InStr(int32_t start, std::basic_string_view<Ch> s, Ch c) {
    if (start < 1) start = 1;
    if (static_cast<size_t>(start) > s.size() + 1) return 0;
    // In a chapter the next "<" mostly stands right there.
    if (static_cast<size_t>(start) <= s.size() && s[static_cast<size_t>(start) - 1] == c) return start;
    const size_t p = s.find(c, static_cast<size_t>(start) - 1);
    return p == std::basic_string_view<Ch>::npos ? 0 : static_cast<int32_t>(p) + 1;
}

// Position (from 1) of the character c in s after position after and before
// position before, 0 when absent. Looking only between the two keeps a scan
// of a text without that character from reading to its end at every element.
template <class Ch>
int32_t InStrZwischen(int32_t after, int32_t before, std::basic_string_view<Ch> s, Ch c) {
    for (int32_t i = after + 1; i < before && static_cast<size_t>(i) <= s.size(); ++i)
        if (s[static_cast<size_t>(i) - 1] == c) return i;
    return 0;
}

// Up to len characters of s from position start (from 1); empty beyond the end.
template <class Ch>
std::basic_string_view<Ch> Mid(std::basic_string_view<Ch> s, int32_t start, int32_t len) {
    if (start < 1 || len <= 0 || static_cast<size_t>(start) > s.size()) return {};
    return s.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(len));
}

}  // namespace

template <class Ch>
typename mpXMLSuche<Ch>::Sicht mpXMLSuche<Ch>::DocumentElement(Sicht text) {
    const Ch ende[] = {Ch('?'), Ch('>')};
    const size_t decl = text.find(Sicht(ende, 2));
    if (decl == Sicht::npos) return text;
    const size_t lt = text.find(Ch('<'), decl + 2);
    return lt == Sicht::npos ? Sicht() : text.substr(lt);
}

template <class Ch>
typename mpXMLSuche<Ch>::Sicht mpXMLSuche<Ch>::getName(Sicht x) {
    const int32_t a = InStr(1, x, Ch('<'));
    int32_t b = InStr(a + 1, x, Ch('>'));
    if (b == 0) return {};
    const int32_t blank = InStrZwischen(a, b, x, Ch(' '));
    if (blank > 0) b = blank;
    // An empty element without attributes, "<H/>": the name ends before its
    // "/", so that a search finds it by its name.
    else if (b - 1 > a && x[static_cast<size_t>(b) - 2] == Ch('/')) --b;
    return Mid(x, a + 1, b - a - 1);
}

template <class Ch>
typename mpXMLSuche<Ch>::Sicht mpXMLSuche<Ch>::getAttribut(Sicht Name, Sicht x) {
    const size_t g = x.find(Ch('>'));
    if (g == Sicht::npos) return {};
    // The first Name + "=" of the text counts only when it begins at or before
    // the first ">": the search need not look beyond, which keeps an absent
    // attribute from reading on through every child of the element.
    const Sicht bereich = x.substr(0, std::min(x.size(), g + Name.size() + 1));
    size_t p = 0;
    for (;; ++p) {
        p = bereich.find(Name, p);
        if (p == Sicht::npos) return {};
        if (p + Name.size() < bereich.size() && bereich[p + Name.size()] == Ch('=')) break;
    }
    // The opening quote mostly follows the "=" at once.
    const size_t nachGleich = p + Name.size() + 1;
    const size_t q1 = nachGleich < x.size() && x[nachGleich] == Ch('"') ? nachGleich : x.find(Ch('"'), nachGleich);
    if (q1 == Sicht::npos) return {};
    const size_t q2 = x.find(Ch('"'), q1 + 1);
    if (q2 == Sicht::npos) return {};
    return x.substr(q1 + 1, q2 - q1 - 1);
}

template <class Ch>
void mpXMLSuche<Ch>::SucheElemente(Sicht Elementname, Sicht XMLString, std::vector<Sicht>& gefunden,
                                   int32_t hoechstens) {
    scan_ = XMLString;
    gefunden.clear();
    gefunden_ = &gefunden;
    anzahl_ = 0;
    gesucht_ = Elementname;
    tiefe_ = 0;
    zuTief_ = false;
    hoechstens_ = hoechstens;
    zuViele_ = false;
    int32_t p = 1;
    for (;;) {
        const int32_t e = SucheElementAb(p);
        if (e == 0) break;
        p = e + 1;
    }
    gefunden_ = nullptr;
}

template <class Ch>
int32_t mpXMLSuche<Ch>::SucheElementAb(int32_t start) {
    try {
        if (tiefe_ > kMaxTiefe) {
            zuTief_ = true;  // instead of exhausting the stack
            return 0;
        }
        if (zuViele_) return 0;
        const int32_t a = InStr(start, scan_, Ch('<'));
        if (a == 0) return 0;
        int32_t b = InStr(a + 1, scan_, Ch('>'));
        if (b == 0) return 0;
        if (b >= 2 && scan_[static_cast<size_t>(b) - 2] == Ch('/')) {  // an empty element, "/>"
            NimmElement(a, b);
            return b;
        }
        // An end tag where a start tag belongs.
        if (tiefe_ >= 1 && static_cast<size_t>(a) < scan_.size() && scan_[static_cast<size_t>(a)] == Ch('/'))
            return 0;
        const int32_t blank = InStrZwischen(a, b, scan_, Ch(' '));
        if (blank > 0) b = blank;
        const Sicht name = Mid(scan_, a + 1, b - a - 1);
        for (;;) {
            // "</" right after b.
            if (static_cast<size_t>(b) + 1 < scan_.size() && scan_[static_cast<size_t>(b)] == Ch('<') &&
                scan_[static_cast<size_t>(b) + 1] == Ch('/')) {
                const int32_t f = InStr(b + 1, scan_, Ch('<'));
                b = InStr(f + 1, scan_, Ch('>'));
                if (f == 0 || b == 0) return 0;
                // The end tag must be "/" + name.
                const Sicht ende = Mid(scan_, f + 1, b - f - 1);
                if (ende.size() == name.size() + 1 && ende[0] == Ch('/') && ende.substr(1) == name) {
                    NimmElement(a, b);
                    return b;
                }
                return 0;
            }
            ++tiefe_;
            const int32_t r = SucheElementAb(b + 1);
            --tiefe_;
            if (r == 0) return 0;
            b = r;
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return 0;
    }
}

template <class Ch>
void mpXMLSuche<Ch>::NimmElement(int32_t a, int32_t b) {
    if (tiefe_ != 1) return;
    const Sicht element = Mid(scan_, a, b - a + 1);
    if (gesucht_.empty() || getName(element) == gesucht_) {
        if (anzahl_ >= hoechstens_) {
            zuViele_ = true;  // the scan stops at its next step
            return;
        }
        gefunden_->push_back(element);
        ++anzahl_;
    }
}

template class mpXMLSuche<char>;
template class mpXMLSuche<char16_t>;

}  // namespace orvalis
