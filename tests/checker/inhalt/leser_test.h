// The fixture of the tests of the field readers and of the lookups in what
// the content test collects: a run state whose record under test is set by
// the case, at line 7.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "checker/lauf/TestDaten.h"
#include "checker/orvalis_test.h"

namespace content_test {

class Leser : public ::testing::Test {
protected:
    void SetUp() override { lauf.AktuelleZeile = 7; }
    // The record under test: the text placed from column start on.
    void Record(const std::u16string& feld, int32_t start = 10) {
        lauf.AktuellerRecord = std::u16string(static_cast<size_t>(start) - 1, u'X') + feld;
    }
    std::vector<Befund> Befunde() const { return orvalis_test::Befunde(lauf); }
    static Befund B(int32_t nummer, int32_t spalte) { return Befund{nummer, 7, spalte, 0, 0}; }
    orvalis::Laufzustand lauf;
};

}  // namespace content_test
