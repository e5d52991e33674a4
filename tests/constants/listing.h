// The listing of every constant, tests/golden/constants/typelib_constants.txt:
// each member of the two constant classes with its DISPID, declared type and
// value, and every enumeration with its members, as lodrin4-typelib prints
// them (checked row by row against the published tables when it was made).
// The tests of what the tables drive take the expected values from it rather
// than writing the tables' rows out again.
#pragma once
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lodrin4/automation.h"
#include "support/test_files.h"

namespace constants_test {

// The rows of one section of the listing, in order, without its heading: the
// section whose heading begins with the text ("class CGlbConst:", "enum PosOrt:").
inline std::vector<std::string> Abschnitt(const std::string& kopf) {
    // Every test program sets LODRIN_SOURCE_DIR at its start (tests/env).
    const char* quelle = std::getenv("LODRIN_SOURCE_DIR");
    const std::string text =
        testutil::ReadBytes(std::string(quelle ? quelle : "") + "/tests/golden/constants/typelib_constants.txt");
    std::vector<std::string> zeilen;
    bool darin = false;
    size_t anfang = 0;
    while (anfang < text.size()) {
        size_t ende = text.find('\n', anfang);
        if (ende == std::string::npos) ende = text.size();
        const std::string zeile = text.substr(anfang, ende - anfang);
        anfang = ende + 1;
        if (zeile.rfind("  ", 0) != 0) {  // a heading
            darin = zeile.rfind(kopf, 0) == 0;
            continue;
        }
        if (darin) zeilen.push_back(zeile);
    }
    return zeilen;
}

inline std::string Hex(uint32_t wert) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", wert);
    return b;
}

// A member of a constant class as the listing shows it: DISPID, name,
// declared type and the value read, a text in double quotes (a quote inside
// doubled).
inline std::string Klassenzeile(const lodrin4::automation::MemberInfo& m, const lodrin4::automation::Variant& wert) {
    std::string text;
    if (wert.type() == lodrin4::automation::VarType::String) {
        text = "\"";
        for (char c : wert.AsString()) text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += "\"";
    } else {
        text = wert.AsString();
    }
    return "  " + Hex(static_cast<uint32_t>(m.dispid)) + "  " + m.name + "  " +
           lodrin4::automation::TypeName(m.type) + "  " + text;
}

// A name in lower or in upper case, as a client may spell it: the library's
// look-ups ignore case.
inline std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
inline std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A member of an enumeration as the listing shows it.
inline std::string Enumzeile(const std::string& name, int32_t wert) {
    return "  " + name + " = " + std::to_string(wert) + " (" + Hex(static_cast<uint32_t>(wert)) + ")";
}

}  // namespace constants_test
