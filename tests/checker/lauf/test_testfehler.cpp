// TestFehler.cpp, TestDaten.cpp: the error list, what a report copies from
// the run state, the numbers never recorded, and the run state after a reset.
#include <gtest/gtest.h>

#include <cstdint>

#include "checker/lauf/TestFehler.h"
#include "checker/start/ablauf_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

// Each number is reported twice, once with column 12 and once without: a recorded number counts 1,
// then 2, while 3003, 3224, 3234, 6102, 6901 and 6902 leave the list empty both times.
TEST_F(Ablauf, SechsNummernWerdenNieAufgezeichnet) {
    struct Fall {
        int32_t nummer;
        bool aufgezeichnet;
    };
    const Fall faelle[] = {
        {3003, false}, {3224, false}, {3234, false}, {6102, false}, {6901, false}, {6902, false},
        {3002, true},  {3223, true},  {6101, true},  {6903, true},  {1000, true},
    };
    for (const Fall& f : faelle) {
        // Emptying the list first makes the count start at 0, so the expected 1 and 2 come from
        // this number alone.
        lauf.Fehlereintraege.clear();
        MeldeFehlerSpalte(lauf, f.nummer, 12);
        ASSERT_EQ(lauf.Fehleranzahl(), f.aufgezeichnet ? 1 : 0) << f.nummer;
        EXPECT_EQ(static_cast<int32_t>(lauf.Fehlereintraege.size()), lauf.Fehleranzahl()) << f.nummer;
        if (f.aufgezeichnet) {
            EXPECT_EQ(lauf.Fehlereintraege[0].Nummer, f.nummer);  // not checked against the table
        }
        MeldeFehler(lauf, f.nummer);
        EXPECT_EQ(lauf.Fehleranzahl(), f.aufgezeichnet ? 2 : 0) << f.nummer;
    }
}

// The line, chapter and position set here are copied into each entry when it is reported, so the
// later change to line -1 reaches only the last entry.
TEST_F(Ablauf, FehlerlisteKopiertDenLaufzustand) {
    lauf.AktuelleZeile = 7;
    lauf.AktuellesKapitel = 241;
    lauf.AktuellePosition = 111100;
    MeldeFehlerSpalte(lauf, 2031, 40);
    MeldeFehlerSpalte(lauf, 2031, 40);
    MeldeFehler(lauf, 3003);
    MeldeFehler(lauf, 6902);
    lauf.AktuelleZeile = -1;
    MeldeFehler(lauf, 2041);
    // The same error twice gives two entries; 3003 and 6902 add none, leaving three.
    ASSERT_EQ(lauf.Fehleranzahl(), 3);
    EXPECT_EQ(lauf.Fehlereintraege[0].Nummer, 2031);
    EXPECT_EQ(lauf.Fehlereintraege[1].Spalte, 40);
    EXPECT_EQ(lauf.Fehlereintraege[1].Kapitel, 241);
    EXPECT_EQ(lauf.Fehlereintraege[1].Position, 111100);
    EXPECT_EQ(lauf.Fehlereintraege[2].Zeile, -1);
    // A report without a column records column 0.
    EXPECT_EQ(lauf.Fehlereintraege[2].Spalte, 0);
    lauf.Fehlereintraege.clear();
    EXPECT_EQ(lauf.Fehleranzahl(), 0);
    lauf.Zuruecksetzen();
    MeldeFehler(lauf, 2001);
    EXPECT_EQ(lauf.Fehlereintraege[0].Zeile, 0);  // nothing set yet: line 0 after a reset
}

}  // namespace
