// TestInhalt_B.cpp: the content test of the B records, declarations (B0),
// codes with their sequences (B1 to B6), the primary variants and the cost
// accounts (B9).
#include "checker/inhalt/TestInhalt.h"
#include "checker/inhalt/TestInhalt_B.h"
#include "checker/orvalis_test.h"

using namespace content_test;
using namespace orvalis;

namespace {

// ---- Through the whole check -------------------------------------------------------

ExchangeFile MitStrukturen(std::initializer_list<int32_t> strukturen, int32_t formatversion = 11) {
    ExchangeFile d(formatversion);
    for (int32_t s : strukturen) d.Add('B', '0').Number("B0:2a", s);
    return d;
}

TEST_F(Inhalt, RealistischeDateiOhneBefund) {
    for (int32_t version : {0, 11}) {
        const ExchangeFile d = sia451::RealisticFile(version);
        EXPECT_EQ(Pruefe(d), std::vector<Befund>()) << "format version " << version;
        EXPECT_EQ(lauf.KAGListe.size(), 3u);
        ASSERT_EQ(lauf.OGLListe.size(), 2u);
        EXPECT_EQ(lauf.OGLListe[0].Code, u"GEB1");
        ASSERT_EQ(lauf.OGLListe[0].Positionsstandorte.size(), 2u);
        EXPECT_EQ(lauf.OGLListe[0].Positionsstandorte[1].Code, u"OG");
        EXPECT_EQ(lauf.OGLListe[0].Positionsstandorte[1].Reihenfolge, 2);
        EXPECT_EQ(lauf.EKGListe.size(), 3u);
        EXPECT_EQ(lauf.Einrichtungstypliste.size(), 2u);
        ASSERT_EQ(lauf.Variantengruppenliste.size(), 2u);
        // Version 0 sorts the groups by code, later versions keep the file order.
        EXPECT_EQ(lauf.Variantengruppenliste[0].Code, version == 0 ? u"FAR" : u"MAT");
        const int32_t far = SucheVariantengruppe(lauf, u"FAR");
        ASSERT_GE(far, 0);
        EXPECT_EQ(lauf.Variantengruppenliste[static_cast<size_t>(far)].Primaervariante, u"WEI");
        EXPECT_EQ(lauf.Variantengruppenliste[static_cast<size_t>(far)].Varianten.size(), 2u);
        EXPECT_EQ(lauf.Kostenkontenliste.size(), version == 0 ? 3u : 0u);
    }
}

TEST_F(Inhalt, KostenkontenStehenVorDenDeklarationen) {
    // With format version 0 the B9 records, whose columns 2 to 4 are blank, sort
    // before the B0 records: a file in key order has them first. Tested in
    // that order, each of their codes would be undeclared (3271, 3274, 3275,
    // 3276, 3277, 3280); they are tested after the other B records instead.
    const ExchangeFile d = sia451::RealisticFile(0);
    const int32_t ersterB9 = d.LineOf([](const std::string& r) { return r[0] == 'B' && r[41] == '9'; });
    const int32_t ersterB0 = d.LineOf([](const std::string& r) { return r[0] == 'B' && r[41] == '0'; });
    EXPECT_EQ(ersterB9, 1);
    EXPECT_GT(ersterB0, ersterB9 + 2);
    EXPECT_TRUE(Pruefe(d).empty());
    ASSERT_EQ(lauf.Kostenkontenliste.size(), 3u);
    EXPECT_EQ(lauf.Kostenkontenliste[0].OGL, u"*");  // in the order of the records
    EXPECT_EQ(lauf.Kostenkontenliste[2].Variante, u"BET");

    // The file put in the other order is refused by the technical test.
    ExchangeFile falsch = d;
    falsch.sort = false;
    bool ok = true;
    orvalis_test::Pruefe(lauf, falsch, tmp / "b.01s", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(orvalis_test::Nummern(Befunde()), std::vector<int32_t>{2022});
}

TEST_F(Inhalt, KostenkontenNurMitFormatversion0) {
    ExchangeFile d = MitStrukturen({1}, 11);
    d.Add(Record::Raw(Record('B', '9').Set(82, "999").Text()));
    bool ok = false;
    const std::vector<Befund> b = orvalis_test::Pruefe(lauf, d, tmp / "b.01s", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(b, std::vector<Befund>{B(2041, -1)});  // from the technical test only
    EXPECT_TRUE(lauf.Kostenkontenliste.empty());
}

TEST_F(Inhalt, GliederungenDeklarieren) {
    struct Fall {
        const char* name;
        const char* s;      // B0:2a
        const char* jahr;   // B0:2c
        const char* norm;   // B0:10
        std::vector<int32_t> nummern;
        bool deklariert;
    };
    const Fall faelle[] = {
        {"KAG mit Norm", "001", "05", "eKGK", {}, true},
        {"EKG mit Norm", "003", "12", "EKG", {}, true},
        {"OGL mit Jahr", "002", "05", "", {3202}, true},
        {"OGL mit Norm", "002", "", "X", {3202}, true},
        {"Einrichtung mit Jahr 00", "004", "00", "", {}, true},
        {"Varianten mit Norm", "005", "", "NORM", {3202}, true},
        {"Struktur 6", "006", "", "", {3201}, false},
        {"Struktur 0", "000", "", "", {3201}, false},
        {"Struktur leer", "", "", "", {3002, 3201}, false},
        {"Struktur ungueltig", "1 1", "", "", {3001, 3201}, false},
        {"Jahr ungueltig", "002", "5", "", {3001}, true},  // read as 0: no 3202
    };
    for (const Fall& f : faelle) {
        ExchangeFile d;
        d.Add('B', '0').Field("B0:2a", f.s).Field("B0:2c", f.jahr).Field("B0:10", f.norm);
        EXPECT_EQ(Nummern(d), f.nummern) << f.name;
        const bool irgendeine = lauf.KAGDeklariert || lauf.OGLDeklariert || lauf.EKGDeklariert || lauf.EinrichtungstypenDeklariert ||
                                lauf.VariantenDeklariert;
        EXPECT_EQ(irgendeine, f.deklariert) << f.name;
    }
    // Each number declares its own structure.
    Pruefe(MitStrukturen({2, 5}));
    EXPECT_TRUE(lauf.OGLDeklariert && lauf.VariantenDeklariert);
    EXPECT_FALSE(lauf.KAGDeklariert || lauf.EKGDeklariert || lauf.EinrichtungstypenDeklariert);
}

TEST_F(Inhalt, KostenartOhneDeklaration) {
    // Not added: a later reference to the code finds it undefined.
    ExchangeFile d;
    d.Add('B', '1').Number("B1:2a", 1).Field("B1:21", "211").Field("B1:23", "Baumeister");
    const int32_t z = LineOfRecord(d, 'B', '1', 82, "211");
    EXPECT_EQ(Pruefe(d), std::vector<Befund>{B(3222, z)});
    EXPECT_TRUE(lauf.KAGListe.empty());
    lauf.KAGDeklariert = true;
    EXPECT_FALSE(KAGDefiniert(lauf, u"211"));
}

TEST_F(Inhalt, CodesUndStrukturnummern) {
    // One record after the declarations of all five structures; the findings
    // on its line.
    struct Fall {
        const char* name;
        Record record;
        std::vector<Befund> befunde;  // columns; the line is filled in
    };
    auto b = [](char sub) { return Record('B', sub); };
    const Fall faelle[] = {
        {"B1 Struktur 2", b('1').Number("B1:2a", 2).Field("B1:21", "211").Field("B1:23", "T"), {Befund{3221}}},
        {"B1 ohne Code", b('1').Number("B1:2a", 1).Field("B1:23", "T"), {Befund{3002, 0, 82}}},
        {"B1 ohne Titel", b('1').Number("B1:2a", 1).Field("B1:21", "211"), {}},
        {"B2 Struktur 1", b('2').Number("B2:2a", 1).Field("B2:6", "G1").Number("B2:20", 1), {Befund{3211}}},
        {"B2 ohne Code", b('2').Number("B2:2a", 2).Number("B2:20", 1), {Befund{3002, 0, 18}}},
        {"B2 ohne Reihenfolge", b('2').Number("B2:2a", 2).Field("B2:6", "G1"), {}},
        {"B2 Reihenfolge falsch", b('2').Number("B2:2a", 2).Field("B2:6", "G1").Field("B2:20", "1"),
         {Befund{3001, 0, 75}}},
        {"B2 Standort ohne Code", b('2').Number("B2:2a", 2).Field("B2:6", "G9").Field("B2:7", "EG"), {Befund{3214}}},
        {"B3 Struktur 2", b('3').Number("B3:2a", 2).Field("B3:22", "C1"), {Befund{3231}}},
        {"B4 Struktur 5", b('4').Number("B4:2a", 5).Field("B4:24b", "HZ"), {Befund{3261}}},
        {"B5 Struktur 4", b('5').Number("B5:2a", 4).Field("B5:8", "MAT").Field("B5:24c-d", "BET"), {Befund{3241}}},
        {"B5 ohne Primaervariante", b('5').Number("B5:2a", 5).Field("B5:8", "MAT"),
         {Befund{3002, 0, 135}, Befund{3291}}},
        {"B6 Struktur 6", b('6').Number("B6:2a", 6).Field("B6:8", "MAT").Field("B6:9", "BET"), {Befund{3251}}},
        {"B6 ohne Gruppe", b('6').Number("B6:2a", 5).Field("B6:8", "MAT").Field("B6:9", "BET"), {Befund{3252}}},
        {"B6 ohne Variante", b('6').Number("B6:2a", 5).Field("B6:8", "MAT"), {Befund{3002, 0, 33}, Befund{3252}}},
    };
    for (const Fall& f : faelle) {
        ExchangeFile d = MitStrukturen({1, 2, 3, 4, 5});
        d.Add(f.record);
        const int32_t z = d.LineOf([&](const std::string& r) { return r == f.record.Text(); });
        std::vector<Befund> erwartet = f.befunde;
        for (Befund& e : erwartet) e.zeile = z;
        EXPECT_EQ(Pruefe(d), erwartet) << f.name;
    }
}

TEST_F(Inhalt, NichtDeklarierteStrukturen) {
    ExchangeFile d;
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "GEB1").Number("B2:20", 1);
    d.Add('B', '3').Number("B3:2a", 3).Field("B3:22", "C1");
    d.Add('B', '4').Number("B4:2a", 4).Field("B4:24b", "HZ01").Number("B4:20", 1);
    d.Add('B', '5').Number("B5:2a", 5).Field("B5:8", "MAT").Field("B5:24c-d", "BET").Number("B5:20", 1);
    // A B6 record looks for its group whether or not structure 5 is declared.
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "MAT").Field("B6:9", "BET").Number("B6:20", 1);
    EXPECT_EQ(Pruefe(d), (std::vector<Befund>{B(3212, 1), B(3232, 2), B(3262, 3), B(3242, 4), B(3252, 5)}));
    EXPECT_TRUE(lauf.OGLListe.empty() && lauf.EKGListe.empty() && lauf.Einrichtungstypliste.empty() &&
                lauf.Variantengruppenliste.empty());
}

TEST_F(Inhalt, GleicheReihenfolgen) {
    // Three object structure codes, all with the sequence 10: the second gives
    // 3219 once, the third twice; all three are added.
    ExchangeFile d = MitStrukturen({2, 4, 5});
    for (const char* c : {"A1", "A2", "A3"}) d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", c).Number("B2:20", 10);
    // Position locations compare among themselves, per object structure code:
    // EG and OG of A1 both 1 (3219), UG of A2 also 1 (nothing).
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "A1").Field("B2:7", "EG").Number("B2:20", 1);
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "A1").Field("B2:7", "OG").Number("B2:20", 1);
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "A2").Field("B2:7", "UG").Number("B2:20", 1);
    // Sequence 0 is none: never the same.
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "A4").Number("B2:20", 0);
    d.Add('B', '2').Number("B2:2a", 2).Field("B2:6", "A5").Number("B2:20", 0);
    d.Add('B', '4').Number("B4:2a", 4).Field("B4:24b", "E1").Number("B4:20", 3);
    d.Add('B', '4').Number("B4:2a", 4).Field("B4:24b", "E2").Number("B4:20", 3);
    d.Add('B', '5').Number("B5:2a", 5).Field("B5:8", "G1").Field("B5:24c-d", "V1").Number("B5:20", 7);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "G1").Field("B6:9", "V1").Number("B6:20", 2);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "G1").Field("B6:9", "V2").Number("B6:20", 2);
    d.Add('B', '5').Number("B5:2a", 5).Field("B5:8", "G2").Field("B5:24c-d", "V1").Number("B5:20", 7);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "G2").Field("B6:9", "V1").Number("B6:20", 2);

    auto zeile = [&d](char sub, int32_t spalte, const std::string& text) { return LineOfRecord(d, 'B', sub, spalte, text); };
    const int32_t a2 = d.LineOf([](const std::string& r) { return r.compare(17, 12, "A2          ") == 0; });
    const int32_t a3 = zeile('2', 18, "A3");
    const int32_t og = zeile('2', 18, "A1    OG");
    const std::vector<Befund> erwartet = {
        B(3219, a2),           B(3219, a3), B(3219, a3), B(3219, og),
        B(3269, zeile('4', 129, "E2")),
        // With a format version from 11 all B5 records come before the B6 records.
        B(3249, zeile('5', 30, "G2")),
        B(3259, zeile('6', 30, "G1 V2")),
    };
    EXPECT_EQ(Pruefe(d), erwartet);
    EXPECT_EQ(lauf.OGLListe.size(), 5u);
    EXPECT_EQ(lauf.OGLListe[0].Positionsstandorte.size(), 2u);
    EXPECT_EQ(lauf.Einrichtungstypliste.size(), 2u);
    EXPECT_EQ(lauf.Variantengruppenliste.size(), 2u);
    EXPECT_EQ(lauf.Variantengruppenliste[0].Varianten.size(), 2u);
}

TEST_F(Inhalt, Primaervarianten) {
    ExchangeFile d = MitStrukturen({5});
    // G1 names a variant it has; G2 names V9, which none of its variants is,
    // and so does G3: both are reported on the line of the first B5 record
    // that names V9, the record of G2.
    d.Add('B', '5').Number("B5:2a", 5).Field("B5:8", "G1").Field("B5:24c-d", "V1").Number("B5:20", 1);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "G1").Field("B6:9", "V1").Number("B6:20", 1);
    d.Add('B', '5').Number("B5:2a", 5).Field("B5:8", "G2").Field("B5:24c-d", "V9").Number("B5:20", 2);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "G2").Field("B6:9", "V1").Number("B6:20", 1);
    d.Add('B', '5').Number("B5:2a", 5).Field("B5:8", "G3").Field("B5:24c-d", "V9").Number("B5:20", 3);
    d.Add('B', '5').Number("B5:2a", 5).Field("B5:8", "G4").Field("B5:24c-d", "v1").Number("B5:20", 4);
    d.Add('B', '6').Number("B6:2a", 5).Field("B6:8", "G4").Field("B6:9", "V1").Number("B6:20", 1);
    const int32_t g2 = LineOfRecord(d, 'B', '5', 30, "G2");
    const int32_t g4 = LineOfRecord(d, 'B', '5', 30, "G4");
    EXPECT_EQ(Pruefe(d), (std::vector<Befund>{B(3291, g2), B(3291, g2), B(3291, g4)}));
}

TEST_F(Inhalt, PrimaervarianteOhneB5RecordOhneZeile) {
    // Unit case: a group whose primary variant no B5 record of the file names.
    Pruefe(MitStrukturen({5}));
    lauf.Fehlereintraege.clear();
    VariantengruppeEintrag g;
    g.Code = u"G1";
    g.Primaervariante = u"V1";
    lauf.Variantengruppenliste.push_back(g);
    PruefePrimaervarianten(lauf);
    EXPECT_EQ(Befunde(), std::vector<Befund>{B(3291, -1)});
}

// ---- Cost accounts ---------------------------------------------------------------------

struct Kontofall {
    const char* name;
    std::vector<std::pair<const char*, const char*>> felder;
    std::vector<Befund> befunde;  // columns; the line is filled in
};

void PrintTo(const Kontofall& f, std::ostream* aus) { *aus << f.name; }

class Kostenkonten : public Inhalt, public ::testing::WithParamInterface<Kontofall> {};

TEST_P(Kostenkonten, Befunde) {
    const Kontofall& f = GetParam();
    ExchangeFile d = sia451::RealisticFile(0);
    Record r('B', '9');
    for (const auto& [feld, wert] : f.felder) r.Field(feld, wert);
    d.Add(r);
    const int32_t z = d.LineOf([&](const std::string& t) { return t == r.Text(); });
    std::vector<Befund> erwartet = f.befunde;
    for (Befund& e : erwartet) e.zeile = z;
    EXPECT_EQ(Pruefe(d), erwartet);
    EXPECT_EQ(lauf.Kostenkontenliste.size(), 4u);  // added whatever was found
}

const Kontofall kKontofaelle[] = {
    {"AllesLeer", {}, {}},
    {"OGLUnbekannt", {{"B9:6", "GEB3"}}, {Befund{3271}}},
    {"OGLJoker", {{"B9:6", "G*"}}, {}},
    {"OGLJokerOhneTreffer", {{"B9:6", "X*"}}, {Befund{3271}}},
    {"OGLJokerInDerMitte", {{"B9:6", "G*1"}}, {Befund{3001, 0, 18}}},  // compared up to its "*"
    {"PSLOhneOGL", {{"B9:7", "EG"}}, {Befund{3272}}},
    {"PSLMitOGLJoker", {{"B9:6", "K1*"}, {"B9:7", "EG"}}, {Befund{3271}, Befund{3273}}},
    {"PSLMitOGLJokerBekannt", {{"B9:6", "GEB*"}, {"B9:7", "EG"}}, {Befund{3273}}},
    {"PSLUnbekannt", {{"B9:6", "GEB2"}, {"B9:7", "OG"}}, {Befund{3274}}},
    {"PSLBekannt", {{"B9:6", "GEB2"}, {"B9:7", "EG"}}, {}},
    {"PSLJoker", {{"B9:6", "GEB1"}, {"B9:7", "*"}}, {}},
    {"KAGUnbekannt", {{"B9:21", "311"}}, {Befund{3275}}},
    {"KAGJoker", {{"B9:21", "22*"}}, {}},
    {"EKGUnbekannt", {{"B9:22", "C3"}}, {Befund{3276}}},
    {"GruppeUnbekannt", {{"B9:8", "XYZ"}}, {Befund{3277}}},
    {"VarianteOhneGruppe", {{"B9:9", "BET"}}, {Befund{3278}}},
    {"VarianteMitGruppenjoker", {{"B9:8", "M*"}, {"B9:9", "BET"}}, {Befund{3279}}},
    {"VarianteUnbekannt", {{"B9:8", "MAT"}, {"B9:9", "WEI"}}, {Befund{3280}}},
    {"VarianteJoker", {{"B9:8", "FAR"}, {"B9:9", "*"}}, {}},
    {"MengeMitMinus", {{"B9:14", "-"}, {"B9:15", "0000000012500"}}, {}},
    {"MengeOhneBetrag", {{"B9:14", "-"}}, {Befund{3282}}},
    {"MengeFalschesZeichenOhneBetrag", {{"B9:14", "x"}}, {Befund{3281}, Befund{3282}}},
    {"MengeFalschesZeichen", {{"B9:14", "x"}, {"B9:15", "0000000000001"}}, {Befund{3281}}},
    {"MengeOhneZeichen", {{"B9:15", "0000000000001"}}, {Befund{3283}}},
    {"MengeNichtZiffern", {{"B9:14", "+"}, {"B9:15", "12.5"}}, {Befund{3001, 0, 46}}},
    {"PreisOhneBetrag", {{"B9:18", "+"}}, {Befund{3285}}},
    {"PreisFalschesZeichen", {{"B9:18", "*"}}, {Befund{3284}, Befund{3285}}},
    {"PreisOhneZeichen", {{"B9:19", "000000001000"}}, {Befund{3286}}},
    {"AllesFalsch",
     {{"B9:6", "X1"}, {"B9:7", "P"}, {"B9:21", "9"}, {"B9:22", "9"}, {"B9:8", "Q"}, {"B9:9", "R"},
      {"B9:15", "1"}, {"B9:19", "1"}},
     {Befund{3001, 0, 46}, Befund{3001, 0, 63}, Befund{3271}, Befund{3274}, Befund{3275}, Befund{3276},
      Befund{3277}, Befund{3280}, Befund{3283}, Befund{3286}}},
};

INSTANTIATE_TEST_SUITE_P(Tabelle, Kostenkonten, ::testing::ValuesIn(kKontofaelle),
                         [](const ::testing::TestParamInfo<Kontofall>& i) { return std::string(i.param.name); });

// ---- Unit cases on one record ---------------------------------------------------------------

class BRecord : public Inhalt {
protected:
    void SetUp() override {
        Inhalt::SetUp();
        lauf.AktuelleZeile = 5;
    }
    void Teste(const Record& r, void (*test)(Laufzustand&)) {
        lauf.AktuellerRecord = orvalis_test::AlsRecord(r);
        test(lauf);
    }
    std::vector<int32_t> Gemeldet() const { return orvalis_test::Nummern(Befunde()); }
};

TEST_F(BRecord, DoppelteCodesWerdenNichtAufgenommen) {
    // Two records with the same code have the same sort key, so the technical
    // test stops such a file (2021); the record tests still refuse the second.
    lauf.KAGDeklariert = lauf.EKGDeklariert = lauf.OGLDeklariert = true;
    lauf.EinrichtungstypenDeklariert = lauf.VariantenDeklariert = true;
    const Record kag = Record('B', '1').Number("B1:2a", 1).Field("B1:21", "211");
    Teste(kag, TesteKAG);
    Teste(kag, TesteKAG);
    const Record ekg = Record('B', '3').Number("B3:2a", 3).Field("B3:22", "C1");
    Teste(ekg, TesteEKG);
    Teste(ekg, TesteEKG);
    const Record ogl = Record('B', '2').Number("B2:2a", 2).Field("B2:6", "G1").Number("B2:20", 4);
    Teste(ogl, TesteOGL);
    Teste(Record('B', '2').Number("B2:2a", 2).Field("B2:6", "G2").Number("B2:20", 4), TesteOGL);  // 3219
    // The duplicate of G1, sequence 4 too: found at the first entry, before G2.
    Teste(ogl, TesteOGL);
    const Record psl = Record('B', '2').Number("B2:2a", 2).Field("B2:6", "G1").Field("B2:7", "EG").Number("B2:20", 1);
    Teste(psl, TesteOGL);
    Teste(psl, TesteOGL);
    const Record e = Record('B', '4').Number("B4:2a", 4).Field("B4:24b", "HZ").Number("B4:20", 1);
    Teste(e, TesteEinrichtungstypen);
    Teste(e, TesteEinrichtungstypen);
    const Record g = Record('B', '5').Number("B5:2a", 5).Field("B5:8", "MAT").Field("B5:24c-d", "B").Number("B5:20", 1);
    Teste(g, TesteVariantengruppen);
    Teste(g, TesteVariantengruppen);
    const Record v = Record('B', '6').Number("B6:2a", 5).Field("B6:8", "MAT").Field("B6:9", "B").Number("B6:20", 1);
    Teste(v, TesteVarianten);
    Teste(v, TesteVarianten);
    EXPECT_EQ(Gemeldet(), (std::vector<int32_t>{3223, 3233, 3219, 3213, 3215, 3263, 3243, 3253}));
    EXPECT_EQ(lauf.KAGListe.size(), 1u);
    EXPECT_EQ(lauf.EKGListe.size(), 1u);
    EXPECT_EQ(lauf.OGLListe.size(), 2u);
    EXPECT_EQ(lauf.OGLListe[0].Positionsstandorte.size(), 1u);
    EXPECT_EQ(lauf.Einrichtungstypliste.size(), 1u);
    ASSERT_EQ(lauf.Variantengruppenliste.size(), 1u);
    EXPECT_EQ(lauf.Variantengruppenliste[0].Varianten.size(), 1u);
}

TEST_F(BRecord, StrukturnummerVorDeklaration) {
    // A wrong structure number stops before the declared flag is looked at.
    Teste(Record('B', '2').Number("B2:2a", 3).Field("B2:6", "G1"), TesteOGL);
    Teste(Record('B', '2').Number("B2:2a", 2).Field("B2:6", "G1"), TesteOGL);
    EXPECT_EQ(Gemeldet(), (std::vector<int32_t>{3211, 3212}));
    EXPECT_TRUE(lauf.OGLListe.empty());
}

TEST_F(BRecord, LiestAlleFelderVorDenPruefungen) {
    // A B2 record with every field wrong: the readers report in table order
    // (2a, 6, 20; the title's 3003 is not recorded), then the check.
    Teste(Record('B', '2').Field("B2:2a", "x").Field("B2:20", "1 2"), TesteOGL);
    EXPECT_EQ(Befunde(),
              (std::vector<Befund>{B(3001, 5, 2), B(3002, 5, 18), B(3001, 5, 75), B(3211, 5)}));
}

}  // namespace
