// SIA451Felder.cpp: the record layout table and the field extractor.
#include <map>

#include "checker/lauf/SIA451Felder.h"
#include "checker/orvalis_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

class Felder : public Lauf {};

std::vector<Felddefinition> ZeilenVon(const std::vector<std::u16string>& tabelle, const std::u16string& key) {
    std::vector<Felddefinition> r;
    for (const std::u16string& z : tabelle) {
        if (z.compare(0, 2, key) != 0) continue;
        Felddefinition f;
        EXPECT_TRUE(ZerlegeFelddefinition(z, f));
        r.push_back(f);
    }
    return r;
}

TEST_F(Felder, Version0MitB9) {
    lauf.Formatversion = 0;
    const auto t = Felddefinitionen(lauf);
    ASSERT_EQ(t.size(), 196u);
    EXPECT_EQ(t.front(), u"G1:1\t1\t1");
    EXPECT_EQ(t.back(), u"Z:24h-i\t208\t49");
    const auto b9 = ZeilenVon(t, u"B9");
    ASSERT_EQ(b9.size(), 12u);
    EXPECT_EQ(b9.front().Feld, u"B9:1");
    // B9 stands between B6 and C0.
    size_t i = 0;
    while (t[i].compare(0, 2, u"B9") != 0) ++i;
    EXPECT_EQ(t[i - 1].compare(0, 2, u"B6"), 0);
    EXPECT_EQ(t[i + 12].compare(0, 2, u"C0"), 0);
}

TEST_F(Felder, Version11OhneB9UndEinmalGebaut) {
    lauf.Formatversion = 11;
    const auto t = Felddefinitionen(lauf);
    EXPECT_EQ(t.size(), 184u);
    EXPECT_TRUE(ZeilenVon(t, u"B9").empty());
    // Built once: a later change of the version changes nothing.
    lauf.Formatversion = 0;
    EXPECT_EQ(Felddefinitionen(lauf).size(), 184u);
    // A copy is a copy.
    auto kopie = Felddefinitionen(lauf);
    kopie[0] = std::u16string(u"x");
    kopie.pop_back();
    EXPECT_EQ(Felddefinitionen(lauf), t);
}

TEST_F(Felder, ZeilenzahlenUndAbdeckung) {
    const auto t = Felddefinitionen(lauf);
    // Every record type starts in column 1 and ascends without overlap: the
    // record check tests each gap once, starting over at column 1.
    std::map<std::u16string, int> ende;
    for (const std::u16string& z : t) {
        Felddefinition f;
        ASSERT_TRUE(ZerlegeFelddefinition(z, f)) << std::string(z.begin(), z.end());
        EXPECT_GE(f.Laenge, 1);
        const std::u16string key = z.substr(0, 2);
        const auto it = ende.find(key);
        if (it == ende.end())
            EXPECT_EQ(f.Start, 1) << std::string(key.begin(), key.end());
        else
            EXPECT_GT(f.Start, it->second) << std::string(z.begin(), z.end());
        ende[key] = f.Start + f.Laenge - 1;
    }
    EXPECT_EQ(ende.size(), 19u);  // G1 to G6, B0 to B6, B9, C0, C1, C5, A and Z
    // The header and end records reach column 256; a G6 record its field 24d.
    EXPECT_EQ(ende[u"A:"], 256);
    EXPECT_EQ(ende[u"Z:"], 256);
    EXPECT_EQ(ende[u"G6"], 137);
    EXPECT_EQ(ZeilenVon(t, u"G6").size(), 20u);

    // A: columns 1 to 256 without a gap; Z: gaps 42-45 and 59-61 only.
    auto luecken = [&](const std::u16string& key) {
        std::vector<int> l;
        int naechste = 1;
        for (const Felddefinition& f : ZeilenVon(t, key)) {
            for (int c = naechste; c < f.Start; ++c) l.push_back(c);
            naechste = f.Start + f.Laenge;
        }
        return l;
    };
    EXPECT_TRUE(luecken(u"A:").empty());
    EXPECT_EQ(luecken(u"Z:"), (std::vector<int>{42, 43, 44, 45, 59, 60, 61}));

    EXPECT_TRUE(ZeilenVon(t, u"G7").empty());
    EXPECT_TRUE(ZeilenVon(t, u"D0").empty());
}

TEST_F(Felder, EinzelneZeilen) {
    const auto t = Felddefinitionen(lauf);
    auto finde = [&](const std::u16string& feld) {
        for (const std::u16string& z : t)
            if (z.compare(0, feld.size() + 1, feld + u"\t") == 0) return z;
        return std::u16string();
    };
    EXPECT_EQ(finde(u"G2:3"), u"G2:3\t8\t6");
    EXPECT_EQ(finde(u"B5:24c-d"), u"B5:24c-d\t135\t3");
    EXPECT_EQ(finde(u"A:24i"), u"A:24i\t238\t19");
    EXPECT_EQ(finde(u"C1:15-16"), u"C1:15-16\t46\t15");
    EXPECT_EQ(finde(u"G6:24a"), u"G6:24a\t123\t6");
}

TEST(Feldinhalt, Spalten) {
    std::u16string rec = u" ab";
    rec += std::u16string(38, u'x');
    rec += u"1";  // column 42
    rec += std::u16string(8, u'y');
    ASSERT_EQ(rec.size(), 50u);
    EXPECT_EQ(FeldInhalt(rec, 42, 1), u"1");
    EXPECT_EQ(FeldInhalt(rec, 82, 11), u"");
    EXPECT_EQ(FeldInhalt(rec, 45, 10), u"yyyyyy");
    EXPECT_EQ(FeldInhalt(rec, 1, 3), u" ab");  // blanks kept
    EXPECT_EQ(FeldInhalt(rec, 51, 1), u"");
    EXPECT_EQ(FeldInhalt(rec, 50, 0), u"");
}

TEST(Feldinhalt, ZerlegeFelddefinition) {
    Felddefinition f;
    EXPECT_TRUE(ZerlegeFelddefinition(u"G2:3\t8\t6", f));
    EXPECT_EQ(f.Feld, u"G2:3");
    EXPECT_EQ(f.Start, 8);
    EXPECT_EQ(f.Laenge, 6);
    EXPECT_FALSE(ZerlegeFelddefinition(u"G2:3\t8", f));
    EXPECT_FALSE(ZerlegeFelddefinition(u"G2:3\tx\t6", f));
}

}  // namespace
