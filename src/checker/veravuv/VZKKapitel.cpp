#include "checker/veravuv/VZKKapitel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "checker/basis/mpXML_Suche.h"
#include "platform/codepage.h"
#include "platform/unicode.h"
#include "platform/vbnum.h"

namespace orvalis {
namespace {

// Lists of the tree count with 16-bit integers.
constexpr int32_t kMaxElemente = 32767;

bool ImBereich(double v, int64_t minimum, int64_t maximum, int64_t& zahl) {
    if (!std::isfinite(v)) return false;
    const double r = plat::RoundHalfEven(v);
    if (r < static_cast<double>(minimum) || r > static_cast<double>(maximum)) return false;
    zahl = static_cast<int64_t>(r);
    return true;
}

using Suche = mpXMLSuche<char>;
using Sicht = Suche::Sicht;

// Reads the attributes of one element; false on the first that breaks its rule.
class Attribute {
public:
    explicit Attribute(Sicht element) : element_(element) {}
    Sicht Roh(const char* name) const { return Suche::getAttribut(name, element_); }
    std::u16string Text(const char* name) const { return plat::Cp1252ToUtf16(Roh(name)); }
    template <class T>
    bool Streng(const char* name, T& ziel) const { return Lies(name, ziel, LeseStreng); }
    template <class T>
    bool Nachsichtig(const char* name, T& ziel) const { return Lies(name, ziel, LeseNachsichtig); }

private:
    template <class T, class F>
    bool Lies(const char* name, T& ziel, F lese) const {
        int64_t zahl = 0;
        if (!lese(Roh(name), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), zahl)) return false;
        ziel = static_cast<T>(zahl);
        return true;
    }
    Sicht element_;
};

// The direct children of the element that bear the name; false when the scan
// went deeper than it may or the list would be longer than 32767 elements (the
// search stops there rather than collect them all).
bool Kinder(Suche& xml, const char* name, Sicht element, std::vector<Sicht>& kinder) {
    xml.SucheElemente(name, element, kinder, kMaxElemente);
    return !xml.ZuTief() && !xml.ZuViele();
}

bool LeseKapitelbaum(Sicht dokument, VeravuvKopf& kopf, std::vector<VeravuvHauptposition>& baum) {
    Suche xml;
    if (Suche::getName(dokument) != "Kapitel") return false;
    const Attribute wurzel(dokument);
    if (!wurzel.Streng("N", kopf.N) || !wurzel.Streng("S", kopf.S) || !wurzel.Streng("V", kopf.V) ||
        !wurzel.Streng("A", kopf.A))
        return false;
    kopf.T = wurzel.Text("T");
    kopf.Z = wurzel.Text("Z");

    std::vector<Sicht> hs;
    if (!Kinder(xml, "H", dokument, hs)) return false;
    baum.clear();  // a chapter without main positions loads with an empty tree
    if (hs.empty()) return true;
    baum.assign(hs.size(), VeravuvHauptposition());
    std::vector<Sicht> us, vs;
    for (size_t i = 0; i < hs.size(); ++i) {
        VeravuvHauptposition& h = baum[i];
        const Attribute ha(hs[i]);
        if (!ha.Nachsichtig("N", h.N) || !ha.Nachsichtig("X", h.X)) return false;
        if (!Kinder(xml, "U", hs[i], us)) return false;
        h.Unterpositionen.resize(us.size());
        for (size_t j = 0; j < us.size(); ++j) {
            VeravuvUnterposition& u = h.Unterpositionen[j];
            const Attribute ua(us[j]);
            if (!ua.Nachsichtig("N", u.N) || !ua.Nachsichtig("W", u.W) || !ua.Nachsichtig("X", u.X) ||
                !ua.Nachsichtig("Y", u.Y))
                return false;
            if (!Kinder(xml, "V", us[j], vs)) return false;
            u.Variablen.resize(vs.size());
            for (size_t k = 0; k < vs.size(); ++k) {
                VeravuvVariable& v = u.Variablen[k];
                const Attribute va(vs[k]);
                if (!va.Nachsichtig("N", v.N)) return false;
                v.A = va.Text("A");
                if (!va.Nachsichtig("E", v.E)) return false;
            }
        }
        h.Aufsteigend = std::adjacent_find(h.Unterpositionen.begin(), h.Unterpositionen.end(),
                                           [](const VeravuvUnterposition& a, const VeravuvUnterposition& b) {
                                               return !(a.N < b.N);
                                           }) == h.Unterpositionen.end();
    }
    return true;
}

// A value of up to nine digits and nothing else, the usual case, read at
// once: the general readings give the same number for it. True when the value
// is one; ok then tells whether it lies in the range (and zahl is set).
bool NurZiffern(Sicht wert, int64_t minimum, int64_t maximum, int64_t& zahl, bool& ok) {
    if (wert.empty() || wert.size() > 9) return false;
    int64_t n = 0;
    for (char c : wert) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    ok = n >= minimum && n <= maximum;
    if (ok) zahl = n;
    return true;
}

// The value as the number readings take it: its characters in UTF-8. A
// value of ASCII characters is that already.
std::string AlsUtf8(Sicht wert) {
    for (char c : wert)
        if (static_cast<unsigned char>(c) >= 0x80) return plat::Utf16ToUtf8(plat::Cp1252ToUtf16(wert));
    return std::string(wert);
}

}  // namespace

bool LeseStreng(std::string_view wert, int64_t minimum, int64_t maximum, int64_t& zahl) {
    bool ok = false;
    if (NurZiffern(wert, minimum, maximum, zahl, ok)) return ok;
    const std::string text = AlsUtf8(wert);
    if (!plat::IsNumeric(text)) return false;
    return ImBereich(plat::TextToDouble(text), minimum, maximum, zahl);
}

bool LeseNachsichtig(std::string_view wert, int64_t minimum, int64_t maximum, int64_t& zahl) {
    bool ok = false;
    if (NurZiffern(wert, minimum, maximum, zahl, ok)) return ok;
    return ImBereich(plat::Val(AlsUtf8(wert)), minimum, maximum, zahl);
}

bool LeseKapitelXml(std::string_view text, VeravuvKopf& kopf, std::vector<VeravuvHauptposition>& baum) {
    try {
        return LeseKapitelbaum(Suche::DocumentElement(text), kopf, baum);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return false;
    }
}

}  // namespace orvalis
