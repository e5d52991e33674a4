// TestTechnisch_Record.cpp: the record checks, the allowed characters of each
// encoding, the blanks between and after the fields, the record types without
// layout; on single records and on records where they stand in the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/technisch/techtest.h"

namespace {

using namespace techtest;
using sia451::Record;

TEST_F(TechTest, ZeichensatzGroesse) {
    lauf.Formatversion = 0;
    EXPECT_EQ(Recordpruefung(lauf).Zeichensatz.size(), 182u);
    lauf.Formatversion = 11;
    EXPECT_EQ(Recordpruefung(lauf).Zeichensatz.size(), 184u);
}

TEST_F(TechTest, RecordpruefungFaelle) {
    auto g1 = [] { return Record('G').Number(2, 3, 241).Set(42, "1"); };
    auto g2 = [] { return Record('G').Number(2, 3, 241).Number(8, 6, 10).Set(42, "2"); };
    struct Fall {
        const char* was;
        std::string bytes;
        int32_t fv;
        std::vector<Befund> befunde;
    };
    const std::vector<Fall> faelle = {
        {"257 characters", g1().Set(257, "").PadTo(257), 11, {{2032, 7, 257}}},
        {"257 with a text after the last field", g1().Set(200, "x").PadTo(257), 11, {{2032, 7, 257}, {2032, 7, 200}}},
        {"column 5 of G1", g1().Set(5, "x"), 11, {{2032, 7, 5}}},
        {"tab in column 43 of G2", g2().Set(43, "\t"), 11, {{2032, 7, 43}}},
        {"two in one run", g2().Set(50, "ab"), 11, {{2032, 7, 50}}},
        {"A of 256 characters", sia451::Kopfrecord(), 11, {}},
        {"G1 ending after column 50", g1().PadTo(50), 11, {}},
        // Ending after column 4 it has no column 42: no key of a layout, and
        // nothing reported for the columns it lacks.
        {"G1 ending after column 4", Record('G').Number(2, 3, 241).PadTo(4), 11, {}},
        {"byte 176 in a field", g2().Set(93, "ab\xB0"), 11, {{2031, 7, 95}}},
        {"byte 252 version 0", g2().Set(93, "\xFC"), 0, {{2031, 7, 93}}},
        {"byte 252 version 11", g2().Set(93, "\xFC"), 11, {}},
        {"byte 21 in a field", g2().Set(93, "\x15"), 11, {{2031, 7, 93}}},
        {"byte 245 in a field", g2().Set(93, "\xF5"), 11, {}},
        {"gap before field", g2().Set(20, "\xB0").Set(93, "\xB0"), 11, {{2032, 7, 20}, {2031, 7, 93}}},
        {"tab in a U record", Record('U').Set(2, "a\tb\x01"), 11, {{2031, 7, 3}, {2031, 7, 5}}},
        {"U record with byte 176", Record('U').Set(2, "\xB0"), 11, {}},
        {"long U record", Record('U').PadTo(300), 11, {{2032, 7, 257}}},
        {"Z gaps", Record('Z').Set(43, "x").Set(60, "y").PadTo(256), 11, {{2032, 7, 43}, {2032, 7, 60}}},
        {"lower-case u", Record('u').Set(42, "1").Set(5, "x"), 11, {}},
        {"empty record", std::string(), 11, {}},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(PruefeEinzeln(f.bytes, false, f.fv), f.befunde) << f.was;
        EXPECT_EQ(PruefeInDerListe({f.bytes}, f.fv, 7), f.befunde) << f.was;
    }
    // All of them one after the other, and each twice, where they stand in
    // the list: the findings of each as by itself, on its own line.
    for (int32_t fv : {0, 11}) {
        std::vector<std::string> records;
        std::vector<Befund> soll;
        for (int mal = 0; mal < 2; ++mal)
            for (const Fall& f : faelle) {
                if (f.fv != fv && !f.befunde.empty()) continue;
                for (Befund b : PruefeEinzeln(f.bytes, false, fv)) {
                    b.zeile = static_cast<int32_t>(records.size());
                    soll.push_back(b);
                }
                records.push_back(f.bytes);
            }
        EXPECT_EQ(PruefeInDerListe(records, fv), soll) << "version " << fv;
    }
}

TEST_F(TechTest, UndefinierteRecordtypen) {
    for (std::string rec : {std::string("G"), std::string(Record('G').Set(42, "7")), std::string(),
                            std::string(Record('u').Set(42, "1")),
                            std::string(Record('G').Number(2, 3, 241).PadTo(4))}) {
        PruefeEinzeln(rec);
        EXPECT_TRUE(pruefung->UndefinierterRecordtyp) << rec;
    }
    PruefeEinzeln(Record('B').Set(42, "9"), false, 11);
    EXPECT_TRUE(pruefung->UndefinierterRecordtyp);
    PruefeEinzeln(Record('B').Set(42, "9"), false, 0);
    EXPECT_FALSE(pruefung->UndefinierterRecordtyp);
}

TEST_F(TechTest, Utf8Zeichenpruefung) {
    auto g2 = [](const std::string& text) {
        return std::string(Record('G').Number(2, 3, 241).Number(8, 6, 10).Set(42, "2").Set(93, text));
    };
    // € allowed; U+0080 and U+2028 not; control characters of a field first.
    EXPECT_EQ(PruefeEinzeln(g2("\xE2\x82\xAC"), true), std::vector<Befund>{});
    EXPECT_EQ(PruefeEinzeln(g2("a\xC2\x80"), true), (std::vector<Befund>{{2031, 7, 94}}));
    EXPECT_EQ(PruefeEinzeln(g2("\xE2\x80\xA8x\x01"), true), (std::vector<Befund>{{2031, 7, 95}, {2031, 7, 93}}));
    // A character outside the BMP is two units: two columns, two findings.
    EXPECT_EQ(PruefeEinzeln(g2("\xF0\x9F\x98\x80"), true), (std::vector<Befund>{{2031, 7, 93}, {2031, 7, 94}}));
    // A malformed sequence becomes U+FFFD.
    EXPECT_EQ(PruefeEinzeln(g2("\xC3"), true), (std::vector<Befund>{{2031, 7, 93}}));
    // U records are not checked in a UTF-8 file.
    EXPECT_EQ(PruefeEinzeln(Record('U').Set(2, "\x01\t"), true), std::vector<Befund>{});
}

}  // namespace
