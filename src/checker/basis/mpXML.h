// XML as text, without a document tree: builds the elements of the error file
// and the reference lists, escapes texts for XML, and finds elements and reads
// attributes in the catalogue chapters. Positions count UTF-16 units from 1.
// Nothing here raises a failure: an impossible position gives an empty text,
// an empty list or 0.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checker/basis/mpXML_Suche.h"

namespace orvalis {

class mpXML {
public:
    // The document: set from a text, dropping an XML declaration ("<?...?>")
    // and whatever stands before the first "<" after it.
    std::u16string DocumentElement() const { return document_; }
    void DocumentElement(const std::u16string& text);

    // The direct children of the top element(s) of the text that bear the name
    // (every child when the name is empty), each from its "<" to its end. The
    // scan ends, keeping what it has found, where it meets an end tag where it
    // expects a start tag (an element whose content is text).
    // A search that would collect more than hoechstens elements stops there.
    std::vector<std::u16string> SucheElemente(const std::u16string& Elementname,
                                              const std::u16string& XMLString,
                                              int32_t hoechstens = INT32_MAX);
    // True when the last search gave up because the elements were nested
    // deeper than the scan goes (kMaxTiefe levels): what it found is then no
    // sound result, unlike the ordinary stop at an end tag.
    bool ZuTief() const { return suche_.ZuTief(); }
    // True when the last search stopped because it would have collected more
    // elements than it was allowed.
    bool ZuViele() const { return suche_.ZuViele(); }
    // How deep the scan descends.
    static constexpr int32_t kMaxTiefe = mpXMLSuche<char16_t>::kMaxTiefe;

    // The name of the first element of the text.
    std::u16string getName(const std::u16string& XMLString) const;
    // The value of an attribute of the first element, as it stands (character
    // references are not resolved). The name is found as the text Name + "="
    // anywhere before the first ">", also inside a longer attribute name.
    std::u16string getAttribut(const std::u16string& Name, const std::u16string& XMLString) const;

    // "<Name/>".
    std::u16string createElement(const std::u16string& Name) const;
    // Adds Name="Value" before the closing "/>" of an empty element, with one
    // blank before it; the curly single quotes become apostrophes and the value
    // is escaped.
    void setAttribute(const std::u16string& Name, const std::u16string& Value, std::u16string& xml) const;

    // The text made safe for XML content and attribute values: control
    // characters and most of the characters 128 to 159 of the ANSI code page are
    // dropped; & < > ' and " become entity references.
    static std::u16string ConvertStringToXMLString(const std::u16string& Str);
    // The same, appended to ziel; with apostrophe, the curly single quotes
    // first become apostrophes, as in setAttribute.
    static void HaengeXMLStringAn(std::u16string_view Str, std::u16string& ziel, bool apostroph = false);

private:
    std::u16string document_;
    mpXMLSuche<char16_t> suche_;
};

}  // namespace orvalis
