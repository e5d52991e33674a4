// The catalogue comparison through the real program: a generated exchange
// file against a generated catalogue, one run per number of the comparison;
// a folder and a container giving the same error file; the chapters of the
// file's language under another dialog language; and hostile chapters that
// must end in 6101 without taking the program's memory.
#include <functional>

#include "checker/orvalis_program.h"
#include "checker/orvalis_test.h"
#include "support/vzk_samples.h"

using namespace orvalis_test;

namespace {

// The value of an attribute of an element, or empty.
std::string Attribut(const std::string& element, const std::string& name) {
    const size_t p = element.find(" " + name + "=\"");
    if (p == std::string::npos) return {};
    const size_t von = p + name.size() + 3;
    return element.substr(von, element.find('"', von) - von);
}

// Number (N) and position (I) of each finding of an error file, in order.
std::vector<std::string> Fehler(const std::string& fehlerdatei) {
    std::vector<std::string> liste;
    for (size_t p = fehlerdatei.find("<Error "); p != std::string::npos; p = fehlerdatei.find("<Error ", p + 1)) {
        const std::string e = fehlerdatei.substr(p, fehlerdatei.find("/>", p) - p);
        liste.push_back(Attribut(e, "N") + " " + Attribut(e, "I"));
    }
    return liste;
}

// The error file without the date and time of the run.
std::string OhneZeitpunkt(std::string fehlerdatei) {
    for (const std::string element : {"Date", "Time"}) {
        const size_t von = fehlerdatei.find("<" + element + ">");
        const std::string ende = "</" + element + ">";
        const size_t bis = fehlerdatei.find(ende, von);
        if (von != std::string::npos && bis != std::string::npos) fehlerdatei.erase(von, bis + ende.size() - von);
    }
    return fehlerdatei;
}

// "chapter.ppp.ppp" as the error file writes a finding without a line.
std::string Stelle(int32_t kapitel, int32_t position) {
    char s[32];
    std::snprintf(s, sizeof s, "%03d.%03d.%03d", kapitel, position / 1000, position % 1000);
    return s;
}

class Katalogvergleich : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(ProgramPath())) << "build the ORVALIS target first: " << ProgramPath();
        arbeit = tmp / "arbeit";
        kat = tmp / "kat";
        fs::create_directories(arbeit);
        fs::create_directories(kat);
    }
    // Runs the program on the file against the catalogue location; answers
    // the error file (empty when none was written).
    // With gemessen, ergebnis tells the most memory the program held.
    std::string Pruefe(const sia451::ExchangeFile& datei, const std::string& katalog,
                       const std::string& dialog = "de-", bool gemessen = false) {
        const std::string pfad = tmp / "lv.01s", fehler = tmp / ("fehler" + std::to_string(++laeufe) + ".xml");
        WriteBytes(pfad, datei.Text());
        const std::vector<std::string> argumente = {"file=" + pfad, "dialog=" + dialog, "errorfile=" + fehler,
                                                    "catalog=" + katalog};
        ergebnis = gemessen ? RunOrvalisMeasured(arbeit, argumente) : RunOrvalis(arbeit, argumente);
        EXPECT_EQ(ergebnis.status, 0) << ergebnis.err;
        return fs::exists(fehler) ? ReadBytes(fehler) : std::string();
    }
    std::string Sammeldatei(const std::vector<vzk::Kapitel>& kapitel) {
        const std::string pfad = tmp / "katalog.dat";
        WriteBytes(pfad, vzk::Container(kapitel));
        return pfad;
    }
    TempFolder tmp;
    std::string arbeit, kat;
    RunResult ergebnis;
    int laeufe = 0;
};

TEST_F(Katalogvergleich, PassendesBeispielOhneFehler) {
    const vzk::Sample b = vzk::MatchingSample();
    vzk::WriteFolder(kat, b.catalogue);
    const std::string fehlerdatei = Pruefe(b.file, kat);
    EXPECT_NE(fehlerdatei.find("<Errors>0</Errors><Warnings>0</Warnings>"), std::string::npos) << fehlerdatei;
    EXPECT_EQ(Fehler(fehlerdatei), std::vector<std::string>());
}

class JedeNummer : public Katalogvergleich, public ::testing::WithParamInterface<vzk::ComparisonCase> {};

TEST_P(JedeNummer, GenauDieserBefund) {
    const vzk::ComparisonCase& f = GetParam();
    vzk::Sample b = vzk::MatchingSample();
    f.change(b);
    vzk::WriteFolder(kat, b.catalogue);
    EXPECT_EQ(Fehler(Pruefe(b.file, kat)),
              std::vector<std::string>{std::to_string(f.number) + " " + Stelle(f.chapter, f.position)});
}

INSTANTIATE_TEST_SUITE_P(Katalog, JedeNummer, ::testing::ValuesIn(vzk::CasesByNumber()),
                         [](const ::testing::TestParamInfo<vzk::ComparisonCase>& info) { return info.param.name; });

TEST_F(Katalogvergleich, OrdnerUndSammeldateiGebenDieselbeFehlerdatei) {
    const vzk::Sample b = vzk::SampleWithFindings();
    vzk::WriteFolder(kat, b.catalogue);
    const std::string ordner = Pruefe(b.file, kat);
    const std::string sammeldatei = Pruefe(b.file, Sammeldatei(b.catalogue));
    EXPECT_EQ(Fehler(ordner).size(), 5u) << ordner;
    EXPECT_EQ(OhneZeitpunkt(ordner), OhneZeitpunkt(sammeldatei));
}

TEST_F(Katalogvergleich, FranzoesischeDateiLaedtFranzoesischeKapitel) {
    // The dialog is German; the file is French. The French chapter 242 lacks
    // the position, the German one has it: only a French chapter can give the
    // finding, whose text is in the dialog's language.
    vzk::Sample fr = vzk::MatchingSample(2);
    fr.catalogue[1].H[0].U[0].N = 102;
    const vzk::Sample de = vzk::MatchingSample(1);
    vzk::WriteFolder(kat, fr.catalogue);
    vzk::WriteFolder(kat, de.catalogue);
    const std::string fehlerdatei = Pruefe(fr.file, kat, "de-");
    EXPECT_EQ(Fehler(fehlerdatei), std::vector<std::string>{"6201 " + Stelle(242, 211101)});
    EXPECT_NE(fehlerdatei.find("T=\"Position im VZK nicht vorhanden\""), std::string::npos) << fehlerdatei;
}

// Hostile chapters in place of chapter 242: the run ends with 6101 for it,
// holding far less memory than the chapter claims.
struct Feindlich {
    std::string name;
    std::function<void(const std::string& ordner)> schreibe;  // into the catalogue folder
};

class FeindlichesKapitel : public Katalogvergleich, public ::testing::WithParamInterface<Feindlich> {};

constexpr long kHoechstensKiB = 200 * 1024;

TEST_P(FeindlichesKapitel, Endet6101) {
    const vzk::Sample b = vzk::MatchingSample();
    vzk::WriteFolder(kat, {b.catalogue[0]});
    GetParam().schreibe(kat);
    EXPECT_EQ(Fehler(Pruefe(b.file, kat, "de-", true)), std::vector<std::string>{"6101 " + Stelle(242, 0)});
    EXPECT_GT(ergebnis.maxRssKiB, 0);
    EXPECT_LT(ergebnis.maxRssKiB, kHoechstensKiB);
}

INSTANTIATE_TEST_SUITE_P(
    Katalog, FeindlichesKapitel,
    ::testing::Values(
        Feindlich{"Kapiteldatei300MBDuenn",
                  [](const std::string& ordner) {
                      vzk::WriteSparseFile(ordner + "/N121242.nvk",
                                               vzk::Compress(vzk::MatchingSample().catalogue[1]),
                                               int64_t(300) << 20);
                  }},
        Feindlich{"ExpansionUeberEinTebibyte",
                  [](const std::string& ordner) {
                      WriteBytes(ordner + "/N121242.nvk", vzk::ExpansionBomb(242, 2012, 1));
                  }},
        Feindlich{"HunderttausendVerschachtelteElemente",
                  [](const std::string& ordner) {
                      WriteBytes(ordner + "/N121242.nvk", vzk::Nested(242, 2012, 1, 100000));
                  }}),
    [](const ::testing::TestParamInfo<Feindlich>& info) { return info.param.name; });

TEST_F(Katalogvergleich, BaumbombeEndet6101InnerhalbVon64MB) {
    // 21 kB whose phrase stands for 16 million empty elements, just under the
    // bound of the expanded length: the elements are counted before anything
    // is expanded.
    const vzk::Sample b = vzk::MatchingSample();
    vzk::WriteFolder(kat, {b.catalogue[0]});
    WriteBytes(kat + "/N121242.nvk", vzk::TreeBomb(242, 2012, 1, 4000, 4000));
    EXPECT_EQ(Fehler(Pruefe(b.file, kat, "de-", true)), std::vector<std::string>{"6101 " + Stelle(242, 0)});
    EXPECT_GT(ergebnis.maxRssKiB, 0);
    EXPECT_LT(ergebnis.maxRssKiB, 64 * 1024);
}

TEST_F(Katalogvergleich, OhneSpeicherBeimLadenExit2OhneFehlerdatei) {
    if (UnderAddressSanitizer()) GTEST_SKIP() << "an address-space bound cannot work under the address sanitizer";
    const vzk::Sample b = vzk::MatchingSample();
    vzk::WriteFolder(kat, b.catalogue);
    const std::string lv = tmp / "lv.01s";
    WriteBytes(lv, b.file.Text());
    const auto lauf = [&](const std::string& fehlerdatei, size_t grenze) {
        return RunOrvalis(arbeit, {"file=" + lv, "dialog=de-", "errorfile=" + fehlerdatei, "catalog=" + kat}, {}, grenze);
    };
    // The smallest bound on the address space, in steps of 8 MB, under which
    // the run with the sample's chapters goes through without a finding.
    size_t grenze = 0;
    for (size_t mb = 8; mb <= 1024 && grenze == 0; mb += 8) {
        const std::string fehlerdatei = tmp / ("probe" + std::to_string(mb) + ".xml");
        if (lauf(fehlerdatei, mb << 20).status == 0 && Fehler(ReadBytes(fehlerdatei)).empty()) grenze = mb << 20;
    }
    ASSERT_NE(grenze, 0u);
    // Chapter 242 again, with 60 MB of text behind its positions (one phrase
    // of a megabyte, sixty times): a good chapter, but its expansion does not
    // fit 24 MB more.
    vzk::Kapitel k = b.catalogue[1];
    k.texts = "@";
    std::string koerper = vzk::Xml(k);
    koerper.replace(koerper.find('@'), 1, std::string(60, '\x01'));
    const std::string woerterbuch = "\x01" + std::string(size_t(1) << 20, 'x') + "\n";
    const int64_t laenge = 30 + static_cast<int64_t>(woerterbuch.size() + 1 + koerper.size());
    const int64_t entpackt = int64_t(60) << 20;
    WriteBytes(kat + "/N121242.nvk",
               vzk::Raw(vzk::HeaderChars(242, 2012, 1, laenge, entpackt), woerterbuch, koerper));
    const std::string fehlerdatei = tmp / "fehler.xml";
    const RunResult e = lauf(fehlerdatei, grenze + (size_t(24) << 20));
    EXPECT_EQ(e.status, 2) << e.err;
    EXPECT_NE(e.err.find("ORVALIS: Out of memory"), std::string::npos) << e.err;
    for (const auto& eintrag : fs::directory_iterator(tmp.path()))  // nor under a temporary name
        EXPECT_EQ(eintrag.path().filename().string().find("fehler"), std::string::npos) << eintrag.path();
    // Without the bound the chapter loads: the run finds nothing.
    EXPECT_EQ(Fehler(Pruefe(b.file, kat)), std::vector<std::string>());
}

TEST_F(Katalogvergleich, FeindlicheEintraegeDerSammeldatei) {
    const vzk::Sample b = vzk::MatchingSample();
    const std::string gut = vzk::Compress(b.catalogue[0]);
    const std::vector<std::string> feindlich = {
        vzk::ExpansionBomb(242, 2012, 1),
        vzk::Nested(242, 2012, 1, 100000),
    };
    for (const std::string& eintrag : feindlich) {
        const std::string pfad = tmp / "katalog.dat";
        WriteBytes(pfad, vzk::Container({gut, eintrag}));
        EXPECT_EQ(Fehler(Pruefe(b.file, pfad, "de-", true)), std::vector<std::string>{"6101 " + Stelle(242, 0)});
        EXPECT_LT(ergebnis.maxRssKiB, kHoechstensKiB);
    }
    // An entry that claims 300 MB, in a sparse container of that size.
    const std::string pfad = tmp / "gross.dat";
    vzk::WriteSparseFile(
        pfad, gut + vzk::WithLengthField(vzk::Compress(b.catalogue[1]), "314572800"),
        static_cast<int64_t>(gut.size()) + 314572800);
    EXPECT_EQ(Fehler(Pruefe(b.file, pfad, "de-", true)), std::vector<std::string>{"6101 " + Stelle(242, 0)});
    EXPECT_LT(ergebnis.maxRssKiB, kHoechstensKiB);
}

TEST_F(Katalogvergleich, Spezialmodus) {
    vzk::WriteFolder(kat, vzk::MatchingSample().catalogue);
    const std::string liste = tmp / "liste.xml";
    RunResult e = RunOrvalis(arbeit, {"file=*1", "dialog=de-", "errorfile=" + liste, "catalog=" + kat});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(ReadBytes(liste),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><ORVALIS><Worksections>"
              "<Worksection N=\"241\" V=\"2012\" A=\"3\" T=\"Ortbetonbau\" Z=\"Ausgabe 2012\"/>"
              "<Worksection N=\"242\" V=\"2012\" A=\"3\" T=\"Mauerwerk\"/></Worksections></ORVALIS>");
    for (const std::string code : {"2", "01"}) {
        const std::string keine = tmp / ("keine" + code + ".xml");
        e = RunOrvalis(arbeit, {"file=*" + code, "dialog=de", "errorfile=" + keine, "catalog=" + kat});
        EXPECT_FALSE(fs::exists(keine)) << code;
        EXPECT_EQ(e.err, "") << code;  // no window, no message
    }
}

// The entry length of a container with a plus sign before its digits: the
// walk steps over the entry by it and the expansion reads it alike, so the
// chapters load and are listed.
TEST_F(Katalogvergleich, PlusVorDerEintragslaengeLaedtUndListet) {
    const vzk::Sample b = vzk::MatchingSample();
    std::vector<std::string> eintraege;
    for (const vzk::Kapitel& k : b.catalogue) {
        const std::string roh = vzk::Compress(k);
        eintraege.push_back(vzk::WithLengthField(roh, "+" + roh.substr(13, 8)));
    }
    const std::string pfad = tmp / "katalog.dat";
    WriteBytes(pfad, vzk::Container(eintraege));
    const std::string fehlerdatei = Pruefe(b.file, pfad);
    EXPECT_NE(fehlerdatei.find("<Errors>0</Errors><Warnings>0</Warnings>"), std::string::npos) << fehlerdatei;
    EXPECT_EQ(Fehler(fehlerdatei), std::vector<std::string>());

    const std::string liste = tmp / "liste.xml";
    const RunResult e = RunOrvalis(arbeit, {"file=*1", "dialog=de-", "errorfile=" + liste, "catalog=" + pfad});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(ReadBytes(liste),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><ORVALIS><Worksections>"
              "<Worksection N=\"241\" V=\"2012\" A=\"3\" T=\"Ortbetonbau\" Z=\"Ausgabe 2012\"/>"
              "<Worksection N=\"242\" V=\"2012\" A=\"3\" T=\"Mauerwerk\"/></Worksections></ORVALIS>");
}

// A container entry whose language character is no number fails the chapter
// list as a whole, whatever language it stands for; loading only compares the
// key, so a test run is not touched by it.
TEST_F(Katalogvergleich, SprachzeichenOhneZifferLeertDieKapitelliste) {
    const vzk::Sample b = vzk::MatchingSample();
    std::vector<std::string> eintraege;
    for (const vzk::Kapitel& k : b.catalogue) eintraege.push_back(vzk::Compress(k));
    vzk::Kapitel fremd = b.catalogue[0];
    fremd.number = 243;
    eintraege.push_back(vzk::Compress(fremd, vzk::StandardPhrases(), {"CF11", {}, "x"}));
    const std::string pfad = tmp / "katalog.dat";
    WriteBytes(pfad, vzk::Container(eintraege));

    const std::string liste = tmp / "liste.xml";
    const RunResult e = RunOrvalis(arbeit, {"file=*1", "dialog=de-", "errorfile=" + liste, "catalog=" + pfad});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(ReadBytes(liste),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><ORVALIS><Worksections>"
              "</Worksections></ORVALIS>");
    EXPECT_EQ(Fehler(Pruefe(b.file, pfad)), std::vector<std::string>());
}

}  // namespace
