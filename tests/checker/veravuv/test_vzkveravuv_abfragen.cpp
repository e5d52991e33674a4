// VZKVeravuv_Abfragen.cpp: the questions the comparison asks of a loaded
// catalogue chapter, whether a position exists (listed, or in a range whose
// head exists), end nodes, pure text branches, and the properties of the
// selection the searches leave.
#include <gtest/gtest.h>

#include "checker/veravuv/VZKVeravuv.h"
#include "support/vzk_chapters.h"

using namespace orvalis;

namespace {

// The chapter of the description, parsed as a load parses it, with its
// end-node list.
Veravuvkatalog Katalog(const std::vector<vzk::Hauptposition>& H) {
    vzk::Kapitel k;
    k.H = H;
    Veravuvkatalog kat;
    EXPECT_TRUE(LeseKapitelXml(vzk::Expected(k), kat.Veravuvkopf, kat.VeravuvKapitelbaum));
    kat.BildeEndknotenliste();
    return kat;
}

// A sub-position with a range and flags, without variables.
vzk::Unterposition U(int32_t n, int32_t w = 0, int32_t x = 0, int32_t y = 0) { return {n, w, x, y, {}}; }

struct Positionsfall {
    int32_t position;
    bool vorhanden;
    bool imBereich;
    int32_t unterposition;  // N of the selected sub-position, -1 none
};

void PruefePositionen(Veravuvkatalog& kat, const std::vector<Positionsfall>& faelle) {
    for (const Positionsfall& f : faelle) {
        bool imBereich = true;
        EXPECT_EQ(kat.SucheVeravuvPosition(f.position, imBereich), f.vorhanden) << f.position;
        EXPECT_EQ(imBereich, f.imBereich) << f.position;
        if (!f.vorhanden) continue;
        const int32_t u = kat.GewaehlteUnterposition;
        const int32_t n = u < 0 ? -1 : kat.VeravuvKapitelbaum[kat.GewaehlteHauptposition].Unterpositionen[u].N;
        EXPECT_EQ(n, f.unterposition) << f.position;
    }
}

TEST(Abfragen, PositionenUndBereiche) {
    // Sub-positions 100 (no range), 101 and 150 (range 100 to 199).
    Veravuvkatalog kat = Katalog({{241, 0, {U(100), U(101, 100199), U(150, 100199)}}});
    EXPECT_EQ(kat.Endknotenliste, (std::vector<int32_t>{241101, 241150}));
    PruefePositionen(kat, {
                              {241000, true, false, -1},   // the main position itself
                              {241100, true, false, 100},  // listed, no range
                              {241101, true, true, 100},   // listed, in its range: the head
                              {241150, true, true, 100},
                              {241120, true, true, 100},   // not listed: the end node before, 241101, reaches it
                              {241200, false, false, 0},   // 241150's range ends at 199
                              {241099, false, false, 0},   // before the first end node
                              {242100, false, false, 0},   // no such main position
                          });
}

TEST(Abfragen, BereicheOhneKopfOderReichweite) {
    // 101's range names the head 50, which is not listed; 300 heads its own range.
    Veravuvkatalog kat = Katalog({{241, 0, {U(101, 50199), U(300, 300310)}}});
    EXPECT_EQ(kat.Endknotenliste, (std::vector<int32_t>{241101, 241300}));
    PruefePositionen(kat, {
                              {241101, false, false, 0},  // listed, its head missing
                              {241150, false, false, 0},  // the end node before names the missing head
                              {241305, true, true, 300},  // the last end node's range reaches it
                              {241311, false, false, 0},  // ... but not this one
                          });
    // A listed head whose range names its own number.
    Veravuvkatalog kopf = Katalog({{241, 0, {U(110, 110199)}}});
    PruefePositionen(kopf, {{241110, false, false, 0}, {241120, true, true, 110}});
}

TEST(Abfragen, ErsteGroessereDurchGehenDerListe) {
    // A catalogue that lists 300 before 110: walking the list, the first entry
    // greater than a number of 241 below 241300 is 241300 itself, the first one.
    Veravuvkatalog kat = Katalog({{241, 0, {U(300), U(110, 110199)}}});
    EXPECT_EQ(kat.Endknotenliste, (std::vector<int32_t>{241300, 241110}));
    EXPECT_TRUE(kat.IstEndknoten(241100));     // in ascending order 241110 would lie below it
    PruefePositionen(kat, {{241120, false, false, 0}});  // no end node before the first one
    // Past every entry: the list's last entry is the one before.
    PruefePositionen(kat, {{241350, false, false, 0}});
}

TEST(Abfragen, HauptpositionMitNullFindetKeineVariable) {
    Veravuvkatalog kat = Katalog({{241, 1, {{0, 0, 0, 1, {{0, "", 1}}}}}});
    ASSERT_TRUE(kat.SucheVeravuvPosition(241000));
    EXPECT_EQ(kat.GewaehlteUnterposition, -1);
    EXPECT_FALSE(kat.OhneFestenText());
    EXPECT_TRUE(kat.SuchtitelVeraenderbar());  // the main position's X
    EXPECT_FALSE(kat.VeravuvVariableVorhanden(0));
}

TEST(Abfragen, DoppelteHauptpositionNurDieErste) {
    Veravuvkatalog kat = Katalog({{241, 0, {U(100)}}, {241, 0, {U(200)}}});
    EXPECT_TRUE(kat.SucheVeravuvPosition(241100));
    EXPECT_FALSE(kat.SucheVeravuvPosition(241200));
    EXPECT_EQ(kat.GewaehlteHauptposition, 0);
}

TEST(Abfragen, UnterpositionDieErsteMitDerNummer) {
    // In order, twice the same number, and out of order: the search selects
    // the first sub-position with the number, as a walk from the start does.
    struct Fall {
        std::vector<vzk::Unterposition> U;
        int32_t nummer;
        int32_t gewaehlt;  // -1 none
    };
    const Fall faelle[] = {
        {{U(100), U(110), U(120)}, 120, 2},
        {{U(100), U(110), U(120)}, 115, -1},
        {{U(100), U(110), U(120)}, 100, 0},
        {{U(100), U(110, 0, 1), U(110, 0, 0)}, 110, 1},
        {{U(120), U(110), U(100)}, 100, 2},
        {{U(120), U(110), U(100)}, 130, -1},
    };
    for (const Fall& f : faelle) {
        Veravuvkatalog kat = Katalog({{241, 0, f.U}});
        ASSERT_TRUE(kat.SucheVeravuvHauptposition(241));
        EXPECT_EQ(kat.SucheVeravuvUnterposition(f.nummer), f.gewaehlt >= 0) << f.nummer;
        EXPECT_EQ(kat.GewaehlteUnterposition, f.gewaehlt) << f.nummer;
    }
}

TEST(Abfragen, Endknoten) {
    struct Fall {
        std::vector<vzk::Unterposition> unter;
        int32_t position;
        bool endknoten;
    };
    const std::vector<Fall> faelle = {
        {{U(100), U(110)}, 241100, false},  // 241110 lies below the title
        {{U(100), U(200)}, 241100, true},   // the next end node is 241200
        {{U(100), U(200)}, 241000, false},
        {{U(100), U(200)}, 241113, true},   // not a title
        {{U(100), U(200)}, 241300, true},   // no entry greater
        {{U(100), U(200)}, 0, true},
        {{U(100), U(200)}, -10, true},
        {{}, 241000, true},                 // an empty list
    };
    for (const Fall& f : faelle) {
        Veravuvkatalog kat = Katalog({{241, 0, f.unter}});
        EXPECT_EQ(kat.IstEndknoten(f.position), f.endknoten) << f.position;
    }
}

TEST(Abfragen, ReinerTextast) {
    struct Fall {
        std::vector<vzk::Hauptposition> H;
        int32_t position;
        bool rein;
    };
    const std::vector<Fall> faelle = {
        {{{243, 0, {U(111)}}}, 241113, false},                      // 243111 in the branch 240000-249999
        {{{241, 0, {U(100)}}, {242, 0, {U(0)}}}, 241113, true},     // end nodes 241100 and 242000 only
        {{{251, 0, {U(111)}}}, 241113, true},                       // outside the branch
        {{{231, 0, {U(111)}}, {243, 0, {U(100)}}}, 241113, true},   // below it, then a title
        {{{211, 0, {U(111)}}}, 291113, false},                      // branch 29: 200000-299999
        {{{311, 0, {U(111)}}}, 291113, true},
        {{}, 241113, true},
    };
    for (const Fall& f : faelle) {
        Veravuvkatalog kat = Katalog(f.H);
        EXPECT_EQ(kat.IstReinerTextAst(f.position), f.rein) << f.position;
    }
}

TEST(Abfragen, EigenschaftenDerAuswahl) {
    Veravuvkatalog kat = Katalog({{241, 0, {{100, 0, 1, 1, {{1, "G", 35}, {2, "", 0}}}, U(200, 0, 0, 0)}}});
    ASSERT_TRUE(kat.SucheVeravuvPosition(241100));
    EXPECT_TRUE(kat.OhneFestenText());
    EXPECT_TRUE(kat.SuchtitelVeraenderbar());
    int32_t ende = -1, start = -1;
    EXPECT_FALSE(kat.LeseBereich(ende, start));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(ende, 0);
    // No variable selected yet.
    EXPECT_EQ(kat.VeravuvEinfuegepunkt(), 0);
    EXPECT_EQ(kat.VeravuvAlternativgruppe(), u"");
    ASSERT_TRUE(kat.VeravuvVariableVorhanden(1));
    EXPECT_EQ(kat.VeravuvEinfuegepunkt(), 35);
    EXPECT_EQ(kat.VeravuvAlternativgruppe(), u"G");
    EXPECT_FALSE(kat.VeravuvVariableVorhanden(3));
    EXPECT_EQ(kat.GewaehlteVariable, -1);
    EXPECT_EQ(kat.VeravuvEinfuegepunkt(), 0);
    // A new selection of a sub-position clears the variable.
    ASSERT_TRUE(kat.VeravuvVariableVorhanden(1));
    ASSERT_TRUE(kat.SucheVeravuvUnterposition(200));
    EXPECT_EQ(kat.GewaehlteVariable, -1);
    EXPECT_FALSE(kat.OhneFestenText());
    EXPECT_FALSE(kat.SuchtitelVeraenderbar());

    Veravuvkatalog bereich = Katalog({{241, 0, {U(100), U(101, 100150)}}});
    ASSERT_TRUE(bereich.SucheVeravuvHauptposition(241));
    ASSERT_TRUE(bereich.SucheVeravuvUnterposition(101));
    EXPECT_TRUE(bereich.LeseBereich(ende, start));
    EXPECT_EQ(start, 100);
    EXPECT_EQ(ende, 150);
}

TEST(Abfragen, NichtsAusgewaehlt) {
    Veravuvkatalog kat = Katalog({{241, 1, {{100, 100199, 1, 1, {{1, "G", 35}}}}}});
    EXPECT_FALSE(kat.SucheVeravuvUnterposition(100));  // no main position selected
    EXPECT_FALSE(kat.SucheVeravuvVariable(1));
    EXPECT_FALSE(kat.OhneFestenText());
    EXPECT_FALSE(kat.SuchtitelVeraenderbar());
    EXPECT_EQ(kat.VeravuvEinfuegepunkt(), 0);
    std::u16string T, Z;
    EXPECT_TRUE(kat.VeravuvKapitelTitel(T, Z));
    EXPECT_EQ(T, u"Ortbetonbau");
}

TEST(Abfragen, CursorHinterDemEndeEinesErsetztenBaums) {
    // The cursors keep their values across loads; one that no longer points
    // into the tree selects nothing.
    Veravuvkatalog kat = Katalog({{241, 0, {U(100)}}, {242, 1, {{100, 0, 1, 1, {{1, "", 7}, {2, "G", 9}}}}}});
    ASSERT_TRUE(kat.SucheVeravuvPosition(242100));
    ASSERT_TRUE(kat.VeravuvVariableVorhanden(2));
    Veravuvkatalog klein = Katalog({{241, 0, {U(100)}}});
    kat.VeravuvKapitelbaum = klein.VeravuvKapitelbaum;
    kat.Endknotenliste = klein.Endknotenliste;
    EXPECT_EQ(kat.GewaehlteHauptposition, 1);
    EXPECT_FALSE(kat.OhneFestenText());
    EXPECT_FALSE(kat.SuchtitelVeraenderbar());
    EXPECT_EQ(kat.VeravuvEinfuegepunkt(), 0);
    EXPECT_EQ(kat.VeravuvAlternativgruppe(), u"");
    int32_t ende = 0, start = 0;
    EXPECT_FALSE(kat.LeseBereich(ende, start));
    EXPECT_FALSE(kat.SucheVeravuvVariable(1));
    // A cursor below the end of a shorter sub-position list, too.
    kat.GewaehlteHauptposition = 0;
    kat.GewaehlteUnterposition = 5;
    kat.GewaehlteVariable = 3;
    EXPECT_EQ(kat.VeravuvEinfuegepunkt(), 0);
    EXPECT_FALSE(kat.SuchtitelVeraenderbar());
}

}  // namespace
