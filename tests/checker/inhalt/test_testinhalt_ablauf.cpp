// TestInhalt_Ablauf.cpp: the driver of the content test, the progress it
// shows while it hands the records to their tests, and a file with no record
// between its header and its end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "checker/inhalt/TestInhalt_Ablauf.h"
#include "checker/orvalis_test.h"

using namespace content_test;
using namespace orvalis;

namespace {

TEST_F(Inhalt, NurKopfUndSchluss) {
    // No record test runs, the bar gets the maximum 0, and the window shows the
    // project and the document.
    auto protokoll = std::make_shared<orvalis_test::SkriptFenster::Protokoll>();
    ExchangeFile d;
    std::vector<Befund> befunde = orvalis_test::Pruefe(lauf, d, tmp / "a.01s");
    ASSERT_TRUE(befunde.empty());
    lauf.Fortschrittsfenster = std::make_unique<orvalis_test::SkriptFenster>(protokoll);
    TesteInhalt(lauf);
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
    EXPECT_EQ(protokoll->aufrufe,
              (std::vector<std::string>{"Text:Projekt:Schulhaus Riedmatt   [P2026]",
                                        "Text:Dokument:Baumeisterarbeiten   [DOK-0001]",
                                        "Text:Fortschritt:Testet Dokument", "Balken:aus"}));
    EXPECT_TRUE(lauf.Kapitelliste.empty());
}

TEST_F(Inhalt, FortschrittZaehltDieGetestetenRecords) {
    // Four B records and a U record: the maximum counts all five, the bar moves
    // once per B record.
    ExchangeFile d;
    for (int32_t s = 1; s <= 4; ++s) d.Add('B', '0').Number("B0:2a", s);
    d.Add(Record::Raw("U Bemerkung"));
    ASSERT_TRUE(orvalis_test::Pruefe(lauf, d, tmp / "a.01s").empty());
    auto protokoll = std::make_shared<orvalis_test::SkriptFenster::Protokoll>();
    protokoll->spurbreite = 1006;
    lauf.Fortschrittsfenster = std::make_unique<orvalis_test::SkriptFenster>(protokoll);
    lauf.Dialog.SetzeSprache(2);
    TesteInhalt(lauf);
    const std::vector<std::string> erwartet = {
        "Text:Projekt:Schulhaus Riedmatt   [P2026]", "Text:Dokument:Baumeisterarbeiten   [DOK-0001]",
        "Text:Fortschritt:" + lauf.Dialog.Uebersetze("Testet Dokument"), "Balken:aus",
        "Balken:200", "Balken:400", "Balken:600", "Balken:800"};
    EXPECT_EQ(protokoll->aufrufe, erwartet);
}

TEST_F(Inhalt, OhneRecordsKeinTestAmKopfrecord) {
    // Read literally, "first and last record 0 when there is none" would hand
    // the header record (index 0) to the B test of its column 42: language "1"
    // reads as a B1 record with structure number 141 (its date) and gives 3221.
    ExchangeFile d;
    EXPECT_TRUE(Pruefe(d).empty());
    d.header.Field("A:11", "3");
    EXPECT_TRUE(Pruefe(d).empty());  // nor as B3 (3231)
}

}  // namespace
