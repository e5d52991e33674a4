// TestInhalt_Felder.cpp: the field readers of the content test, each with
// its form, the findings at the field's start column and its value.
#include <gtest/gtest.h>

#include "checker/inhalt/TestInhalt_Felder.h"
#include "checker/inhalt/leser_test.h"

using namespace orvalis;
using content_test::Befund;
using content_test::Leser;

namespace {

// Each case reads a field at column 10 with its length and requirement, and checks the value and
// the finding numbers. A blank inside the digits, a leading or trailing blank, or a sign gives
// 3001 and the value 0.
TEST_F(Leser, ZahlFeld) {
    struct Fall {
        std::u16string feld;
        int32_t laenge, anforderung, wert;
        std::vector<int32_t> nummern;
    };
    const Fall faelle[] = {
        {u"0012", 4, Pflicht, 12, {}},
        {u"0000123", 7, Pflicht, 123, {}},
        {u"  12", 4, Pflicht, 0, {3001}},
        {u"12  ", 4, Pflicht, 0, {3001}},
        {u"1 2 ", 4, Optional, 0, {3001}},
        {u"-012", 4, Pflicht, 0, {3001}},
        {u"    ", 4, Pflicht, 0, {3002}},
        {u"    ", 4, Erwartet, 0, {}},  // 3003 is reported but never recorded
        {u"    ", 4, Optional, 0, {}},
        {u"12", 4, Pflicht, 0, {3001}},  // the record ends two columns early
        {u"", 4, Pflicht, 0, {3002}},    // the field lies beyond the record
        {u"9999999", 7, Pflicht, 9999999, {}},
    };
    for (const Fall& f : faelle) {
        // Clears the findings of the previous case, so that Befunde returns only this one's.
        lauf.Fehlereintraege.clear();
        Record(f.feld);
        EXPECT_EQ(ZahlFeld(lauf, 10, f.laenge, f.anforderung), f.wert);
        const std::vector<Befund> b = Befunde();
        EXPECT_EQ(orvalis_test::Nummern(b), f.nummern);
        // Every finding lies at the field's start column 10, whatever the position of the bad
        // character.
        for (const Befund& x : b) EXPECT_EQ(x, B(x.nummer, 10));
    }
}

// The last argument is the number of decimals: "000000001234" with 2 decimals gives 1234/100 =
// 12.34, and "0001250" with 0 decimals stays 1250.
TEST_F(Leser, BetragFeld) {
    Record(u"000000001234");
    EXPECT_DOUBLE_EQ(BetragFeld(lauf, 10, 12, 2), 12.34);
    Record(u"0001250");
    EXPECT_DOUBLE_EQ(BetragFeld(lauf, 10, 7, 2), 12.5);
    Record(u"0001250");
    EXPECT_DOUBLE_EQ(BetragFeld(lauf, 10, 7, 0), 1250);
    EXPECT_TRUE(Befunde().empty());
    Record(u"            ");
    // A blank amount returns 0, just as a bad one does; only the findings tell the two apart.
    EXPECT_EQ(BetragFeld(lauf, 10, 12, 2), 0);
    EXPECT_TRUE(Befunde().empty());  // a blank amount is not reported
    Record(u"00000012.50 ");
    // A decimal point is not a digit, so the value is 0 with 3001.
    EXPECT_EQ(BetragFeld(lauf, 10, 12, 2), 0);
    Record(u"0012");  // ends inside the field
    EXPECT_EQ(BetragFeld(lauf, 10, 6, 2), 0);
    // The two 3001 findings come from the decimal point and from the field that runs past the
    // record.
    EXPECT_EQ(Befunde(), (std::vector<Befund>{B(3001, 10), B(3001, 10)}));
}

// Checks that TextFeld trims only trailing blanks and that FeldLeer answers true for all-blank
// fields and for fields beyond the record.
TEST_F(Leser, TextFeldUndFeldLeer) {
    Record(u"  ab c   ");
    EXPECT_EQ(TextFeld(lauf, 10, 9, Pflicht), u"  ab c");  // only trailing blanks go
    EXPECT_FALSE(FeldLeer(lauf, 10, 9));
    // A shorter length cuts the text before trimming: the 4 columns "  ab" stay as they are.
    EXPECT_EQ(TextFeld(lauf, 10, 4, Pflicht), u"  ab");
    EXPECT_TRUE(FeldLeer(lauf, 10, 2));
    EXPECT_TRUE(FeldLeer(lauf, 30, 5));  // beyond the record
    EXPECT_TRUE(Befunde().empty());
    // Three reads of the same blank field give a single 3002, from the Pflicht read alone.
    EXPECT_EQ(TextFeld(lauf, 10, 2, Pflicht), u"");
    EXPECT_EQ(TextFeld(lauf, 10, 2, Erwartet), u"");
    EXPECT_EQ(TextFeld(lauf, 10, 2, Optional), u"");
    EXPECT_EQ(Befunde(), (std::vector<Befund>{B(3002, 10)}));
}

// fehler3001 is the number of 3001 findings a case expects, all at column 10. One field can give
// two, as " *K" does with a leading blank and an inner joker.
TEST_F(Leser, CodeFeld) {
    struct Fall {
        std::u16string feld;
        int32_t art;
        std::u16string wert;
        int32_t fehler3001;
    };
    // With jokers, a single "*" is accepted only as the last character after a non-blank start, or
    // alone. The returned value keeps the text without its trailing blanks even when it is
    // refused.
    const Fall faelle[] = {
        {u"KL*   ", MitJoker, u"KL*", 0},   {u"*     ", MitJoker, u"*", 0},
        {u"K*L   ", MitJoker, u"K*L", 1},   {u"**    ", MitJoker, u"**", 1},
        {u"K**   ", MitJoker, u"K**", 1},   {u" K*   ", MitJoker, u" K*", 1},
        {u" *K   ", MitJoker, u" *K", 2},   {u"KL12  ", MitJoker, u"KL12", 0},
        {u"KL12  ", OhneJoker, u"KL12", 0}, {u"KL*   ", OhneJoker, u"KL*", 1},
        {u" *    ", OhneJoker, u" *", 2},   {u" K    ", OhneJoker, u" K", 1},
    };
    for (const Fall& f : faelle) {
        lauf.Fehlereintraege.clear();
        Record(f.feld);
        EXPECT_EQ(CodeFeld(lauf, 10, 6, f.art, Pflicht), f.wert) << f.art;
        EXPECT_EQ(Befunde(), std::vector<Befund>(static_cast<size_t>(f.fehler3001), B(3001, 10)))
            << std::string(f.feld.begin(), f.feld.end()) << " kind " << f.art;
    }
    lauf.Fehlereintraege.clear();
    Record(u"      ");
    // A blank code returns an empty string; only the Pflicht read reports it, with 3002.
    EXPECT_EQ(CodeFeld(lauf, 10, 6, MitJoker, Pflicht), u"");
    EXPECT_EQ(CodeFeld(lauf, 10, 6, MitJoker, Optional), u"");
    EXPECT_EQ(Befunde(), (std::vector<Befund>{B(3002, 10)}));
}

// Reads DDMMYY. Two-digit years 89 to 99 map to 19xx and 00 to 88 to 20xx, as "010189" and
// "311288" show. A day or month out of range carries over into the next or previous unit instead
// of being refused.
TEST_F(Leser, DatumFeld) {
    struct Fall {
        std::u16string feld;
        Datum datum;
        std::vector<int32_t> nummern;
    };
    // A default Datum is the value every refused date returns; the last check pins it to
    // 1899-12-30.
    const Datum null{};
    const Fall faelle[] = {
        {u"310299", Datum{1999, 3, 3}, {}},   // 31 February 1999 carries over
        {u"141226", Datum{2026, 12, 14}, {}},
        {u"010189", Datum{1989, 1, 1}, {}},
        {u"311288", Datum{2088, 12, 31}, {}},
        {u"000100", Datum{1999, 12, 31}, {}},  // day 0: the last day of the month before
        {u"011399", Datum{2000, 1, 1}, {}},    // month 13: January of the next year
        {u"010000", Datum{1999, 12, 1}, {}},   // month 0: December of the year before
        {u"3102X9", null, {3001}},
        {u"3102", null, {3001}},               // the record ends inside the field
        {u"      ", null, {3002}},
    };
    for (const Fall& f : faelle) {
        lauf.Fehlereintraege.clear();
        Record(f.feld);
        const Datum d = DatumFeld(lauf, 10, 6, Pflicht);
        // Datum is compared with operator== inside EXPECT_TRUE, and on failure the message prints
        // its year, month and day.
        EXPECT_TRUE(d == f.datum) << std::string(f.feld.begin(), f.feld.end()) << ": " << d.Jahr << "-" << d.Monat
                                  << "-" << d.Tag;
        EXPECT_EQ(orvalis_test::Nummern(Befunde()), f.nummern);
    }
    EXPECT_TRUE(null == (Datum{1899, 12, 30}));
}

// The finding takes its line, chapter and position from the run state and its column from the
// reader's argument.
TEST_F(Leser, MeldetMitDemLaufzustand) {
    lauf.AktuelleZeile = 12;
    lauf.AktuellesKapitel = 241;
    lauf.AktuellePosition = 111100;
    // Places the text at column 42, which the reader is then given as its start column.
    Record(u"x", 42);
    ZahlFeld(lauf, 42, 1, Pflicht);
    EXPECT_EQ(Befunde(), (std::vector<Befund>{Befund{3001, 12, 42, 241, 111100}}));
}

}  // namespace
