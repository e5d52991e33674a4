/*
 * Treats XML as plain UTF-16 text found by string search: it strips the XML declaration, builds
 * empty elements and adds escaped attributes to them, reads an element's name or an attribute's
 * value, and collects the elements that stand directly inside the outermost ones. SucheElemente
 * sets shared scan state (text, wanted name, depth, limit), which SucheElementAb changes as it
 * recurses and NimmElement reads; gefunden_ gathers the result. The helper positions count from 1,
 * and 0 means not found.
 */
#include "checker/mpXML.h"

namespace orvalis {
namespace {

// Position (from 1) of t in s at or after start (from 1), 0 when absent.
int32_t InStr(int32_t start, const std::u16string& s, const std::u16string& t) {
    if (start < 1) start = 1;
    // A start just past the end still goes to find, which then finds only an empty t.
    if (static_cast<size_t>(start) > s.size() + 1) return 0;
    size_t p = s.find(t, static_cast<size_t>(start) - 1);
    return p == std::u16string::npos ? 0 : static_cast<int32_t>(p) + 1;
}

// Position (from 1) of the character c in s after position after and before
// position before, 0 when absent. Looking only between the two keeps a scan
// of a text without that character from reading to its end at every element.
int32_t InStrZwischen(int32_t after, int32_t before, const std::u16string& s, char16_t c) {
    for (int32_t i = after + 1; i < before && static_cast<size_t>(i) <= s.size(); ++i)
        if (s[static_cast<size_t>(i) - 1] == c) return i;
    return 0;
}

// Up to len units of s from position start (from 1); empty beyond the end.
std::u16string Mid(const std::u16string& s, int32_t start, int32_t len) {
    if (start < 1 || len <= 0 || static_cast<size_t>(start) > s.size()) return {};
    return s.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(len));
}

bool Entfernt(char16_t c) {
    // Every control character is dropped, including tab, line feed and carriage return.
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

// Keeps the text from the first '<' after the first "?>". With no "?>" the whole text stays; with
// no '<' after it the document is empty. For example, u"<?xml ...?>\r\n<A/>" leaves u"<A/>".
void mpXML::DocumentElement(const std::u16string& text) {
    try {
        const size_t decl = text.find(u"?>");
        if (decl == std::u16string::npos) {
            document_ = text;
            return;
        }
        const size_t lt = text.find(u'<', decl + 2);
        document_ = lt == std::u16string::npos ? std::u16string() : text.substr(lt);
    } catch (...) {
        document_.clear();
    }
}

std::u16string mpXML::createElement(const std::u16string& Name) const {
    return u"<" + Name + u"/>";
}

// Takes the last two units as the "/>" of createElement and puts the attribute before them. A
// blank is added only where the head does not already end in one. For example, "<H/>" with a="x&y"
// becomes "<H a=\"x&amp;y\"/>".
void mpXML::setAttribute(const std::u16string& Name, const std::u16string& Value,
                         std::u16string& xml) const {
    std::u16string head, tail;
    if (xml.size() >= 2) {
        head = xml.substr(0, xml.size() - 2);
        tail = xml.substr(xml.size() - 2);
    } else {
        tail = xml;
    }
    if (head.empty() || head.back() != u' ') head += u' ';
    std::u16string wert = Value;
    for (char16_t& c : wert)
        if (c == 0x2018 || c == 0x2019) c = u'\'';
    xml = head + Name + u"=\"" + ConvertStringToXMLString(wert) + u"\"" + tail;
}

std::u16string mpXML::ConvertStringToXMLString(const std::u16string& Str) {
    std::u16string r;
    r.reserve(Str.size());
    HaengeXMLStringAn(Str, r);
    return r;
}

void mpXML::HaengeXMLStringAn(std::u16string_view Str, std::u16string& r, bool apostroph) {
    for (char16_t c : Str) {
        if (apostroph && (c == 0x2018 || c == 0x2019)) c = u'\'';
        // Dropping comes before escaping, so a dropped character leaves nothing in r.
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

// The name runs from after the first '<' to the first blank before the next '>', or to that '>'.
// For example, "<Pos Nr=\"1\">" gives "Pos".
std::u16string mpXML::getName(const std::u16string& x) const {
    const int32_t a = InStr(1, x, u"<");
    int32_t b = InStr(a + 1, x, u">");
    if (b == 0) return {};
    const int32_t blank = InStrZwischen(a, b, x, u' ');
    if (blank > 0) b = blank;
    // An empty element without attributes, "<H/>": the name ends before its
    // "/", so that a search finds it by its name.
    else if (b - 1 > a && x[static_cast<size_t>(b) - 2] == u'/') --b;
    return Mid(x, a + 1, b - a - 1);
}

// Name= counts only before the first '>'. The value is the text between the next two double
// quotes. For example, Nr in "<Pos Nr=\"12\">" gives p=6, q1=9, q2=12 and "12".
std::u16string mpXML::getAttribut(const std::u16string& Name, const std::u16string& x) const {
    try {
        const int32_t g = InStr(1, x, u">");
        const int32_t p = InStr(1, x, Name + u"=");
        if (p == 0 || g == 0 || p > g) return {};
        const int32_t q1 = InStr(p + static_cast<int32_t>(Name.size()) + 1, x, u"\"");
        if (q1 == 0) return {};
        const int32_t q2 = InStr(q1 + 1, x, u"\"");
        if (q2 == 0) return {};
        return Mid(x, q1 + 1, q2 - q1 - 1);
    } catch (...) {
        return {};
    }
}

// The loop takes top-level elements one after another until a step returns 0. zuTief_ and zuViele_
// tell whether depth or the limit stopped it.
std::vector<std::u16string> mpXML::SucheElemente(const std::u16string& Elementname,
                                                 const std::u16string& XMLString, int32_t hoechstens) {
    scan_ = XMLString;
    gefunden_.clear();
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
    return gefunden_;
}

// Returns the position of the '>' that closes the element at or after start, or 0. For example,
// "<L><A/></L>": L ends its tag at 3, the child at depth 1 gives "<A/>" and 7, then "</L>" matches
// and 11 is returned.
int32_t mpXML::SucheElementAb(int32_t start) {
    try {
        if (tiefe_ > kMaxTiefe) {
            zuTief_ = true;  // instead of exhausting the stack
            return 0;
        }
        if (zuViele_) return 0;
        const int32_t a = InStr(start, scan_, u"<");
        if (a == 0) return 0;
        int32_t b = InStr(a + 1, scan_, u">");
        if (b == 0) return 0;
        if (b >= 2 && scan_[static_cast<size_t>(b) - 2] == u'/') {  // an empty element, "/>"
            NimmElement(a, b);
            return b;
        }
        if (tiefe_ >= 1 && Mid(scan_, a + 1, 1) == u"/") return 0;  // an end tag where a start tag belongs
        const int32_t blank = InStrZwischen(a, b, scan_, u' ');
        if (blank > 0) b = blank;
        const std::u16string name = Mid(scan_, a + 1, b - a - 1);
        for (;;) {
            if (Mid(scan_, b + 1, 2) == u"</") {
                const int32_t f = InStr(b + 1, scan_, u"<");
                b = InStr(f + 1, scan_, u">");
                if (f == 0 || b == 0) return 0;
                // Only the exact end tag "/" + name closes the element; any other end tag ends the
                // whole scan.
                if (Mid(scan_, f + 1, b - f - 1) == u"/" + name) {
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
    } catch (...) {
        return 0;
    }
}

void mpXML::NimmElement(int32_t a, int32_t b) {
    // Only direct children of a top-level element are taken. An empty gesucht_ takes every name.
    if (tiefe_ != 1) return;
    std::u16string element = Mid(scan_, a, b - a + 1);
    if (gesucht_.empty() || getName(element) == gesucht_) {
        // At the limit the next match sets zuViele_ instead of being kept, so at most hoechstens
        // elements are returned; a limit of 0 or less keeps none.
        if (anzahl_ >= hoechstens_) {
            zuViele_ = true;  // the scan stops at its next step
            return;
        }
        gefunden_.push_back(std::move(element));
        ++anzahl_;
    }
}

}  // namespace orvalis
