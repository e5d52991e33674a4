/*
 * Parses a catalogue chapter given as XML text into a header and a three-level tree of H, U and V
 * elements. LeseKapitelXml hands the text to mpXML, and LeseKapitelbaum walks down from the
 * document element, reading each attribute through Attribute. Root numbers must pass the strict
 * reader, position numbers the lenient one. Each is rounded and must fit its target's type. The
 * first attribute that fails, or any exception, makes the whole load false.
 */
#include "checker/VZKKapitel.h"

#include <cmath>
#include <limits>

#include "checker/mpXML.h"
#include "platform/codepage.h"
#include "platform/vbnum.h"

namespace orvalis {
namespace {

// Lists of the tree count with 16-bit integers.
constexpr int32_t kMaxElemente = 32767;

// Rounds half to even before the range test, so 2.5 gives 2 and 3.5 gives 4; NaN and infinities
// fail, and zahl is left untouched on any failure.
bool ImBereich(double v, int64_t minimum, int64_t maximum, int64_t& zahl) {
    if (!std::isfinite(v)) return false;
    const double r = plat::RoundHalfEven(v);
    if (r < static_cast<double>(minimum) || r > static_cast<double>(maximum)) return false;
    zahl = static_cast<int64_t>(r);
    return true;
}

// Reads the attributes of one element; false on the first that breaks its rule.
class Attribute {
public:
    Attribute(const mpXML& xml, const std::u16string& element) : xml_(xml), element_(element) {}
    std::u16string Text(const char16_t* name) const { return xml_.getAttribut(name, element_); }
    template <class T>
    bool Streng(const char16_t* name, T& ziel) const { return Lies(name, ziel, LeseStreng); }
    template <class T>
    bool Nachsichtig(const char16_t* name, T& ziel) const { return Lies(name, ziel, LeseNachsichtig); }

private:
    template <class T, class F>
    bool Lies(const char16_t* name, T& ziel, F lese) const {
        int64_t zahl = 0;
        // The bounds are the target type's own limits, so for a 16-bit field a text of 40000 fails
        // instead of wrapping.
        if (!lese(Text(name), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), zahl)) return false;
        ziel = static_cast<T>(zahl);
        return true;
    }
    const mpXML& xml_;
    const std::u16string& element_;
};

// The direct children of the element that bear the name; false when the scan
// went deeper than it may or the list would be longer than 32767 elements (the
// search stops there rather than collect them all).
bool Kinder(mpXML& xml, const char16_t* name, const std::u16string& element, std::vector<std::u16string>& kinder) {
    kinder = xml.SucheElemente(name, element, kMaxElemente);
    return !xml.ZuTief() && !xml.ZuViele();
}

bool LeseKapitelbaum(mpXML& xml, VeravuvKopf& kopf, std::vector<VeravuvHauptposition>& baum) {
    const std::u16string dokument = xml.DocumentElement();
    // Any other root element means the text is not a chapter.
    if (xml.getName(dokument) != u"Kapitel") return false;
    const Attribute wurzel(xml, dokument);
    if (!wurzel.Streng(u"N", kopf.N) || !wurzel.Streng(u"S", kopf.S) || !wurzel.Streng(u"V", kopf.V) ||
        !wurzel.Streng(u"A", kopf.A))
        return false;
    kopf.T = wurzel.Text(u"T");
    kopf.Z = wurzel.Text(u"Z");

    std::vector<std::u16string> hs;
    if (!Kinder(xml, u"H", dokument, hs)) return false;
    baum.clear();  // a chapter without main positions loads with an empty tree
    if (hs.empty()) return true;
    // baum is sized before it is filled, so a false return can leave it partly read; only a true
    // return means a complete tree.
    baum.assign(hs.size(), VeravuvHauptposition());
    // Reused for every position; each Kinder call overwrites them.
    std::vector<std::u16string> us, vs;
    for (size_t i = 0; i < hs.size(); ++i) {
        VeravuvHauptposition& h = baum[i];
        const Attribute ha(xml, hs[i]);
        if (!ha.Nachsichtig(u"N", h.N) || !ha.Nachsichtig(u"X", h.X)) return false;
        if (!Kinder(xml, u"U", hs[i], us)) return false;
        h.Unterpositionen.resize(us.size());
        for (size_t j = 0; j < us.size(); ++j) {
            VeravuvUnterposition& u = h.Unterpositionen[j];
            const Attribute ua(xml, us[j]);
            if (!ua.Nachsichtig(u"N", u.N) || !ua.Nachsichtig(u"W", u.W) || !ua.Nachsichtig(u"X", u.X) ||
                !ua.Nachsichtig(u"Y", u.Y))
                return false;
            if (!Kinder(xml, u"V", us[j], vs)) return false;
            u.Variablen.resize(vs.size());
            for (size_t k = 0; k < vs.size(); ++k) {
                VeravuvVariable& v = u.Variablen[k];
                const Attribute va(xml, vs[k]);
                if (!va.Nachsichtig(u"N", v.N)) return false;
                v.A = va.Text(u"A");
                if (!va.Nachsichtig(u"E", v.E)) return false;
            }
        }
    }
    return true;
}

}  // namespace

bool LeseStreng(const std::u16string& wert, int64_t minimum, int64_t maximum, int64_t& zahl) {
    const std::string text = plat::Utf16ToUtf8(wert);
    // Text that plat::IsNumeric refuses fails before any conversion.
    if (!plat::IsNumeric(text)) return false;
    return ImBereich(plat::TextToDouble(text), minimum, maximum, zahl);
}

bool LeseNachsichtig(const std::u16string& wert, int64_t minimum, int64_t maximum, int64_t& zahl) {
    // The text itself is not checked; only the number plat::Val returns is rounded and
    // range-checked.
    return ImBereich(plat::Val(plat::Utf16ToUtf8(wert)), minimum, maximum, zahl);
}

bool LeseKapitelXml(std::u16string text, VeravuvKopf& kopf, std::vector<VeravuvHauptposition>& baum) {
    // Any exception from parsing or walking turns into false, like a broken rule.
    try {
        mpXML xml;
        xml.DocumentElement(text);
        text = std::u16string();  // the document holds it now
        return LeseKapitelbaum(xml, kopf, baum);
    } catch (...) {
        return false;
    }
}

}  // namespace orvalis
