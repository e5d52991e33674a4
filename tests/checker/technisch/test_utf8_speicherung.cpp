// UTF8_Speicherung.cpp: the encoding of an exchange file, the UTF-8 mark with
// its date rule at the boundary instants, and the conversion of a line by it.
#include "checker/basis/OS_API.h"
#include "checker/technisch/UTF8_Speicherung.h"
#include "checker/orvalis_test.h"
#include "support/fixed_clock.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

class Kodierung : public Lauf {
protected:
    void Uhr(int y, int mo, int d, int h, int mi, int s) {
        uhr.now = {y, mo, d, h, mi, s};
        plat::SetClock(&uhr);
    }
    testutil::FixedClock uhr;
};

const std::u16string kMarke = {239, 187, 191};

TEST_F(Kodierung, DatumsregelAnDenGrenzen) {
    struct Fall {
        plat::LocalTime zeit;
        bool mitMarke, ohneMarke;
    };
    const Fall faelle[] = {
        {{2026, 12, 14, 12, 0, 0}, false, true},
        {{2098, 12, 31, 23, 59, 59}, false, true},   // last instant before 2099
        {{2099, 1, 1, 0, 0, 0}, true, true},         // both from 1 January 2099
        {{2099, 6, 15, 12, 0, 0}, true, true},
        {{2099, 11, 30, 23, 59, 59}, true, true},    // last instant of both
        {{2099, 12, 1, 0, 0, 0}, true, false},       // only with the mark from December 2099
        {{2150, 1, 1, 0, 0, 0}, true, false},
    };
    for (const Fall& f : faelle) {
        uhr.now = f.zeit;
        plat::SetClock(&uhr);
        std::u16string mit = kMarke + u"A     451-92";
        EXPECT_EQ(PruefeUtf8Kennung(mit, lauf.Utf8Datei), f.mitMarke) << f.zeit.year << "-" << f.zeit.month;
        EXPECT_TRUE(lauf.Utf8Datei);
        EXPECT_EQ(mit, u"A     451-92");
        std::u16string ohne = u"A     451-92";
        EXPECT_EQ(PruefeUtf8Kennung(ohne, lauf.Utf8Datei), f.ohneMarke) << f.zeit.year << "-" << f.zeit.month;
        EXPECT_FALSE(lauf.Utf8Datei);
        EXPECT_EQ(ohne, u"A     451-92");
    }
}

TEST_F(Kodierung, KurzeUndUnvollstaendigeMarke) {
    Uhr(2026, 1, 1, 0, 0, 0);
    for (std::u16string z : {std::u16string(), std::u16string(1, 239), std::u16string{239, 187},
                             std::u16string{239, 187, u'A'}}) {
        const std::u16string vorher = z;
        EXPECT_TRUE(PruefeUtf8Kennung(z, lauf.Utf8Datei));
        EXPECT_FALSE(lauf.Utf8Datei);
        EXPECT_EQ(z, vorher);
    }
}

TEST_F(Kodierung, KonvertiereTextNachMarke) {
    const std::u16string zeile = ZeileAusBytes("\xC3\xA4");
    lauf.Utf8Datei = true;
    EXPECT_EQ(KonvertiereText(lauf.Utf8Datei, zeile), u"\u00E4");
    lauf.Utf8Datei = false;
    // The same two bytes in the DOS code page: 195 and 164.
    EXPECT_EQ(KonvertiereText(lauf.Utf8Datei, zeile).size(), 2u);
}

}  // namespace
