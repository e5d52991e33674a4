// The reading side of mpXML on a view of the text: the name of the first
// element, an attribute of it, and the search for the direct children of the
// top element(s). For UTF-16 texts and for texts of one byte a character (a
// catalogue chapter in the ANSI code page), where positions count alike. Every
// result is a view into the text given, so a chapter is read without copying
// its elements; the text must outlive the results.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvalis {

template <class Ch>
class mpXMLSuche {
public:
    using Sicht = std::basic_string_view<Ch>;

    // The document of a text: from the first "<" after the first "?>" to the
    // end (empty when none follows); the whole text when it has no "?>".
    static Sicht DocumentElement(Sicht text);
    // The name of the first element of the text.
    static Sicht getName(Sicht XMLString);
    // The value of an attribute of the first element, as it stands. The name
    // is found as Name + "=" anywhere before the first ">", also inside a
    // longer attribute name.
    static Sicht getAttribut(Sicht Name, Sicht XMLString);

    // The direct children of the top element(s) of the text that bear the name
    // (every child when the name is empty), each from its "<" to its end,
    // into gefunden. The scan ends, keeping what it has found, where it meets
    // an end tag where it expects a start tag (an element whose content is
    // text). A search that would collect more than hoechstens elements stops
    // there.
    void SucheElemente(Sicht Elementname, Sicht XMLString, std::vector<Sicht>& gefunden,
                       int32_t hoechstens = INT32_MAX);
    // True when the last search gave up because the elements were nested
    // deeper than the scan goes (kMaxTiefe levels): what it found is then no
    // sound result, unlike the ordinary stop at an end tag.
    bool ZuTief() const { return zuTief_; }
    // True when the last search stopped because it would have collected more
    // elements than it was allowed.
    bool ZuViele() const { return zuViele_; }
    // How deep the scan descends.
    static constexpr int32_t kMaxTiefe = 2000;

private:
    int32_t SucheElementAb(int32_t start);
    void NimmElement(int32_t a, int32_t b);

    Sicht scan_;
    std::vector<Sicht>* gefunden_ = nullptr;
    int32_t anzahl_ = 0;
    Sicht gesucht_;
    int32_t tiefe_ = 0;
    bool zuTief_ = false;
    int32_t hoechstens_ = INT32_MAX;
    bool zuViele_ = false;
};

extern template class mpXMLSuche<char>;
extern template class mpXMLSuche<char16_t>;

}  // namespace orvalis
