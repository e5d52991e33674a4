// TestInhalt.cpp, lauf/Inhaltslisten.cpp: the lookups in what the content
// test collects and the lists they look in, the declared structures with the
// joker rule, the chapters, positions and variables by number, the cost
// accounts of a partial quantity, and the tables that answer as the searches
// from the start.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "checker/basis/TestFunktionen.h"
#include "checker/inhalt/TestInhalt.h"
#include "checker/inhalt/leser_test.h"

using namespace orvalis;
using content_test::Befund;
using content_test::Leser;

namespace {

class Listen : public Leser {};

TEST_F(Listen, DeklarierteStrukturen) {
    // Nothing is defined while the structure is not declared.
    EXPECT_FALSE(OGLDefiniert(lauf, u"*"));
    EXPECT_FALSE(KAGDefiniert(lauf, u"*"));
    // Declaring the structure lets "*" match even with no entries, but a concrete code still needs
    // an entry.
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
    // A pattern with "*" compares only the characters before it: "KL*" matches KL12.
    EXPECT_TRUE(OGLDefiniert(lauf, u"KL*"));
    EXPECT_TRUE(OGLDefiniert(lauf, u"KL12"));
    // Without a star the code must be equal, so "KL1" does not match KL12.
    EXPECT_FALSE(OGLDefiniert(lauf, u"KL1"));
    // The code must be at least as long as the part before the star, and KL12 is shorter than
    // "KL123".
    EXPECT_FALSE(OGLDefiniert(lauf, u"KL123*"));
    // The comparison is case-sensitive.
    EXPECT_FALSE(OGLDefiniert(lauf, u"k1"));
    EXPECT_TRUE(PSLDefiniert(lauf, u"K1", u"EG"));
    // Position locations of K1 follow the same joker rule: "OG*" matches OG1.
    EXPECT_TRUE(PSLDefiniert(lauf, u"K1", u"OG*"));
    EXPECT_TRUE(PSLDefiniert(lauf, u"K1", u"*"));
    EXPECT_FALSE(PSLDefiniert(lauf, u"K1", u"UG"));
    EXPECT_FALSE(PSLDefiniert(lauf, u"KL12", u"EG"));
    EXPECT_TRUE(PSLDefiniert(lauf, u"KL12", u"*"));  // "*" with an empty list
    // For position locations "*" still needs the parent object structure code to exist.
    EXPECT_FALSE(PSLDefiniert(lauf, u"K2", u"*"));    // no such object structure code
    EXPECT_FALSE(PSLDefiniert(lauf, u"K*", u"EG"));   // the parent is compared exactly

    // An entry added after a lookup is found by the next one.
    lauf.KAGDeklariert = true;
    // Declared but with an empty list, a concrete code is not found.
    EXPECT_FALSE(KAGDefiniert(lauf, u"211"));
    lauf.KAGListe.push_back(KAGEintrag{u"211"});
    EXPECT_TRUE(KAGDefiniert(lauf, u"211"));
    EXPECT_TRUE(KAGDefiniert(lauf, u"2*"));
    EXPECT_FALSE(KAGDefiniert(lauf, u"3*"));

    lauf.EKGListe.push_back(EKGEintrag{u"C1"});
    // The declared flag is checked even when the list has entries.
    EXPECT_FALSE(EKGDefiniert(lauf, u"C1"));  // listed, but not declared
    lauf.EKGDeklariert = true;
    EXPECT_TRUE(EKGDefiniert(lauf, u"C1"));

    lauf.EinrichtungstypenDeklariert = true;
    lauf.Einrichtungstypliste.push_back(EinrichtungstypEintrag{u"HZ01", 1});
    EXPECT_TRUE(EinrichtungstypDefiniert(lauf, u"HZ*"));
    // "HZ0" has no star and is compared exactly with HZ01.
    EXPECT_FALSE(EinrichtungstypDefiniert(lauf, u"HZ0"));

    VariantengruppeEintrag mat;
    mat.Code = u"MAT";
    mat.Varianten = {VarianteEintrag{u"BET", 1}};
    lauf.Variantengruppenliste.push_back(mat);
    // The group is listed, but VariantenDeklariert is still false.
    EXPECT_FALSE(VariantengruppeDefiniert(lauf, u"MAT"));
    EXPECT_FALSE(VarianteDefiniert(lauf, u"MAT", u"BET"));
    lauf.VariantenDeklariert = true;
    EXPECT_TRUE(VariantengruppeDefiniert(lauf, u"MAT"));
    EXPECT_TRUE(VarianteDefiniert(lauf, u"MAT", u"BET"));
    EXPECT_TRUE(VarianteDefiniert(lauf, u"MAT", u"B*"));
    EXPECT_FALSE(VarianteDefiniert(lauf, u"MAT", u"HOL"));
    // A variant lookup needs its group to exist, even for "*".
    EXPECT_FALSE(VarianteDefiniert(lauf, u"FAR", u"*"));

    // A new run finds nothing any more.
    lauf.Zuruecksetzen();
    // Zuruecksetzen clears the declared flags as well as the lists.
    EXPECT_FALSE(lauf.OGLDeklariert);
    lauf.OGLDeklariert = true;
    EXPECT_FALSE(OGLDefiniert(lauf, u"K1"));
    // SucheOGL gives the index of the entry, or -1 when there is none.
    EXPECT_EQ(SucheOGL(lauf, u"K1"), -1);
}

TEST_F(Listen, Kapitelliste) {
    // SucheKapitel looks a chapter up by its number and gives its index in list order, so 211
    // added first is at 0 and 7 is at 1.
    EXPECT_EQ(SucheKapitel(lauf, 211), -1);
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u"211"));
    // With no chapters, "*" is still valid and a number is not.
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
    // The pattern is compared with the decimal text of the number, so "007" and " 211" do not
    // match 7 or 211.
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u"007"));  // no leading zeros
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u" 211"));
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u"2111"));
    // The part before the star is longer than "211".
    EXPECT_FALSE(KapitelangabeGueltig(lauf, u"2111*"));

    // SuchePosition takes a chapter index and a position number.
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
    // Chapter index 1 (number 7) has no positions.
    EXPECT_EQ(SuchePosition(lauf, 1, 111110), -1);
    // SucheVariable takes chapter index, position index and variable number, and gives 1 here
    // because variable 3 is the second entry.
    EXPECT_EQ(SucheVariable(lauf, 0, 1, 3), 1);
    EXPECT_EQ(SucheVariable(lauf, 0, 1, 4), -1);
    // SucheVariablenzeile takes a variable index and a line number; 5 is at index 2 of {1, 2, 5}.
    EXPECT_EQ(SucheVariablenzeile(lauf, 0, 1, 0, 5), 2);
    EXPECT_EQ(SucheVariablenzeile(lauf, 0, 1, 0, 3), -1);
}

TEST_F(Listen, TeilmengeInKostenkonto) {
    // With no accounts nothing is covered.
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"", u"", u"", u"", u"", u""));
    // An account with empty codes covers only partial quantities without codes.
    lauf.Kostenkontenliste.push_back(KostenkontoEintrag{});
    EXPECT_TRUE(TeilmengeInKostenkonto(lauf, u"", u"", u"", u"", u"", u""));
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"", u"", u"", u"", u""));
    // A "*" in the object structure code also frees the position location, one
    // in the variant group also the variant.
    lauf.Kostenkontenliste.push_back(KostenkontoEintrag{u"GEB*", u"", u"211", u"", u"*", u""});
    EXPECT_TRUE(TeilmengeInKostenkonto(lauf, u"GEB1", u"EG", u"211", u"", u"MAT", u"BET"));
    // The chapter code 221 does not match the account's 211.
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"EG", u"221", u"", u"MAT", u"BET"));
    // The account's empty EKG only covers an empty EKG.
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"EG", u"211", u"C1", u"MAT", u"BET"));
    lauf.Kostenkontenliste.push_back(KostenkontoEintrag{u"GEB1", u"OG", u"2*", u"C*", u"MAT", u"H*"});
    EXPECT_TRUE(TeilmengeInKostenkonto(lauf, u"GEB1", u"OG", u"221", u"C1", u"MAT", u"HOL"));
    // The position location EG is not OG.
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"EG", u"221", u"C1", u"MAT", u"HOL"));
    // The variant BET does not match "H*".
    EXPECT_FALSE(TeilmengeInKostenkonto(lauf, u"GEB1", u"OG", u"221", u"C1", u"MAT", u"BET"));
}

// A random code of up to n characters from a small alphabet, so that codes
// share beginnings and repeat.
std::u16string Zufallscode(std::mt19937& z, size_t n, bool joker) {
    std::u16string c;
    // The length is between 0 and n, so empty codes occur.
    const size_t laenge = z() % (n + 1);
    // Only the letters A, B and C are used.
    for (size_t k = 0; k < laenge; ++k) c += static_cast<char16_t>(u'A' + z() % 3);
    // About one time in three, the code is cut to a shorter prefix and a "*" is appended, so the
    // star is always last. For example, "ABC" cut at 2 gives "AB*", and an empty code becomes "*".
    if (joker && z() % 3 == 0) c = c.substr(0, c.empty() ? 0 : z() % c.size()) + u'*';
    return c;
}
std::u16string Gefuellt(const std::u16string& s, size_t n) {
    // The string is padded with spaces to n characters; longer strings are returned unchanged.
    return s.size() < n ? s + std::u16string(n - s.size(), u' ') : s;
}

TEST_F(Listen, TabellenWieDieSucheVomAnfang) {
    // The fixed seed makes each run draw the same codes.
    std::mt19937 z(451);
    for (int lauf_ = 0; lauf_ < 40; ++lauf_) {
        lauf.Zuruecksetzen();
        lauf.OGLDeklariert = lauf.KAGDeklariert = lauf.VariantenDeklariert = true;
        std::vector<KostenkontoEintrag> konten;
        std::vector<std::u16string> ogl, kag;
        for (int k = 0; k < 60; ++k) {
            // The fields are in the order OGL, PSL, KAG, EKG, variant group and variant, with
            // widths 6, 6, 5, 6, 3 and 3.
            KostenkontoEintrag c{Zufallscode(z, 6, true), Zufallscode(z, 6, true), Zufallscode(z, 5, true),
                                 Zufallscode(z, 6, true), Zufallscode(z, 3, true), Zufallscode(z, 3, true)};
            konten.push_back(c);
            lauf.Kostenkontenliste.push_back(c);
            const std::u16string o = Zufallscode(z, 6, false), g = Zufallscode(z, 3, false);
            // Only codes not yet listed are added, so ogl and kag hold the same distinct codes as
            // the lists.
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
            // Chapter numbers lie between 100 and 999 and may repeat.
            kap.Nummer = static_cast<int32_t>(100 + z() % 900);
            lauf.Kapitelliste.push_back(kap);
        }
        for (int frage = 0; frage < 300; ++frage) {
            const std::u16string a = Zufallscode(z, 6, false), b = Zufallscode(z, 6, false),
                                 c = Zufallscode(z, 5, false), d = Zufallscode(z, 6, false),
                                 e = Zufallscode(z, 3, false), f = Zufallscode(z, 3, false);
            bool linear = false;
            // The reference scans every account. It pads each field to its width and joins OGL
            // with PSL, and group with variant, so that a star in the first field also covers the
            // second.
            for (const KostenkontoEintrag& k : konten)
                linear = linear || (JokerGleich(Gefuellt(a, 6) + Gefuellt(b, 6), Gefuellt(k.OGL, 6) + Gefuellt(k.PSL, 6)) &&
                                    JokerGleich(Gefuellt(c, 5), Gefuellt(k.KAG, 5)) &&
                                    JokerGleich(Gefuellt(d, 6), Gefuellt(k.EKG, 6)) &&
                                    JokerGleich(Gefuellt(e, 3) + Gefuellt(f, 3), Gefuellt(k.Variantengruppe, 3) + Gefuellt(k.Variante, 3)));
            // ASSERT stops the test at the first query where the table answer differs from the
            // scan.
            ASSERT_EQ(TeilmengeInKostenkonto(lauf, a, b, c, d, e, f), linear);

            // A pattern against a list of codes, from the start.
            auto gefunden = [](const std::u16string& muster, const std::vector<std::u16string>& codes) {
                // Without a star the code must be equal to the pattern. With one, only the prefix
                // before the star is compared, and the code must be at least that long.
                const size_t stern = muster.find(u'*');
                for (const std::u16string& code : codes)
                    if (stern == std::u16string::npos ? code == muster
                                                      : code.size() >= stern && code.compare(0, stern, muster, 0, stern) == 0)
                        return true;
                // A pattern that begins with "*" is true even when there are no codes.
                return stern == 0;
            };
            const std::u16string muster = Zufallscode(z, 6, true);
            ASSERT_EQ(OGLDefiniert(lauf, muster), gefunden(muster, ogl));
            ASSERT_EQ(KAGDefiniert(lauf, muster), gefunden(muster, kag));

            std::u16string kapitel = Zufallscode(z, 3, true);
            for (char16_t& ch : kapitel)
                if (ch != u'*') ch = static_cast<char16_t>(u'1' + (ch - u'A'));
            std::vector<std::u16string> nummern;
            for (const KapitelEintrag& k : lauf.Kapitelliste) {
                // Each chapter number is compared as its decimal text, like the patterns.
                const std::string t = std::to_string(k.Nummer);
                nummern.emplace_back(t.begin(), t.end());
            }
            ASSERT_EQ(KapitelangabeGueltig(lauf, kapitel), gefunden(kapitel, nummern));
        }
    }
}

}  // namespace
