// TestVZK.cpp: the catalogue comparison in this process, a built exchange
// file through the technical and the content test, then compared with a
// catalogue folder made by the chapter writer. Each case changes the sample
// pair in one place.
#include <functional>

#include "checker/fenster/Fenster.h"
#include "checker/lauf/Fortschritt.h"
#include "checker/start/Main_Start.h"
#include "checker/veravuv/TestVZK.h"
#include "checker/veravuv/VZKVeravuv.h"
#include "checker/orvalis_test.h"
#include "support/vzk_samples.h"
#include "support/watched_files.h"

using namespace orvalis;
using namespace orvalis_test;
using sia451::Kapitel;
using sia451::Position;
using sia451::Variablenzeile;

namespace {

class Vergleich : public Lauf {
protected:
    void SetUp() override {
        Lauf::SetUp();
        kat = tmp / "kat";
        fs::create_directories(kat);
    }

    // The file through the technical and the content test (which must find
    // nothing), then the comparison with the catalogue written into the
    // folder. Answers the comparison's findings.
    std::vector<Befund> Vergleiche(const sia451::ExchangeFile& datei, const std::vector<vzk::Kapitel>& katalog) {
        vzk::WriteFolder(kat, katalog);
        bool ok = false;
        const std::vector<Befund> inhalt = Pruefe(lauf, datei, tmp / "x.01s", &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(inhalt, std::vector<Befund>()) << "the content test found something";
        lauf.Veravuvpfad = kat;
        lauf.Veravuvmodus = 1;
        lauf.Fehlereintraege.clear();
        TesteVeravuv(lauf, katalog_);
        return Befunde(lauf);
    }
    std::vector<Befund> Vergleiche(const vzk::Sample& b) { return Vergleiche(b.file, b.catalogue); }

    // A finding of the comparison: no line, no column.
    static Befund B(int32_t nummer, int32_t kapitel, int32_t position) {
        return Befund{nummer, -1, 0, kapitel, position};
    }

    static vzk::Unterposition& U241(vzk::Sample& b, int32_t n) { return vzk::Unterposition241(b, n); }

    std::string kat;
    Veravuvkatalog katalog_;
};

TEST_F(Vergleich, PassendesBeispielOhneBefund) {
    for (int32_t sprache : {1, 2, 3}) {
        fs::remove_all(kat);
        fs::create_directories(kat);
        EXPECT_EQ(Vergleiche(vzk::MatchingSample(sprache)), std::vector<Befund>()) << "language " << sprache;
        EXPECT_EQ(lauf.AktuelleZeile, -1);
        EXPECT_EQ(lauf.AktuellesKapitel, 0);
        EXPECT_EQ(lauf.AktuellePosition, 0);
    }
    // The last chapter loaded stays.
    EXPECT_EQ(katalog_.Veravuvkopf.N, 242);
}

TEST_F(Vergleich, JedeNummerAusEinerAenderung) {
    for (const vzk::ComparisonCase& f : vzk::CasesByNumber()) {
        fs::remove_all(kat);
        fs::create_directories(kat);
        vzk::Sample b = vzk::MatchingSample();
        f.change(b);
        EXPECT_EQ(Vergleiche(b), std::vector<Befund>{B(f.number, f.chapter, f.position)}) << f.name;
    }
}

// A variable's lines against a catalogue variable with E = 35 (line 2,
// column 5) or E = 0: the lines, each with its insertion column (0 none).
struct Variablenfall {
    const char* name;
    int32_t E;
    std::vector<std::pair<std::string, int32_t>> zeilen;
    std::vector<int32_t> nummern;
};

TEST_F(Vergleich, TextzeilenGegenDenEinfuegepunkt) {
    const std::vector<Variablenfall> faelle = {
        {"E 35, line 1 not blank", 35, {{"Dicke", 0}}, {6303}},
        {"E 35, a letter in the first four characters of line 2", 35, {{"", 0}, {"   x", 0}}, {6303}},
        {"E 35, line 2 blank before column 5, line 3 free", 35, {{"", 0}, {"    x", 0}, {"frei", 0}}, {}},
        {"E 35, both lines in front not blank", 35, {{"a", 0}, {"b", 0}}, {6303, 6303}},
        {"E 35, insertion point on line 2 column 4", 35, {{"", 0}, {"", 4}}, {6304}},
        {"E 35, insertion point on line 2 column 5", 35, {{"", 0}, {"", 5}}, {}},
        {"E 0, three lines not blank", 0, {{"a", 0}, {"b", 0}, {"c", 0}}, {6302}},
        {"E 0, three lines and an insertion point", 0, {{"a", 0}, {"b", 0}, {"c", 7}}, {6302, 6304}},
        {"E 0, blank lines only", 0, {{"", 0}, {"   ", 0}}, {}},
    };
    for (const Variablenfall& f : faelle) {
        fs::remove_all(kat);
        fs::create_directories(kat);
        vzk::Sample b = vzk::MatchingSample();
        for (size_t i = 0; i < f.zeilen.size(); ++i)
            Variablenzeile(b.file, 241, 111102, 2, static_cast<int32_t>(i + 1), f.zeilen[i].first,
                           f.zeilen[i].second);
        U241(b, 102).V.push_back({2, "", f.E});
        EXPECT_EQ(Nummern(Vergleiche(b)), f.nummern) << f.name;
    }
}

TEST_F(Vergleich, DreiVariablenEinerGruppe) {
    vzk::Sample b = vzk::MatchingSample();
    Variablenzeile(b.file, 241, 111102, 2, 1, "Breite m:", 11);
    Variablenzeile(b.file, 241, 111102, 3, 1, "Hoehe m:", 10);
    U241(b, 102).V[1].A = "M";
    U241(b, 102).V.push_back({2, "M", 1});
    U241(b, 102).V.push_back({3, "M", 1});
    // One for the second variable, two for the third.
    EXPECT_EQ(Vergleiche(b), (std::vector<Befund>{B(6305, 241, 111102), B(6305, 241, 111102), B(6305, 241, 111102)}));
}

TEST_F(Vergleich, TitelOhneUnterpositionFindetKeineVariable) {
    // 111000 exists as soon as main position 111 does; no sub-position is
    // selected, so its variable is not found.
    vzk::Sample b = vzk::MatchingSample();
    Position(b.file, 241, 111000, "Beton");
    Variablenzeile(b.file, 241, 111000, 0, 1, "Beton und Stahlbeton");
    EXPECT_EQ(Vergleiche(b), std::vector<Befund>{B(6301, 241, 111000)});
}

TEST_F(Vergleich, ElterntitelEinerReserveposition) {
    struct Fall {
        const char* name;
        bool titelImFile, hauptpositionImKatalog;
        std::vector<Befund> befunde;
    };
    const std::vector<Fall> faelle = {
        {"parent title nowhere", false, false, {B(6211, 241, 113901)}},
        {"parent title in the catalogue", false, true, {}},
        // The title itself is then compared, and missing from the catalogue.
        {"parent title in the file", true, false, {B(6201, 241, 113000)}},
    };
    for (const Fall& f : faelle) {
        fs::remove_all(kat);
        fs::create_directories(kat);
        vzk::Sample b = vzk::MatchingSample();
        if (f.titelImFile) {
            Position(b.file, 241, 113000, "Reserve");
            Variablenzeile(b.file, 241, 113000, 0, 1, "Reserveleistungen");
        }
        Position(b.file, 241, 113901, "Reserve");
        Variablenzeile(b.file, 241, 113901, 0, 1, "Zusatzleistung");
        if (f.hauptpositionImKatalog) b.catalogue[0].H.push_back({113, 0, {}});
        EXPECT_EQ(Vergleiche(b), f.befunde) << f.name;
    }
}

TEST_F(Vergleich, NurReservekapitelLaedtNichts) {
    sia451::ExchangeFile d = sia451::RealisticFile(11);
    Kapitel(d, 119, 12, "Reserve");
    Position(d, 119, 111101, "Reserve");
    Variablenzeile(d, 119, 111101, 0, 1, "Zusatzleistung");
    Kapitel(d, 291, 12, "Reserve");
    EXPECT_EQ(Vergleiche(d, {}), std::vector<Befund>());
    EXPECT_EQ(katalog_.Veravuvkopf.N, 0);  // nothing was loaded
}

TEST_F(Vergleich, LeererKatalogordner) {
    // One 6101 per chapter, at position 0; no position is compared.
    const vzk::Sample b = vzk::MatchingSample();
    EXPECT_EQ(Vergleiche(b.file, {}), (std::vector<Befund>{B(6101, 241, 0), B(6101, 242, 0)}));
}

TEST_F(Vergleich, KapitelOhnePositionenNurMitTitel) {
    vzk::Sample b = vzk::MatchingSample();
    Kapitel(b.file, 311, 12, "Zimmerarbeiten");
    vzk::Kapitel k;
    k.number = 311;
    k.T = "Holzbau";  // a title that differs is handed over, never recorded
    b.catalogue.push_back(k);
    EXPECT_EQ(Vergleiche(b), std::vector<Befund>());
    EXPECT_EQ(katalog_.Veravuvkopf.N, 311);
}

TEST_F(Vergleich, DieSpracheDerDateiNichtDieDesDialogs) {
    // The run's dialog is German; the catalogue holds the French chapters only.
    const vzk::Sample b = vzk::MatchingSample(2);
    EXPECT_EQ(Vergleiche(b), std::vector<Befund>());
    EXPECT_EQ(lauf.Sprache, 1);
    EXPECT_EQ(katalog_.Veravuvkopf.S, 2);
}

TEST_F(Vergleich, TeilbaumWoDieSucheVorEinemTextAnhaelt) {
    // Indentation, or a text element in front of the main positions, stops the
    // scan: the chapter loads with fewer positions than it holds, and each of
    // the file's positions is missing from it.
    for (int fall = 0; fall < 2; ++fall) {
        fs::remove_all(kat);
        fs::create_directories(kat);
        vzk::Sample b = vzk::MatchingSample();
        if (fall == 0) {
            b.catalogue[1].indented = true;
        } else {
            b.catalogue[1].texts = "Mauerwerk aus Backstein";
            b.catalogue[1].textsFirst = true;
        }
        EXPECT_EQ(Vergleiche(b), std::vector<Befund>{B(6201, 242, 211101)}) << fall;
    }
}

TEST_F(Vergleich, SammeldateiEinmalFuerAlleKapitel) {
    // The sample's chapters with their five findings, and 16 chapters more
    // that hold no position, against a container whose entries for them
    // stand behind a hundred entries of another year: the container is
    // opened once for the whole stage and read about once, not once for each
    // chapter, it is closed when the stage ends, and the findings are those
    // of the folder.
    vzk::Sample b = vzk::SampleWithFindings();
    for (int32_t n = 311; n <= 328; ++n) {
        if (n % 10 == 0 || n % 10 == 9) continue;  // no chapter group, no reserve
        Kapitel(b.file, n, 12, "Kapitel");
        vzk::Kapitel k;
        k.number = n;
        k.T = "Kapitel";
        b.catalogue.push_back(k);
    }
    const std::vector<Befund> ausDemOrdner = Vergleiche(b);
    ASSERT_EQ(ausDemOrdner.size(), 5u);

    std::vector<std::string> eintraege;
    for (int32_t n = 100; n < 200; ++n) {
        vzk::Kapitel k;
        k.number = n;
        k.year = 2011;
        eintraege.push_back(vzk::Compress(k));
    }
    size_t gesucht = 0;
    for (const vzk::Kapitel& k : b.catalogue) {
        eintraege.push_back(vzk::Compress(k));
        gesucht += eintraege.back().size();
    }
    const std::string container = vzk::Container(eintraege);
    WriteBytes(tmp / "katalog.dat", container);
    lauf.Veravuvpfad = tmp / "katalog.dat";
    lauf.Veravuvmodus = 2;
    lauf.Fehlereintraege.clear();
    testutil::WatchedFiles dateien("katalog.dat");
    {
        testutil::ScopedFileLayer eingesetzt(dateien);
        TesteVeravuv(lauf, katalog_);
    }
    EXPECT_EQ(Befunde(lauf), ausDemOrdner);
    EXPECT_EQ(dateien.counters().opened, 1);
    EXPECT_EQ(dateien.counters().open, 0);
    EXPECT_LE(dateien.counters().bytesRead, static_cast<int64_t>(container.size() + gesucht));

    // A chapter loaded by itself afterwards walks the container as before.
    EXPECT_TRUE(katalog_.LadeVeravuvKapitel(lauf, 241, 2012, 1));
}

struct Verzeichnisfall {
    const char* name;
    std::function<std::string(const std::string& k241, const std::string& k242)> container;
    std::vector<Befund> befunde;
};

TEST_F(Vergleich, EinDurchlaufFindetWasJederEinzelneFaende) {
    // The walk for all chapters at once finds for each what a walk for that
    // one alone finds: the first entry with its key, and nothing behind a
    // header that fails or an entry of length 0.
    const vzk::Sample b = vzk::MatchingSample();
    ASSERT_EQ(Vergleiche(b), std::vector<Befund>());
    const std::string k241 = vzk::Compress(b.catalogue[0]), k242 = vzk::Compress(b.catalogue[1]);
    vzk::Kapitel ohne = b.catalogue[1];
    ohne.H.clear();
    const std::string leer242 = vzk::Compress(ohne);  // the file's position is missing from it
    const Befund fehlt241 = B(6101, 241, 0), fehlt242 = B(6101, 242, 0), ohnePosition = B(6201, 242, 211101);
    const std::vector<Verzeichnisfall> faelle = {
        {"both", [](auto a, auto c) { return a + c; }, {}},
        {"the first of two entries with a key wins", [&](auto a, auto c) { return a + c + leer242; }, {}},
        {"the second entry with a key is never read", [&](auto a, auto c) { return a + leer242 + c; },
         {ohnePosition}},
        {"a length that is not a number ends the walk",
         [](auto a, auto c) { return a + vzk::WithLengthField(a, "00000x100") + c; }, {fehlt242}},
        {"an entry of length 0 ends the container",
         [](auto a, auto c) { return vzk::WithLengthField(c, "000000000") + a + c; }, {fehlt241, fehlt242}},
        {"an entry that runs past the end", [](auto a, auto c) { return a + c.substr(0, c.size() - 1); },
         {fehlt242}},
        {"one byte after the last entry", [](auto a, auto c) { return c + a + "C"; }, {}},
    };
    lauf.Veravuvpfad = tmp / "katalog.dat";
    lauf.Veravuvmodus = 2;
    for (const Verzeichnisfall& f : faelle) {
        WriteBytes(lauf.Veravuvpfad, f.container(k241, k242));
        lauf.Fehlereintraege.clear();
        TesteVeravuv(lauf, katalog_);
        EXPECT_EQ(Befunde(lauf), f.befunde) << f.name;
        // Each chapter alone, as a load outside the stage reads it.
        for (const Befund& fehlt : {fehlt241, fehlt242}) {
            const bool erwartet = std::find(f.befunde.begin(), f.befunde.end(), fehlt) == f.befunde.end();
            EXPECT_EQ(katalog_.LadeVeravuvKapitel(lauf, fehlt.kapitel, 2012, 1), erwartet)
                << f.name << " " << fehlt.kapitel;
        }
    }
}

// A progress window that confirms the abort question the first time the
// comparison names a chapter.
class AbbrechendesFenster : public SkriptFenster {
public:
    AbbrechendesFenster(std::shared_ptr<Protokoll> p, Laufzustand& lauf) : SkriptFenster(p), lauf_(lauf) {}
    void SetzeText(Anzeigefeld feld, const std::string& text) override {
        SkriptFenster::SetzeText(feld, text);
        if (text.rfind("Testet VZK-Kapitel", 0) == 0 && !lauf_.Abbruch) cmdAbbrechen_Click(lauf_);
    }

private:
    Laufzustand& lauf_;
};

TEST_F(Vergleich, FortschrittUndAbbruchNachDemErstenKapitel) {
    vzk::Sample b = vzk::MatchingSample();
    Kapitel(b.file, 311, 12, "Zimmerarbeiten");  // not in the catalogue
    vzk::WriteFolder(kat, b.catalogue);
    ASSERT_EQ(Pruefe(lauf, b.file, tmp / "x.01s"), std::vector<Befund>());
    lauf.Veravuvpfad = kat;
    lauf.Veravuvmodus = 1;
    lauf.OhneDialog = false;
    auto protokoll = std::make_shared<SkriptFenster::Protokoll>();
    protokoll->spurbreite = 209;  // 203 twips inside: the bar's width is the value for chapter 241
    ui->answers = {plat::vbYes};
    lauf.Fortschrittsfenster = std::make_unique<AbbrechendesFenster>(protokoll, lauf);
    TesteVeravuv(lauf, katalog_);

    EXPECT_TRUE(lauf.Abbruch);
    EXPECT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(Befunde(lauf), std::vector<Befund>());  // 242 and 311 were not compared
    const std::vector<std::string> erwartet = {
        "Text:Fortschritt:Testet VZK-Kapitel: 241", "Balken:aus",  // the restart
        "Balken:aus",                                                // step 0
        "Balken:45", "Balken:165", "Balken:185", "Balken:200",       // loading
        "Balken:201", "Balken:202", "Balken:203"};                   // the three positions
    EXPECT_EQ(protokoll->aufrufe, erwartet);
}

TEST_F(Vergleich, FortschrittstextInDerDialogsprache) {
    vzk::Sample b = vzk::MatchingSample();
    vzk::WriteFolder(kat, b.catalogue);
    ASSERT_EQ(Pruefe(lauf, b.file, tmp / "x.01s"), std::vector<Befund>());
    lauf.Veravuvpfad = kat;
    lauf.Veravuvmodus = 1;
    lauf.Dialog.SetzeSprache(2);
    auto protokoll = std::make_shared<SkriptFenster::Protokoll>();
    lauf.Fortschrittsfenster = std::make_unique<SkriptFenster>(protokoll);
    TesteVeravuv(lauf, katalog_);
    const auto& a = protokoll->aufrufe;
    EXPECT_NE(std::find(a.begin(), a.end(), "Text:Fortschritt:Chapitre VZF - Test en cours: 242"), a.end());
    EXPECT_EQ(a.back(), "Balken:aus");  // back at 0 at the end
}

}  // namespace
