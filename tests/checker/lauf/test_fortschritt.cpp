// Fortschritt.cpp: the progress window of the run, the bar drawn for a value
// against its maximum, the texts put into the window, and the Info button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "checker/start/ablauf_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

TEST_F(Ablauf, Fortschrittsbalken) {
    lauf.Fortschrittsfenster = std::make_unique<SkriptFenster>(protokoll);
    protokoll->spurbreite = 1006;  // W = 1000
    struct Fall {
        int32_t maximum, wert;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {0, 0, "Balken:aus"},   {0, 5, "Balken:1000"},   {0, -5, "Balken:aus"},
        {100, 50, "Balken:500"}, {100, 200, "Balken:1000"}, {100, -1, "Balken:aus"},
        {-100, 50, "Balken:aus"}, {3, 1, "Balken:333"},
    };
    for (const Fall& f : faelle) {
        protokoll->aufrufe.clear();
        ZeichneFortschrittsbalken(lauf, f.maximum, true);
        EXPECT_TRUE(protokoll->aufrufe.empty());
        ZeigeFortschritt(lauf, f.wert);
        ASSERT_EQ(protokoll->aufrufe.size(), 1u);
        EXPECT_EQ(protokoll->aufrufe[0], f.erwartet) << f.maximum << " " << f.wert;
    }
    // A new step restarts the bar at 0 with its maximum.
    protokoll->aufrufe.clear();
    ZeigeFortschrittText(lauf, "Liest", 10);
    EXPECT_EQ(protokoll->aufrufe, (std::vector<std::string>{"Text:Fortschritt:Liest", "Balken:aus"}));
    ZeigeFortschritt(lauf, 10);
    EXPECT_EQ(protokoll->aufrufe.back(), "Balken:1000");
    // Without a window nothing happens.
    lauf.Fortschrittsfenster.reset();
    ZeigeFortschritt(lauf, 5);
    ZeigeProjekt(lauf, u"P");
}

TEST_F(Ablauf, InfoKnopfZeigtDieInfobox) {
    struct Info : Infoanzeige {
        std::vector<std::string>* log;
        void Laden() override { log->push_back("Laden"); }
        void ZeigeModal() override { log->push_back("ZeigeModal"); }
    };
    std::vector<std::string> log;
    lauf.Fenster.Info = [&log](DialogDeFrIt&) {
        auto i = std::make_unique<Info>();
        i->log = &log;
        return i;
    };
    cmdInfo_Click(lauf);
    EXPECT_EQ(log, (std::vector<std::string>{"Laden", "ZeigeModal"}));
}

}  // namespace
