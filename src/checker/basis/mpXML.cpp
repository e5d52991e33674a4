/*
 * Implements mpXML's text-level helpers: building an empty element and adding escaped attributes
 * to it, and escaping text while dropping control and selected ANSI-range characters. Names,
 * attributes and child elements are read through mpXMLSuche<char16_t>, and its views are copied
 * into owned strings. Every catch passes std::bad_alloc on and turns any other exception into an
 * empty result.
 */
#include "checker/basis/mpXML.h"

#include <new>

namespace orvalis {
namespace {

bool Entfernt(char16_t c) {
    // Every code below 32 is dropped, tab and line breaks included: "a\tb" comes out as "ab".
    if (c < 32) return true;
    switch (c) {
        // The ANSI characters 128 to 144 ...
        case 0x20AC: case 0x0081: case 0x201A: case 0x0192: case 0x201E: case 0x2026:
        case 0x2020: case 0x2021: case 0x02C6: case 0x2030: case 0x0160: case 0x2039:
        case 0x0152: case 0x008D: case 0x017D: case 0x008F: case 0x0090:
        // ... and 147 to 159; 145 and 146 (the single quotes) stay.
        case 0x201C: case 0x201D: case 0x2022: case 0x2013: case 0x2014: case 0x02DC:
        case 0x2122: case 0x0161: case 0x203A: case 0x0153: case 0x009D: case 0x017E:
        case 0x0178:
            return true;
        default:
            return false;
    }
}

}  // namespace

void mpXML::DocumentElement(const std::u16string& text) {
    try {
        const size_t decl = text.find(u"?>");
        if (decl == std::u16string::npos) {
            document_ = text;
            return;
        }
        // Searching from decl + 2 skips the "?>" itself; anything before the declaration is
        // dropped along with it.
        const size_t lt = text.find(u'<', decl + 2);
        document_ = lt == std::u16string::npos ? std::u16string() : text.substr(lt);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        document_.clear();
    }
}

std::u16string mpXML::createElement(const std::u16string& Name) const {
    return u"<" + Name + u"/>";
}

void mpXML::setAttribute(const std::u16string& Name, const std::u16string& Value,
                         std::u16string& xml) const {
    std::u16string head, tail;
    // The last two characters are taken as the closing "/>" without being checked: "<A/>" splits
    // into "<A" and "/>", giving <A Name="v"/>. A text shorter than two characters becomes the
    // tail, with an empty head.
    if (xml.size() >= 2) {
        head = xml.substr(0, xml.size() - 2);
        tail = xml.substr(xml.size() - 2);
    } else {
        tail = xml;
    }
    // A trailing blank that is already there, as in "<A />", is reused, so only one blank stands
    // before the name.
    if (head.empty() || head.back() != u' ') head += u' ';
    std::u16string wert = Value;
    for (char16_t& c : wert)
        if (c == 0x2018 || c == 0x2019) c = u'\'';
    xml = head + Name + u"=\"" + ConvertStringToXMLString(wert) + u"\"" + tail;
}

std::u16string mpXML::ConvertStringToXMLString(const std::u16string& Str) {
    std::u16string r;
    // Reserving the input's length covers text without entity references; longer output simply
    // grows.
    r.reserve(Str.size());
    HaengeXMLStringAn(Str, r);
    return r;
}

void mpXML::HaengeXMLStringAn(std::u16string_view Str, std::u16string& r, bool apostroph) {
    for (char16_t c : Str) {
        // Both curly quotes then fall to the apostrophe case below and become "&apos;".
        if (apostroph && (c == 0x2018 || c == 0x2019)) c = u'\'';
        if (Entfernt(c)) continue;
        switch (c) {
            case u'&': r += u"&amp;"; break;
            case u'<': r += u"&lt;"; break;
            case u'>': r += u"&gt;"; break;
            case u'\'': r += u"&apos;"; break;
            case u'"': r += u"&quot;"; break;
            default: r += c; break;
        }
    }
}

std::u16string mpXML::getName(const std::u16string& x) const {
    return std::u16string(mpXMLSuche<char16_t>::getName(x));
}

std::u16string mpXML::getAttribut(const std::u16string& Name, const std::u16string& x) const {
    try {
        return std::u16string(mpXMLSuche<char16_t>::getAttribut(Name, x));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return {};
    }
}

// Not const, because suche_ keeps the last search's ZuTief and ZuViele flags. The found views are
// copied, so the results do not depend on XMLString's lifetime.
std::vector<std::u16string> mpXML::SucheElemente(const std::u16string& Elementname,
                                                 const std::u16string& XMLString, int32_t hoechstens) {
    try {
        std::vector<std::u16string_view> gefunden;
        suche_.SucheElemente(Elementname, XMLString, gefunden, hoechstens);
        return std::vector<std::u16string>(gefunden.begin(), gefunden.end());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return {};
    }
}

}  // namespace orvalis
