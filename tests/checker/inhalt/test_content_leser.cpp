// The field readers of the content test, the joker, reserve and check-digit
// rules, and the lookups in the lists the content test builds.
#include <gtest/gtest.h>

#include <random>

#include "checker/basis/TestFunktionen.h"
#include "checker/inhalt/TestInhalt.h"
#include "checker/inhalt/TestInhalt_Felder.h"
#include "checker/lauf/TestDaten.h"
#include "checker/orvalis_test.h"

using namespace orvalis;
using orvalis_test::Befund;

namespace {

// Each case writes one record into lauf, calls a reader on it, and reads back the findings that
// the reader left in lauf.Fehlereintraege.
class Leser : public ::testing::Test {
protected:
    void SetUp() override { lauf.AktuelleZeile = 7; }
    // The record under test: the text placed from column start on.
    void Record(const std::u16string& feld, int32_t start = 10) {
        // Fills columns 1 to start-1 with 'X', so the field begins at column start counted from 1.
        // With start 10, nine X come before it. A field of length 0 makes the record end just
        // before the column read.
        lauf.AktuellerRecord = std::u16string(static_cast<size_t>(start) - 1, u'X') + feld;
    }
    std::vector<Befund> Befunde() const { return orvalis_test::Befunde(lauf); }
    static Befund B(int32_t nummer, int32_t spalte) { return Befund{nummer, 7, spalte, 0, 0}; }
    Laufzustand lauf;
};

// Each case gives the text, the length, the requirement, the value expected and the finding
// numbers expected. Every failed case yields 0 as its value.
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
        // Findings pile up in the run state, so each case starts from an empty list. Without this
        // clear, one case's findings would count against the next.
        lauf.Fehlereintraege.clear();
        Record(f.feld);
        EXPECT_EQ(ZahlFeld(lauf, 10, f.laenge, f.anforderung), f.wert);
        const std::vector<Befund> b = Befunde();
        EXPECT_EQ(orvalis_test::Nummern(b), f.nummern);
        // Every finding points at column 10, where the field starts, and not at the character that
        // is wrong.
        for (const Befund& x : b) EXPECT_EQ(x, B(x.nummer, 10));
    }
}

// The last argument is the number of decimals: "000000001234" with 2 gives 1234 / 100 = 12.34,
// "0001250" with 2 gives 12.5, and with 0 gives 1250.
TEST_F(Leser, BetragFeld) {
    Record(u"000000001234");
    EXPECT_DOUBLE_EQ(BetragFeld(lauf, 10, 12, 2), 12.34);
    Record(u"0001250");
    EXPECT_DOUBLE_EQ(BetragFeld(lauf, 10, 7, 2), 12.5);
    Record(u"0001250");
    EXPECT_DOUBLE_EQ(BetragFeld(lauf, 10, 7, 0), 1250);
    EXPECT_TRUE(Befunde().empty());
    Record(u"            ");
    EXPECT_EQ(BetragFeld(lauf, 10, 12, 2), 0);
    EXPECT_TRUE(Befunde().empty());  // a blank amount is not reported
    // A point inside the field is not a digit: the value is 0 and the finding is 3001.
    Record(u"00000012.50 ");
    EXPECT_EQ(BetragFeld(lauf, 10, 12, 2), 0);
    Record(u"0012");  // ends inside the field
    EXPECT_EQ(BetragFeld(lauf, 10, 6, 2), 0);
    // No clear comes between the two bad reads, so both findings of 3001 are here, in the order
    // they were read.
    EXPECT_EQ(Befunde(), (std::vector<Befund>{B(3001, 10), B(3001, 10)}));
}

// Field "  ab c   " at column 10, length 9. Reading only 4 columns keeps the leading blanks, and
// the two blank columns 10 and 11 make FeldLeer true.
TEST_F(Leser, TextFeldUndFeldLeer) {
    Record(u"  ab c   ");
    EXPECT_EQ(TextFeld(lauf, 10, 9, Pflicht), u"  ab c");  // only trailing blanks go
    EXPECT_FALSE(FeldLeer(lauf, 10, 9));
    EXPECT_EQ(TextFeld(lauf, 10, 4, Pflicht), u"  ab");
    EXPECT_TRUE(FeldLeer(lauf, 10, 2));
    EXPECT_TRUE(FeldLeer(lauf, 30, 5));  // beyond the record
    EXPECT_TRUE(Befunde().empty());
    EXPECT_EQ(TextFeld(lauf, 10, 2, Pflicht), u"");
    EXPECT_EQ(TextFeld(lauf, 10, 2, Erwartet), u"");
    EXPECT_EQ(TextFeld(lauf, 10, 2, Optional), u"");
    // Of the three blank reads, only Pflicht gives a finding, 3002; Erwartet and Optional give
    // none.
    EXPECT_EQ(Befunde(), (std::vector<Befund>{B(3002, 10)}));
}

// fehler3001 is the number of findings of 3001 that a case expects. The value is returned trimmed
// even when it is reported.
TEST_F(Leser, CodeFeld) {
    struct Fall {
        std::u16string feld;
        int32_t art;
        std::u16string wert;
        int32_t fehler3001;
    };
    // With a joker, one star is allowed, and only as the last character. Each broken rule counts
    // on its own: " *K" has a leading blank and a star that is not last, so it gives two findings.
    // Without a joker, any star is one finding: " *" gives two, for the blank and for the star.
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
    // A blank code field returns "". It gives 3002 only when required: the Optional read adds
    // nothing.
    lauf.Fehlereintraege.clear();
    Record(u"      ");
    EXPECT_EQ(CodeFeld(lauf, 10, 6, MitJoker, Pflicht), u"");
    EXPECT_EQ(CodeFeld(lauf, 10, 6, MitJoker, Optional), u"");
    EXPECT_EQ(Befunde(), (std::vector<Befund>{B(3002, 10)}));
}

// Six digits, day, month and two-digit year. Values out of range roll over like a calendar: 31
// February 1999 is 28 days of February plus 3, so 3 March.
TEST_F(Leser, DatumFeld) {
    struct Fall {
        std::u16string feld;
        Datum datum;
        std::vector<int32_t> nummern;
    };
    const Datum null{};
    // In these cases 89 and 99 fall in the 1900s, while 00, 26 and 88 fall in the 2000s. Day 0 of
    // January 2000 becomes 31 December 1999.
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
        EXPECT_TRUE(d == f.datum) << std::string(f.feld.begin(), f.feld.end()) << ": " << d.Jahr << "-" << d.Monat
                                  << "-" << d.Tag;
        EXPECT_EQ(orvalis_test::Nummern(Befunde()), f.nummern);
    }
    // A date that fails to read equals the empty Datum, which is 30 December 1899.
    EXPECT_TRUE(null == (Datum{1899, 12, 30}));
}

// The finding takes line, chapter and position from the run state at the moment of the read, and
// the column from the start given. Here "x" sits at column 42 behind 41 fillers.
TEST_F(Leser, MeldetMitDemLaufzustand) {
    lauf.AktuelleZeile = 12;
    lauf.AktuellesKapitel = 241;
    lauf.AktuellePosition = 111100;
    Record(u"x", 42);
    ZahlFeld(lauf, 42, 1, Pflicht);
    EXPECT_EQ(Befunde(), (std::vector<Befund>{Befund{3001, 12, 42, 241, 111100}}));
}

// In these cases, a chapter is reserve when one of its three digits is a 9 (90 read as 090). A
// position is reserve when one of its middle four digits is a 9; a 9 only as the first or last
// digit does not count.
TEST(TestFunktionen, Reserve) {
    for (int32_t k : {219, 900, 191, 999, 90}) EXPECT_TRUE(IstReserveKapitel(k)) << k;
    for (int32_t k : {211, 0, 100, 888}) EXPECT_FALSE(IstReserveKapitel(k)) << k;
    for (int32_t p : {119000, 191000, 100900, 100090, 199999})
        EXPECT_TRUE(IstReservePosition(p)) << p;
    for (int32_t p : {900000, 100009, 111100, 0, 900009}) EXPECT_FALSE(IstReservePosition(p)) << p;
}

// A star in the pattern accepts any rest, and what follows the star is ignored: "KLX" matches
// "KL*Y". The value must still hold everything before the star: "K" fails "KL*". Without a star,
// the match is exact and case-sensitive, trailing blanks included.
TEST(TestFunktionen, JokerGleich) {
    struct Fall {
        std::u16string wert, muster;
        bool gleich;
    };
    const Fall faelle[] = {
        {u"KL12", u"KL*", true},   {u"KL", u"KL*", true},     {u"K", u"KL*", false},
        {u"", u"*", true},         {u"xyz", u"*", true},      {u"KL", u"KL ", false},
        {u"KL", u"KL", true},      {u"kl", u"KL", false},     {u"K*", u"K*", true},
        {u"K*", u"KL", false},     {u"KLX", u"KL*Y", true},   {u"AB", u"A*B*", true},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(JokerGleich(f.wert, f.muster), f.gleich)
            << std::string(f.wert.begin(), f.wert.end()) << " / " << std::string(f.muster.begin(), f.muster.end());
}

// The last digit is checked against those before it: "0000017" passes and "0000018" fails. The
// empty string, blanks and letters always fail. A single "0" passes, and "5" does not.
TEST(TestFunktionen, Pruefziffer) {
    for (const char16_t* s : {u"0000017", u"0", u"4006381333931", u"17", u"0000000"})
        EXPECT_TRUE(PruefzifferGueltig(s)) << std::u16string(s).size();
    for (const char16_t* s : {u"0000018", u"5", u"", u"00000 7", u"000001X", u"4006381333932", u"a7"})
        EXPECT_FALSE(PruefzifferGueltig(s)) << std::u16string(s).size();
}

// The same fixture, grouped apart for the lookups in the lists of the run state.
class Listen : public Leser {};

// Each Definiert lookup first checks its Deklariert flag, and is false without it. Codes compare
// case-sensitively, exactly or up to a star: "KL*" finds "KL12", "KL1" finds nothing, and "KL123*"
// needs a code of at least five characters.
TEST_F(Listen, DeklarierteStrukturen) {
    // Nothing is defined while the structure is not declared.
    EXPECT_FALSE(OGLDefiniert(lauf, u"*"));
    EXPECT_FALSE(KAGDefiniert(lauf, u"*"));
    lauf.OGLDeklariert = true;
    EXPECT_TRUE(OGLDefiniert(lauf, u"*"));  // also with an empty list
    EXPECT_FALSE(OGLDefiniert(lauf, u"K1"));
    OGLEintrag k1;
    k1.Code = u"K1";
    k1.Positionsstandorte = {PSLEintrag{u"EG", 1}, PSLEintrag{u"OG1", 2}};
    lauf.OGLListe.push_back(k1);
    OGLEintrag k2;
    k2.Code = u"KL12";
    lauf.OGLListe.push_back(k2);
    EXPECT_TRUE(OGLDefiniert(lauf, u"K1"));
    EXPECT_TRUE(OGLDefiniert(lauf, u"KL*"));
    EXPECT_TRUE(OGLDefiniert(lauf, u"KL12"));
    EXPECT_FALSE(OGLDefiniert(lauf, u"KL1"));
    EXPECT_FALSE(OGLDefiniert(lauf, u"KL123*"));
    EXPECT_FALSE(OGLDefiniert(lauf, u"k1"));
    EXPECT_TRUE(PSLDefiniert(lauf, u"K1", u"EG"));
    EXPECT_TRUE(PSLDefiniert(lauf, u"K1", u"OG*"));
    EXPECT_TRUE(PSLDefiniert(lauf, u"K1", u"*"));
    EXPECT_FALSE(PSLDefiniert(lauf, u"K1", u"UG"));
    EXPECT_FALSE(PSLDefiniert(lauf, u"KL12", u"EG"));
    EXPECT_TRUE(PSLDefiniert(lauf, u"KL12", u"*"));  // "*" with an empty list
    EXPECT_FALSE(PSLDefiniert(lauf, u"K2", u"*"));    // no such object structure code
    EXPECT_FALSE(PSLDefiniert(lauf, u"K*", u"EG"));   // the parent is compared exactly

    // An entry added after a lookup is found by the next one.
    lauf.KAGDeklariert = true;
    // The failed lookup comes first on purpose: the entry added after it must still be found, so
    // no earlier result may stay stuck.
    EXPECT_FALSE(KAGDefiniert(lauf, u"211"));
    lauf.KAGListe.push_back(KAGEintrag{u"211"});
    EXPECT_TRUE(KAGDefiniert(lauf, u"211"));
    EXPECT_TRUE(KAGDefiniert(lauf, u"2*"));
    EXPECT_FALSE(KAGDefiniert(lauf, u"3*"));

    lauf.EKGListe.push_back(EKGEintrag{u"C1"});
    EXPECT_FALSE(EKGDefiniert(lauf, u"C1"));  // listed, but not declared
    lauf.EKGDeklariert = true;
    EXPECT_TRUE(EKGDefiniert(lauf, u"C1"));

    lauf.EinrichtungstypenDeklariert = true;
    lauf.Einrichtungstypliste.push_back(EinrichtungstypEintrag{u"HZ01", 1});
    EXPECT_TRUE(EinrichtungstypDefiniert(lauf, u"HZ*"));
    EXPECT_FALSE(EinrichtungstypDefiniert(lauf, u"HZ0"));

    // Variant groups and variants both depend on VariantenDeklariert. The variant is looked up
    // only within the named group, so "FAR", with no group, is false even with "*".
    VariantengruppeEintrag mat;
    mat.Code = u"MAT";
    mat.Varianten = {VarianteEintrag{u"BET", 1}};
    lauf.Variantengruppenliste.push_back(mat);
    EXPECT_FALSE(VariantengruppeDefiniert(lauf, u"MAT"));
    EXPECT_FALSE(VarianteDefiniert(lauf, u"MAT", u"BET"));
    lauf.VariantenDeklariert = true;
    EXPECT_TRUE(VariantengruppeDefiniert(lauf, u"MAT"));
    EXPECT_TRUE(VarianteDefiniert(lauf, u"MAT", u"BET"));
    EXPECT_TRUE(VarianteDefiniert(lauf, u"MAT", u"B*"));
    EXPECT_FALSE(VarianteDefiniert(lauf, u"MAT", u"HOL"));
    EXPECT_FALSE(VarianteDefiniert(lauf, u"FAR", u"*"));

    // A new run finds nothing any more.
    lauf.Zuruecksetzen();
    EXPECT_FALSE(lauf.OGLDeklariert);
    lauf.OGLDeklariert = true;
    EXPECT_FALSE(OGLDefiniert(lauf, u"K1"));
    EXPECT_EQ(SucheOGL(lauf, u"K1"), -1);
}

// SucheKapitel returns the index in the order the chapters were added. KapitelangabeGueltig
// compares against the chapter number written in decimal, so "7" matches and "007" does not, "21*"
// matches 211, and "*" holds even for an empty list.
TEST_F(Listen, Kapitelliste) {
    EXPECT_EQ(SucheKapitel(lauf, 211), -1);
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u"211"));
    EXPECT_TRUE(KapitelangabeGueltig(lauf, u"*"));
    KapitelEintrag k;
    k.Nummer = 211;
    lauf.Kapitelliste.push_back(k);
    k.Nummer = 7;
    lauf.Kapitelliste.push_back(k);
    EXPECT_EQ(SucheKapitel(lauf, 211), 0);
    EXPECT_EQ(SucheKapitel(lauf, 7), 1);
    EXPECT_TRUE(KapitelangabeGueltig(lauf, u"211"));
    EXPECT_TRUE(KapitelangabeGueltig(lauf, u"21*"));
    EXPECT_TRUE(KapitelangabeGueltig(lauf, u"7"));
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u"007"));  // no leading zeros
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u" 211"));
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u"2111"));
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u"2111*"));

    // The indexes go down level by level: SuchePosition takes a chapter index, SucheVariable a
    // chapter index and a position index, and SucheVariablenzeile also a variable index. Each
    // returns the index of the number at its own level, or -1.
    EXPECT_EQ(SuchePosition(lauf, 0, 111100), -1);
    PositionEintrag p;
    p.Nummer = 111100;
    lauf.Kapitelliste[0].Positionen.push_back(p);
    p.Nummer = 111110;
    VariableEintrag v;
    v.Nummer = 0;
    v.Zeilennummern = {1, 2, 5};
    p.Variablen.push_back(v);
    v.Nummer = 3;
    p.Variablen.push_back(v);
    lauf.Kapitelliste[0].Positionen.push_back(p);
    EXPECT_EQ(SuchePosition(lauf, 0, 111100), 0);
    EXPECT_EQ(SuchePosition(lauf, 0, 111110), 1);
    EXPECT_EQ(SuchePosition(lauf, 1, 111110), -1);
    EXPECT_EQ(SucheVariable(lauf, 0, 1, 3), 1);
    EXPECT_EQ(SucheVariable(lauf, 0, 1, 4), -1);
    // Row 5 is at index 2 of {1, 2, 5}; row 3 is not there, so the result is -1.
    EXPECT_EQ(SucheVariablenzeile(lauf, 0, 1, 0, 5), 2);
    EXPECT_EQ(SucheVariablenzeile(lauf, 0, 1, 0, 3), -1);
}

// The arguments are object structure, position location, cost type, EKG, variant group and
// variant, in the order of the fields of KostenkontoEintrag. An account covers the partial
// quantity when all fields match.
TEST_F(Listen, TeilmengeInKostenkonto) {
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"", u"", u"", u"", u"", u""));
    // An account with empty codes covers only partial quantities without codes.
    lauf.Kostenkontenliste.push_back(KostenkontoEintrag{});
    EXPECT_TRUE(TeilmengeInKostenkonto(lauf, u"", u"", u"", u"", u"", u""));
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"", u"", u"", u"", u""));
    // A "*" in the object structure code also frees the position location, one
    // in the variant group also the variant.
    lauf.Kostenkontenliste.push_back(KostenkontoEintrag{u"GEB*", u"", u"211", u"", u"*", u""});
    EXPECT_TRUE(TeilmengeInKostenkonto(lauf, u"GEB1", u"EG", u"211", u"", u"MAT", u"BET"));
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"EG", u"221", u"", u"MAT", u"BET"));
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"EG", u"211", u"C1", u"MAT", u"BET"));
    lauf.Kostenkontenliste.push_back(KostenkontoEintrag{u"GEB1", u"OG", u"2*", u"C*", u"MAT", u"H*"});
    EXPECT_TRUE(TeilmengeInKostenkonto(lauf, u"GEB1", u"OG", u"221", u"C1", u"MAT", u"HOL"));
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"EG", u"221", u"C1", u"MAT", u"HOL"));
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"OG", u"221", u"C1", u"MAT", u"BET"));
}

// ---- The tables answer as the searches from the start of the list ------------------

// A random code of up to n characters from a small alphabet, so that codes
// share beginnings and repeat.
std::u16string Zufallscode(std::mt19937& z, size_t n, bool joker) {
    std::u16string c;
    const size_t laenge = z() % (n + 1);
    for (size_t k = 0; k < laenge; ++k) c += static_cast<char16_t>(u'A' + z() % 3);
    if (joker && z() % 3 == 0) c = c.substr(0, c.empty() ? 0 : z() % c.size()) + u'*';
    return c;
}
// Pads with blanks to the width of a field, like the columns of a record; a longer string is kept
// whole.
std::u16string Gefuellt(const std::u16string& s, size_t n) {
    return s.size() < n ? s + std::u16string(n - s.size(), u' ') : s;
}

// Compares the lookups with plain linear models in 40 rounds, each with 60 accounts, up to 60
// codes per list, and 300 questions. The fixed seed makes every run see the same data.
TEST_F(Listen, TabellenWieDieSucheVomAnfang) {
    std::mt19937 z(451);
    for (int lauf_ = 0; lauf_ < 40; ++lauf_) {
        lauf.Zuruecksetzen();
        lauf.OGLDeklariert = lauf.KAGDeklariert = lauf.VariantenDeklariert = true;
        std::vector<KostenkontoEintrag> konten;
        std::vector<std::u16string> ogl, kag;
        for (int k = 0; k < 60; ++k) {
            KostenkontoEintrag c{Zufallscode(z, 6, true), Zufallscode(z, 6, true), Zufallscode(z, 5, true),
                                 Zufallscode(z, 6, true), Zufallscode(z, 3, true), Zufallscode(z, 3, true)};
            konten.push_back(c);
            lauf.Kostenkontenliste.push_back(c);
            const std::u16string o = Zufallscode(z, 6, false), g = Zufallscode(z, 3, false);
            // Suche itself keeps duplicates out of the lists, so ogl and kag hold exactly the
            // codes in the run state.
            if (lauf.OGLListe.Suche(o) < 0) {
                OGLEintrag e;
                e.Code = o;
                lauf.OGLListe.push_back(e);
                ogl.push_back(o);
            }
            if (lauf.KAGListe.Suche(g) < 0) {
                lauf.KAGListe.push_back(KAGEintrag{g});
                kag.push_back(g);
            }
            KapitelEintrag kap;
            // Chapter numbers run from 100 to 999 and may repeat, which tests that the first match
            // is enough.
            kap.Nummer = static_cast<int32_t>(100 + z() % 900);
            lauf.Kapitelliste.push_back(kap);
        }
        for (int frage = 0; frage < 300; ++frage) {
            const std::u16string a = Zufallscode(z, 6, false), b = Zufallscode(z, 6, false),
                                 c = Zufallscode(z, 5, false), d = Zufallscode(z, 6, false),
                                 e = Zufallscode(z, 3, false), f = Zufallscode(z, 3, false);
            bool linear = false;
            // The model joins the padded object structure and location into 12 characters, and
            // group and variant into 6. A star in the first part then also frees the second, as
            // the earlier test sets out.
            for (const KostenkontoEintrag& k : konten)
                linear = linear || (JokerGleich(Gefuellt(a, 6) + Gefuellt(b, 6), Gefuellt(k.OGL, 6) + Gefuellt(k.PSL, 6)) &&
                                    JokerGleich(Gefuellt(c, 5), Gefuellt(k.KAG, 5)) &&
                                    JokerGleich(Gefuellt(d, 6), Gefuellt(k.EKG, 6)) &&
                                    JokerGleich(Gefuellt(e, 3) + Gefuellt(f, 3), Gefuellt(k.Variantengruppe, 3) + Gefuellt(k.Variante, 3)));
            ASSERT_EQ(TeilmengeInKostenkonto(lauf, a, b, c, d, e, f), linear);

            // A pattern against a list of codes, from the start.
            auto gefunden = [](const std::u16string& muster, const std::vector<std::u16string>& codes) {
                // The model for a pattern against a code list: exact equality without a star,
                // otherwise the same beginning up to the star. A pattern that starts with a star
                // holds even for an empty list.
                const size_t stern = muster.find(u'*');
                for (const std::u16string& code : codes)
                    if (stern == std::u16string::npos ? code == muster
                                                      : code.size() >= stern && code.compare(0, stern, muster, 0, stern) == 0)
                        return true;
                return stern == 0;
            };
            const std::u16string muster = Zufallscode(z, 6, true);
            ASSERT_EQ(OGLDefiniert(lauf, muster), gefunden(muster, ogl));
            ASSERT_EQ(KAGDefiniert(lauf, muster), gefunden(muster, kag));

            std::u16string kapitel = Zufallscode(z, 3, true);
            // Maps A to C to the digits 1 to 3, so the pattern looks like a chapter. Because
            // to_string writes no leading zeros, the two sides compare as KapitelangabeGueltig
            // does.
            for (char16_t& ch : kapitel)
                if (ch != u'*') ch = static_cast<char16_t>(u'1' + (ch - u'A'));
            std::vector<std::u16string> nummern;
            for (const KapitelEintrag& k : lauf.Kapitelliste) {
                const std::string t = std::to_string(k.Nummer);
                nummern.emplace_back(t.begin(), t.end());
            }
            ASSERT_EQ(KapitelangabeGueltig(lauf, kapitel), gefunden(kapitel, nummern));
        }
    }
}

// The sequences include 0, 10 and 20, and the codes are out of alphabetical order.
TEST(Codelisten, FrueheregleicheReihenfolgenUndSucheNachAusserDerOrdnung) {
    // The entries before an index that have a sequence, counted through the
    // table, and a list whose codes come out of order still finds the first.
    Codeliste<PSLEintrag> liste;
    const std::vector<std::pair<const char16_t*, int32_t>> eintraege = {
        {u"EG", 10}, {u"OG1", 0}, {u"OG2", 10}, {u"DG", 10}, {u"UG", 20}, {u"AA", 10}, {u"ZZ", 0},
        {u"B1", 10}, {u"B2", 10}, {u"B3", 20}, {u"B0", 10}};
    for (const auto& e : eintraege) liste.push_back(PSLEintrag{e.first, e.second});
    // For every prefix length from 0 to 11 and every sequence, MitReihenfolgeVor must equal a
    // direct count. 30 never occurs, so its count is always 0.
    for (size_t bis = 0; bis <= eintraege.size(); ++bis) {
        for (int32_t q : {10, 20, 30}) {
            size_t n = 0;
            for (size_t k = 0; k < bis; ++k) n += eintraege[k].second == q;
            EXPECT_EQ(liste.MitReihenfolgeVor(q, bis), n) << bis << " " << q;
        }
    }
    // Each code is found at its own index, even though the list is not sorted.
    for (size_t k = 0; k < eintraege.size(); ++k) EXPECT_EQ(liste.Suche(eintraege[k].first), static_cast<int32_t>(k));
    EXPECT_EQ(liste.Suche(u"XX"), -1);
    // MitAnfang holds when some code starts with the text: "O" and "OG2" do, "OG3" does not until
    // it is added.
    EXPECT_TRUE(liste.MitAnfang(u"O"));
    EXPECT_TRUE(liste.MitAnfang(u"OG2"));
    EXPECT_FALSE(liste.MitAnfang(u"OG3"));
    liste.push_back(PSLEintrag{u"OG3", 0});  // after the table of beginnings was made
    EXPECT_TRUE(liste.MitAnfang(u"OG3"));
}

}  // namespace
