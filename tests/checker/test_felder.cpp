// The record layout table and the field extractor.
#include <map>

#include "checker/SIA451Felder.h"
#include "checker/TestDaten.h"
#include "orvalis_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

// The fixture adds nothing to Lauf. Tests that need a given table set Formatversion before their
// first call of Felddefinitionen.
class Felder : public Lauf {};

// Keeps the table's lines whose first two characters equal key, in table order, and parses each
// one. A key of any other length never matches. A line that fails to parse is still added with a
// default Felddefinition, but the EXPECT fails.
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
    Formatversion = 0;
    const auto t = Felddefinitionen();
    ASSERT_EQ(t.size(), 196u);
    EXPECT_EQ(t.front(), u"G1:1\t1\t1");
    EXPECT_EQ(t.back(), u"Z:24h-i\t208\t49");
    const auto b9 = ZeilenVon(t, u"B9");
    // The while loop below relies on this assert: it stops at the first B9 line, so t[i - 1] and
    // t[i + 12] stay inside the table.
    ASSERT_EQ(b9.size(), 12u);
    EXPECT_EQ(b9.front().Feld, u"B9:1");
    // B9 stands between B6 and C0.
    size_t i = 0;
    while (t[i].compare(0, 2, u"B9") != 0) ++i;
    EXPECT_EQ(t[i - 1].compare(0, 2, u"B6"), 0);
    // t[i + 12] is the first line after the 12 B9 lines, so those lines are contiguous.
    EXPECT_EQ(t[i + 12].compare(0, 2, u"C0"), 0);
}

TEST_F(Felder, Version11OhneB9UndEinmalGebaut) {
    Formatversion = 11;
    const auto t = Felddefinitionen();
    // 196 lines minus the 12 B9 lines gives 184.
    EXPECT_EQ(t.size(), 184u);
    EXPECT_TRUE(ZeilenVon(t, u"B9").empty());
    // Built once: a later change of the version changes nothing.
    Formatversion = 0;
    // If the table were rebuilt, version 0 would give 196 lines. Still getting 184 shows that the
    // first build stays.
    EXPECT_EQ(Felddefinitionen().size(), 184u);
    // A copy is a copy.
    auto kopie = Felddefinitionen();
    kopie[0] = u"x";
    kopie.pop_back();
    // Changing and shortening the copy leaves the kept table as it was.
    EXPECT_EQ(Felddefinitionen(), t);
}

TEST_F(Felder, ZeilenzahlenUndAbdeckung) {
    const auto t = Felddefinitionen();
    // Key, then the expected number of lines and the last column covered. For example, G2 has 5
    // fields and the last one ends at column 122.
    const std::map<std::u16string, std::pair<size_t, int>> erwartet = {
        {u"G1", {6, 167}},  {u"G2", {5, 122}},  {u"G3", {9, 137}},  {u"G4", {13, 137}}, {u"G5", {7, 74}},
        {u"G6", {20, 137}}, {u"B0", {6, 74}},   {u"B1", {6, 167}},  {u"B2", {8, 167}},  {u"B3", {7, 167}},
        {u"B4", {7, 167}},  {u"B5", {8, 167}},  {u"B6", {8, 167}},  {u"B9", {12, 92}},  {u"C0", {5, 60}},
        {u"C1", {17, 167}}, {u"C5", {12, 137}}, {u"A:", {23, 256}}, {u"Z:", {17, 256}}};
    size_t summe = 0;
    // A std::map visits its keys in sorted order, not in table order. Each key is checked on its
    // own lines, so the order does not matter.
    for (const auto& [key, soll] : erwartet) {
        const auto zeilen = ZeilenVon(t, key);
        EXPECT_EQ(zeilen.size(), soll.first) << std::string(key.begin(), key.end());
        summe += zeilen.size();
        // Ascending, without overlap, the last column as listed.
        int ende = 0;
        for (const Felddefinition& f : zeilen) {
            // ende starts at 0, so the first field must start at column 1 or later. G2:3 covers
            // columns 8 to 13, so the G2 field after it must start at 14 or later.
            EXPECT_GT(f.Start, ende);
            EXPECT_GE(f.Laenge, 1);
            ende = f.Start + f.Laenge - 1;
        }
        EXPECT_EQ(ende, soll.second);
    }
    // The counts add up to 196, the version 0 table with B9. So every line belongs to one of these
    // 19 keys, and this test's table carries B9.
    EXPECT_EQ(summe, t.size());

    // A: columns 1 to 256 without a gap; Z: gaps 42-45 and 59-61 only.
    auto luecken = [&](const std::u16string& key) {
        std::vector<int> l;
        int naechste = 1;
        for (const Felddefinition& f : ZeilenVon(t, key)) {
            // Lists each column from the first one after the previous field up to the one before
            // this field starts. A field ending at 41 followed by one starting at 46 adds 42 to
            // 45. Columns after the last field are never listed.
            for (int c = naechste; c < f.Start; ++c) l.push_back(c);
            naechste = f.Start + f.Laenge;
        }
        return l;
    };
    EXPECT_TRUE(luecken(u"A:").empty());
    EXPECT_EQ(luecken(u"Z:"), (std::vector<int>{42, 43, 44, 45, 59, 60, 61}));

    // Keys that are not in the table give no lines.
    EXPECT_TRUE(ZeilenVon(t, u"G7").empty());
    EXPECT_TRUE(ZeilenVon(t, u"D0").empty());
}

TEST_F(Felder, EinzelneZeilen) {
    const auto t = Felddefinitionen();
    // Matching the name plus a tab keeps G2:3 from matching a longer name that begins with it. An
    // empty string means the name was not found.
    auto finde = [&](const std::u16string& feld) {
        for (const std::u16string& z : t)
            if (z.compare(0, feld.size() + 1, feld + u"\t") == 0) return z;
        return std::u16string();
    };
    // Each line holds the name, the start column and the length, separated by tabs: G2:3 covers
    // columns 8 to 13.
    EXPECT_EQ(finde(u"G2:3"), u"G2:3\t8\t6");
    EXPECT_EQ(finde(u"B5:24c-d"), u"B5:24c-d\t135\t3");
    EXPECT_EQ(finde(u"A:24i"), u"A:24i\t238\t19");
    EXPECT_EQ(finde(u"C1:15-16"), u"C1:15-16\t46\t15");
    EXPECT_EQ(finde(u"G6:24a"), u"G6:24a\t123\t6");
}

TEST(Feldinhalt, Spalten) {
    // Columns are counted from 1. Column 1 is a blank, columns 2 and 3 are ab, 4 to 41 are x, 42
    // is 1, and 43 to 50 are y.
    std::u16string rec = u" ab";
    rec += std::u16string(38, u'x');
    rec += u"1";  // column 42
    rec += std::u16string(8, u'y');
    ASSERT_EQ(rec.size(), 50u);
    EXPECT_EQ(FeldInhalt(rec, 42, 1), u"1");
    // Column 82 lies past the end of the 50 characters, so the result is empty.
    EXPECT_EQ(FeldInhalt(rec, 82, 11), u"");
    // Columns 45 to 54 are cut at column 50, which leaves six y characters.
    EXPECT_EQ(FeldInhalt(rec, 45, 10), u"yyyyyy");
    EXPECT_EQ(FeldInhalt(rec, 1, 3), u" ab");  // blanks kept
    // Column 51 is the first one after the record, and a length of 0 gives nothing even inside it.
    EXPECT_EQ(FeldInhalt(rec, 51, 1), u"");
    EXPECT_EQ(FeldInhalt(rec, 50, 0), u"");
}

TEST(Feldinhalt, ZerlegeFelddefinition) {
    Felddefinition f;
    EXPECT_TRUE(ZerlegeFelddefinition(u"G2:3\t8\t6", f));
    EXPECT_EQ(f.Feld, u"G2:3");
    EXPECT_EQ(f.Start, 8);
    EXPECT_EQ(f.Laenge, 6);
    // Two fields instead of three, or a start that is not a number, makes the parse answer false.
    EXPECT_FALSE(ZerlegeFelddefinition(u"G2:3\t8", f));
    EXPECT_FALSE(ZerlegeFelddefinition(u"G2:3\tx\t6", f));
}

}  // namespace
