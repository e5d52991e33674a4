// TestInhalt_Kopf.cpp: the content test of the header and end records, the
// header values it keeps, the units of the file's language, the order of its
// findings.
#include "checker/fenster/DialogDeFrIt.h"
#include "checker/inhalt/TestInhalt_Ablauf.h"
#include "checker/orvalis_test.h"

using namespace content_test;
using namespace orvalis;

namespace {

TEST_F(Inhalt, OhneBefundUndGetrimmteKopfwerte) {
    ExchangeFile d;
    d.header.Field("A:21-22", "P26").Field("A:23", "  Schulhaus ").Field("A:24a-d", "D1");
    d.trailer.Field("Z:21-22", "P26").Field("Z:23", "  Schulhaus");
    EXPECT_TRUE(Pruefe(d).empty());
    EXPECT_EQ(lauf.ProjektID, u"P26");
    EXPECT_EQ(lauf.Projektname, u"  Schulhaus");  // right-trimmed only
    EXPECT_EQ(lauf.DokumentID, u"D1");
    EXPECT_EQ(lauf.Dokumentname, u"Baumeisterarbeiten");
    EXPECT_EQ(lauf.Softwarehersteller, u"Muster Software AG");
    EXPECT_EQ(lauf.Softwarename, u"Devis Plus");
    EXPECT_EQ(lauf.Dateisprache, 1);
}

TEST_F(Inhalt, EinheitenNachDateisprache) {
    const std::u16string erwartet[] = {
        u" St Pr m m2 m3 kg t h d Wo Mt l hl S Kb Kr Ro % %o kJ pl gl LE ",
        u" p pa m m2 m3 kg t h d se ms l hl sa su br ro % %o kJ f gl up ",
        u" pz pa m m2 m3 kg t h d st ms l hl sa se ca ro % %o kJ ac gl up ",
    };
    for (int32_t sprache = 1; sprache <= 3; ++sprache) {
        // The language of the error texts (German here) does not choose the units.
        ExchangeFile d(11, sprache);
        EXPECT_TRUE(Pruefe(d).empty());
        EXPECT_EQ(lauf.Dateisprache, sprache);
        EXPECT_EQ(lauf.Sprache, 1);
        EXPECT_EQ(lauf.Einheitenliste, erwartet[sprache - 1]);
    }
}

// One field of the header or end record changed; the findings expected, in
// the order reported. The file has one record between A and Z, so the header
// is line 0 and the end record line 2.
struct Kopffall {
    const char* name;
    char record;  // 'A' or 'Z'
    const char* feld;
    const char* wert;
    std::vector<Befund> befunde;  // number, line, column
};

void PrintTo(const Kopffall& f, std::ostream* aus) { *aus << f.name; }

class KopfUndSchluss : public Inhalt, public ::testing::WithParamInterface<Kopffall> {};

TEST_P(KopfUndSchluss, Befunde) {
    const Kopffall& f = GetParam();
    ExchangeFile d;
    d.Add('B', '0').Number("B0:2a", 1);
    Record& r = f.record == 'A' ? d.header : d.trailer;
    r.Field(f.feld, f.wert);
    EXPECT_EQ(Pruefe(d), f.befunde);
}

constexpr int32_t A = 0, Z = 2;
Befund F(int32_t nummer, int32_t zeile, int32_t spalte = 0) { return Befund{nummer, zeile, spalte, 0, 0}; }

const Kopffall kKopffaelle[] = {
    {"DokumentcodeLeer", 'A', "A:13", "", {F(3101, A)}},  // 3003 is reported, never recorded
    {"DokumentcodeUnbekannt", 'A', "A:13", "I", {F(3101, A)}},
    {"DokumentcodeKlein", 'A', "A:13", "b", {F(3101, A)}},
    {"DokumentcodeL", 'A', "A:13", "L", {}},
    {"StatusLeer", 'A', "A:14", "", {F(3002, A, 45), F(3102, A)}},
    {"StatusE", 'A', "A:14", "E", {F(3102, A)}},
    {"StatusD", 'A', "A:14", "D", {}},
    {"BezugC", 'A', "A:12", "C", {F(3103, A)}},
    {"BezugB", 'A', "A:12", "B", {}},
    {"ProjektIDLeer", 'A', "A:21-22", "", {F(3002, A, 82), F(3104, Z)}},
    {"ProjektIDMitStern", 'A', "A:21-22", "P*", {F(3001, A, 82), F(3104, Z)}},
    {"ProjektIDMitBlankVorn", 'A', "A:21-22", " P2026", {F(3001, A, 82), F(3104, Z)}},
    {"DokumentIDLeer", 'A', "A:24a-d", "", {F(3002, A, 123)}},
    {"ProjektnameLeer", 'A', "A:23", "", {F(3105, Z)}},
    {"HerstellerLeer", 'A', "A:24f", "", {F(3002, A, 168)}},
    {"VersionLeer", 'A', "A:24g", "", {F(3002, A, 188)}},
    {"SoftwarenameLeer", 'A', "A:24h", "", {F(3002, A, 208)}},
    {"DatumKeineZiffern", 'A', "A:2", "14.12.", {F(3001, A, 2)}},
    {"DatumLeer", 'A', "A:2", "", {F(3002, A, 2)}},
    {"DatumUeberlauf", 'A', "A:2", "991399", {}},
    {"BlattzahlNichtZiffern", 'A', "A:20", "12", {F(3001, A, 75)}},
    {"FeldA16Leerstelle", 'A', "A:16-18", "1 1", {F(3001, A, 59)}},
    {"ProjektIDZAnders", 'Z', "Z:21-22", "P2027", {F(3104, Z)}},
    {"ProjektIDZLeer", 'Z', "Z:21-22", "", {F(3104, Z)}},
    {"ProjektIDZMitStern", 'Z', "Z:21-22", "P*", {F(3001, Z, 82), F(3104, Z)}},
    {"ProjektnameZAnders", 'Z', "Z:23", "Schulhaus Riedmatt 2", {F(3105, Z)}},
    {"ZDatumLeer", 'Z', "Z:2", "", {F(3002, Z, 2)}},
    {"ZDatum3Falsch", 'Z', "Z:3", "1412x6", {F(3001, Z, 8)}},
    {"ZDatum3Leer", 'Z', "Z:3", "", {}},
    {"Z24eLeer", 'Z', "Z:24e", "", {}},
    {"ZBlattzahlFalsch", 'Z', "Z:20", "x", {F(3001, Z, 75)}},
};

INSTANTIATE_TEST_SUITE_P(Tabelle, KopfUndSchluss, ::testing::ValuesIn(kKopffaelle),
                         [](const ::testing::TestParamInfo<Kopffall>& i) { return std::string(i.param.name); });

TEST_F(Inhalt, MusterLeistungsverzeichnis) {
    struct Fall {
        const char* dokumentId;
        const char* projektId;
        std::vector<int32_t> nummern;
    };
    const Fall faelle[] = {
        {"K1234567", "P2026", {}},
        {"k1234567", "P2026", {3111}},
        {"K123456", "P2026", {3111}},
        {"K12345678", "P2026", {3111}},
        {"KK234567", "P2026", {3111}},
        {"K1234567", "P20261", {3112}},
        {"K1234567", "", {3002, 3112}},  // blank project id: 3002 when read, then 3112
        {"", "P2026", {3002, 3111}},
    };
    for (const Fall& f : faelle) {
        ExchangeFile d;
        d.header.Field("A:13", "A").Field("A:24a-d", f.dokumentId).Field("A:21-22", f.projektId);
        d.trailer.Field("Z:21-22", f.projektId);
        EXPECT_EQ(Nummern(d), f.nummern) << f.dokumentId << " / " << f.projektId;
    }
}

TEST_F(Inhalt, KopfMeldetInDerReihenfolgeDerFelder) {
    // Read in table order, all fields before the checks: the readers' findings
    // first (project id 82, status 45, maker 168), then 3101 and 3102, and the
    // end record's findings after the header's.
    ExchangeFile d;
    d.header.Field("A:21-22", "").Field("A:13", "X").Field("A:14", "").Field("A:24f", "");
    d.trailer.Field("Z:2", "");
    const std::vector<Befund> erwartet = {B(3002, 0, 82),  B(3002, 0, 45), B(3002, 0, 168), B(3101, 0),
                                          B(3102, 0),      B(3002, 1, 2),  B(3104, 1)};
    EXPECT_EQ(Pruefe(d), erwartet);
}

}  // namespace
