// TestTechnisch_Parameter.cpp: the check of the four parameters in their
// order, their values and the catalogue mode, and the probe of the error file.
#include <sys/stat.h>
#include <unistd.h>

#include "checker/technisch/parameter_test.h"
#include "support/recording_files.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

TEST_F(Parameter, PruefreihenfolgeTabelle) {
    const std::string f = datei, e = fehler, c = tmp / "kat";
    struct Fall {
        std::string zeile;
        int32_t rc;
    };
    const Fall faelle[] = {
        {"", 1001},
        {Gut(), 0},
        {"FILE=" + f + " Dialog=DE- ERRORFILE=" + e + " CaTaLoG=" + c, 0},
        {"file=" + f + " dialog=de unsinn errorfile=" + e + " catalog=" + c, 1001},
        {"file=" + f + " dialog=de bogus=1 errorfile=" + e + " catalog=" + c, 1002},
        {"unsinn bogus=1", 1001},        // the first bad token decides
        {"bogus=1 unsinn", 1002},
        {"\"file\"=" + f + " dialog=de", 1002},  // a name with quotes is no name
        {"fi le=" + f, 1001},                    // "fi" has no "="
        {"dialog=de errorfile=" + e + " catalog=" + c, 1001},
        {"file= dialog=de errorfile=" + e + " catalog=" + c, 1001},
        {Gut("", "en"), 1004},
        {Gut("", "en-"), 1004},
        {Gut("", "d e"), 1001},                  // splits into "dialog=d" and "e"
        {Gut(tmp / "fehlt.01s", "it-"), 1003},
        {"file=" + f + " dialog=de errorfile=" + f + " catalog=" + c, 1005},
        {"file=" + f + " dialog=de errorfile= catalog=" + c, 1005},
        {"file=" + f + " dialog=de errorfile=" + c + " catalog=" + c, 1005},
        {"file=" + f + " dialog=de errorfile=" + tmp / "fehlt/out.xml" + " catalog=" + c, 1005},
        {"file=" + f + " dialog=de errorfile=" + tmp / "*.xml" + " catalog=" + c, 1005},
        {"file=" + f + " dialog=de errorfile=" + tmp / "o?t.xml" + " catalog=" + c, 1005},
        {"file=" + f + " dialog=de errorfile=" + e + " catalog=", 1006},
        {"file=" + f + " dialog=de errorfile=" + e, 1006},
        {"file=" + f + " dialog=de errorfile=" + e + " catalog=" + tmp / "fehlt", 1006},
        {"file=*1 dialog=de errorfile=" + e + " catalog=" + c, 0},
        {"file=*1 dialog=de errorfile=" + e + " catalog=" + tmp / "fehlt", 1006},
        {"dialog=de errorfile=" + e + " catalog=" + c + " file=\"", 1003},  // a lone quote: empty value
        {"file=\"\" dialog=de errorfile=" + e + " catalog=" + c, 1003},
    };
    for (const Fall& fall : faelle) EXPECT_EQ(Pruefe(fall.zeile), fall.rc) << fall.zeile;
    // The probes of all these checks left nothing behind.
    EXPECT_FALSE(fs::exists(fehler));
}

TEST_F(Parameter, WerteUndModus) {
    ASSERT_EQ(Pruefe("FILE=" + datei + " Dialog=Fr- errorfile=" + fehler + " catalog=" + tmp / "kat/"), 0);
    EXPECT_EQ(lauf.Austauschdateipfad, datei);
    EXPECT_EQ(lauf.Dialogparameter, "Fr-");  // the value keeps its case
    EXPECT_EQ(lauf.Sprache, 2);
    EXPECT_TRUE(lauf.OhneDialog);
    EXPECT_FALSE(lauf.Spezialmodus);
    EXPECT_EQ(lauf.Veravuvmodus, 1);  // a folder, also with a trailing separator
    ASSERT_EQ(Pruefe("file=" + datei + " dialog=de errorfile=" + fehler + " catalog=" + tmp / "kat\\"), 0);
    EXPECT_EQ(lauf.Veravuvmodus, 1);  // the backslash as the separator

    ASSERT_EQ(Pruefe("file=" + datei + " dialog=it errorfile=" + fehler + " catalog=" + tmp / "kat.bin"), 0);
    EXPECT_EQ(lauf.Veravuvmodus, 2);
    EXPECT_FALSE(lauf.OhneDialog);
    EXPECT_EQ(lauf.Sprache, 3);

    // A name given twice: the later value wins.
    ASSERT_EQ(Pruefe("file=a.sia file=" + datei + " dialog=de errorfile=" + fehler + " catalog=" +
                     tmp / "kat"),
              0);
    EXPECT_EQ(lauf.Austauschdateipfad, datei);

    // The special mode does not look for the file.
    ASSERT_EQ(Pruefe("file=*9 dialog=de errorfile=" + fehler + " catalog=" + tmp / "kat"), 0);
    EXPECT_TRUE(lauf.Spezialmodus);
    EXPECT_EQ(lauf.Austauschdateipfad, "*9");

    // A value may hold further "=" signs.
    EXPECT_EQ(Pruefe("file=a=b dialog=de"), 1003);
    EXPECT_EQ(lauf.Austauschdateipfad, "a=b");
}

TEST_F(Parameter, WertInAnfuehrungszeichenBehaeltSeinLeerzeichen) {
    const std::string mitLeer = tmp / "a b.01s";
    WriteBytes(mitLeer, "A");
    const std::string zeile = BaueBefehlszeile({"file=" + mitLeer, "dialog=de", "errorfile=" + fehler,
                                                "catalog=" + tmp / "kat"});
    EXPECT_EQ(Pruefe(zeile), 0);
    EXPECT_EQ(lauf.Austauschdateipfad, mitLeer);
    // Only the first and last character go, whatever the last one is.
    EXPECT_EQ(Pruefe("dialog=de file=\"abc"), 1003);
    EXPECT_EQ(lauf.Austauschdateipfad, "ab");
    EXPECT_EQ(Pruefe("dialog=\"de\" file=\""), 1003);
    EXPECT_EQ(lauf.Austauschdateipfad, "");
    EXPECT_EQ(lauf.Dialogparameter, "de");
}

TEST_F(Parameter, ProbeLaesstVorhandenesUnberuehrt) {
    // A hidden file is no "file" to the check, a dangling link names nothing:
    // the probe must neither empty nor remove what stands there, nor create the
    // link's target.
    const std::string versteckt = tmp / ".versteckt.xml";
    WriteBytes(versteckt, "Inhalt");
    const std::string ziel = tmp / "ziel.xml";
    const std::string link = tmp / "link.xml";
    ASSERT_EQ(::symlink(ziel.c_str(), link.c_str()), 0);
    const std::string kat = tmp / "kat";
    for (const std::string& e : {versteckt, link}) {
        EXPECT_EQ(Pruefe("file=" + datei + " dialog=de errorfile=" + e + " catalog=" + kat), 1005) << e;
    }
    EXPECT_EQ(ReadBytes(versteckt), "Inhalt");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(ziel));

    // An existing file under the name: refused before any probe, and unchanged.
    const std::string vorhanden = tmp / "vorhanden.xml";
    WriteBytes(vorhanden, "alt");
    EXPECT_EQ(Pruefe("file=" + datei + " dialog=de errorfile=" + vorhanden + " catalog=" + kat), 1005);
    EXPECT_EQ(ReadBytes(vorhanden), "alt");

    // A creatable name: the probe answers false and leaves nothing behind.
    lauf.Fehlerdateipfad = fehler;
    EXPECT_FALSE(TesteFehlerdatei(lauf));
    EXPECT_FALSE(fs::exists(fehler));
    lauf.Fehlerdateipfad = "/dev/null";
    EXPECT_TRUE(TesteFehlerdatei(lauf));
    EXPECT_TRUE(fs::exists("/dev/null"));
    lauf.Fehlerdateipfad = "";
    EXPECT_TRUE(TesteFehlerdatei(lauf));
}

TEST_F(Parameter, ProbeGehtDurchDieDateischicht) {
    // Creation and removal both go through the file layer, so its fake sees them.
    testutil::RecordingFiles dateien;
    plat::SetFiles(&dateien);
    lauf.Fehlerdateipfad = fehler;
    EXPECT_FALSE(TesteFehlerdatei(lauf));
    plat::SetFiles(nullptr);
    EXPECT_EQ(dateien.Of("CreateExclusive"), std::vector<std::string>{"CreateExclusive " + fehler});
    EXPECT_EQ(dateien.Of("KillIfSame"), std::vector<std::string>{"KillIfSame " + fehler});
    EXPECT_FALSE(fs::exists(fehler));
}

TEST_F(Parameter, PlatzhalterImFehlerdateinamenOhneAuflistung) {
    // A name with "*" or "?" is refused before anything looks at the disk
    // under it: a listing of such a pattern could take its time.
    testutil::RecordingFiles dateien;
    plat::SetFiles(&dateien);
    for (const std::string name : {"out*.xml", "o?t.xml", "*"}) {
        dateien.Clear();
        EXPECT_EQ(Pruefe("file=" + datei + " dialog=de errorfile=" + tmp / name + " catalog=" + tmp / "kat"), 1005)
            << name;
        for (const std::string& aufruf : dateien.Calls())
            EXPECT_EQ(aufruf.find(name), std::string::npos) << aufruf;
    }
    plat::SetFiles(nullptr);
}

}  // namespace
