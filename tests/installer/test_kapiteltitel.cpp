// The chapter titles read once from the chapter list answer as the query of a
// title per chapter answers: values compared as the engine compares them,
// Null matching Null, the first row of a chapter and language giving the title.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installer/kapiteltitel.h"
#include "platform/rterror.h"
#include "support/dbfixture.h"
#include "support/test_files.h"

namespace {

using db::Variant;
using lodrin4::Kapiteltitel;

const Variant kNull(db::kNull);

class KapitelTitel : public ::testing::Test {
protected:
    void SetUp() override { db::Engine().Reset(); }
    db::Database Liste(const std::vector<std::vector<Variant>>& zeilen) {
        dbfix::DbBuilder b;
        auto& t = b.Table("tblGesamtKapLst")
                      .Col("Art", "TEXT(10)")
                      .Col("VKapitel", "LONG")
                      .Col("VSprache", "SHORT")
                      .Col("Versionsjahr", "SHORT")
                      .Col("Ausgabejahr", "SHORT")
                      .Col("KapText", "TEXT(100)");
        for (const auto& z : zeilen) t.Row(z);
        b.Write(tmp_ / "kapliz.mdb");
        return db::Engine().OpenDatabase(tmp_ / "kapliz.mdb", true, false, "");
    }
    testutil::TempFolder tmp_;
};

TEST_F(KapitelTitel, FoundAsTheQueryFindsIt) {
    db::Database liste = Liste({
        {"N", int32_t(241), int16_t(1), int16_t(2012), int16_t(2011), "Erdarbeiten"},
        {"N", int32_t(241), int16_t(2), int16_t(2012), int16_t(2011), "Terrassements"},
        {"N", int32_t(241), int16_t(1), int16_t(2012), int16_t(2011), "zweite Zeile"},   // the first row gives it
        {"l'x", int32_t(5), int16_t(1), int16_t(2012), int16_t(2012), "Apostroph"},
        {"N", int32_t(300), int16_t(1), int16_t(2012), int16_t(2011), kNull},
        {"N", int32_t(7), int16_t(1), int16_t(2012), kNull, "ohne Ausgabe"},
        {"N", int32_t(241), int16_t(1), int16_t(2013), int16_t(2011), "anderes Jahr"},
    });
    Kapiteltitel titel(liste);
    const struct {
        Variant art, kapitel, versionsjahr, ausgabejahr;
        int16_t sprache;
        std::optional<std::string> erwartet;
    } faelle[] = {
        {"N", int32_t(241), int16_t(2012), int16_t(2011), 1, "Erdarbeiten"},
        {"n", int32_t(241), int16_t(2012), int16_t(2011), 2, "Terrassements"},   // text regardless of case
        {"N", 241.0, int32_t(2012), int16_t(2011), 1, "Erdarbeiten"},             // numbers by value
        {"N", int32_t(241), int16_t(2012), int16_t(2011), 3, std::nullopt},
        {"L'X", int32_t(5), int16_t(2012), int16_t(2012), 1, "Apostroph"},
        {"N", int32_t(300), int16_t(2012), int16_t(2011), 1, ""},                  // a Null title is empty
        {"N", int32_t(7), int16_t(2012), kNull, 1, "ohne Ausgabe"},               // Null matches Null
        {"N", int32_t(7), int16_t(2012), int16_t(2011), 1, std::nullopt},
        {"N", int32_t(241), int16_t(2013), int16_t(2011), 1, "anderes Jahr"},
        {"N", int32_t(242), int16_t(2012), int16_t(2011), 1, std::nullopt},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.art.AsString() + " " + f.kapitel.AsString() + " " + std::to_string(f.sprache));
        EXPECT_EQ(titel.Titel(f.art, f.kapitel, f.versionsjahr, f.ausgabejahr, f.sprache), f.erwartet);
    }
}

// A list without its title column fails as the query would.
TEST_F(KapitelTitel, AMissingColumnIsTheEnginesError) {
    dbfix::DbBuilder b;
    b.Table("tblGesamtKapLst").Col("Art", "TEXT(10)").Col("VKapitel", "LONG");
    b.Write(tmp_ / "kapliz.mdb");
    db::Database liste = db::Engine().OpenDatabase(tmp_ / "kapliz.mdb", true, false, "");
    EXPECT_THROW(Kapiteltitel titel(liste), plat::RtError);
}

}  // namespace
