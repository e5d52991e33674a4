// Shared bits of the content-test cases: a fixture that runs a built exchange
// file through the technical and the content test in this process.
#pragma once
#include <gtest/gtest.h>

#include "checker/Main_Start.h"
#include "checker/TestInhalt.h"
#include "orvalis_hilfe.h"
#include "support/sia451_builder.h"

namespace content_test {

using sia451::Austauschdatei;
using sia451::Befund;
using sia451::Record;

class Inhalt : public orvalis_test::Lauf {
protected:
    void TearDown() override {
        orvalis::LoescheInhaltsdaten();
        orvalis_test::Lauf::TearDown();
    }
    // The findings of the whole check of the file; the technical test must pass.
    std::vector<Befund> Pruefe(const Austauschdatei& d) {
        bool ok = false;
        std::vector<Befund> b = sia451::Pruefe(d, tmp / "test.01s", &ok);
        EXPECT_TRUE(ok) << "technical test refused the fixture";
        return b;
    }
    std::vector<int32_t> Nummern(const Austauschdatei& d) { return sia451::Nummern(Pruefe(d)); }
    // A finding without column on a line.
    static Befund B(int32_t nummer, int32_t zeile, int32_t spalte = 0) { return Befund{nummer, zeile, spalte, 0, 0}; }
};

// The 0-based line of the first record that holds the text at the column (from 1).
inline int32_t Zeile(const Austauschdatei& d, char buchstabe, char subtyp, int32_t spalte, const std::string& text) {
    return d.ZeileVon([&](const std::string& r) {
        return !r.empty() && r[0] == buchstabe && r.size() >= 42 && r[41] == subtyp &&
               r.compare(static_cast<size_t>(spalte) - 1, text.size(), text) == 0;
    });
}

}  // namespace content_test
