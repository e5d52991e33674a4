// The real program, started as a user starts it, without a display.
#include <sys/stat.h>
#include <regex>

#include "checker/orvalis_program.h"
#include "checker/orvalis_test.h"

using namespace orvalis_test;

namespace {

size_t Eintraege(const std::string& ordner) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(ordner), fs::directory_iterator()));
}

class Programmlauf : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(ProgramPath())) << "build the ORVALIS target first: " << ProgramPath();
        arbeit = tmp / "arbeit";
        ::mkdir(arbeit.c_str(), 0755);
        datei = tmp / "x.01s";
        WriteBytes(datei, "A");
        kat = tmp / "kat";
        ::mkdir(kat.c_str(), 0755);
    }
    TempFolder tmp;
    std::string arbeit, datei, kat;
};

TEST_F(Programmlauf, OhneArgumenteMeldung1001InDreiSprachen) {
    const RunResult e = RunOrvalis(arbeit, {});
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("file=\"\""), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("Allgemeines Problem bei den Aufrufparametern"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("Problème général de paramétrage au démarrage"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("Problema generale con i parametri a richiesta"), std::string::npos) << e.err;
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(Eintraege(arbeit), 0u);
}

TEST_F(Programmlauf, StillOhneAustauschdateiKeineAusgabe) {
    const RunResult e = RunOrvalis(arbeit, {"dialog=it-", "file=" + tmp / "fehlt.01s", "errorfile=out.xml",
                                       "catalog=" + kat});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(Eintraege(arbeit), 0u);
}

TEST_F(Programmlauf, UnerkannteSpracheWirdAuchMitStrichGemeldet) {
    const RunResult e = RunOrvalis(arbeit, {"dialog=en-", "file=" + datei});
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("Unerkannte Dialogsprache (de/fr/it)"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("Lingua di dialogo (de/fr/it) non identificata"), std::string::npos);
}

TEST_F(Programmlauf, VorhandeneFehlerdateiBleibtUnberuehrt) {
    const std::string versteckt = tmp / ".out.xml";
    WriteBytes(versteckt, "alt");
    const RunResult e = RunOrvalis(arbeit, {"file=" + datei, "dialog=fr", "errorfile=" + versteckt, "catalog=" + kat});
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("Fichier d’erreur non valable ou déjà existant"), std::string::npos) << e.err;
    EXPECT_EQ(e.err.find("Ungültige Fehlerdatei"), std::string::npos);  // the run's language only
    EXPECT_EQ(ReadBytes(versteckt), "alt");
}

TEST_F(Programmlauf, PfadMitLeerzeichenAlsEinArgument) {
    const std::string mitLeer = tmp / "a b.01s";
    WriteBytes(mitLeer, "A");
    const std::string aus = tmp / "out.xml";
    const RunResult e = RunOrvalis(arbeit, {"file=" + mitLeer, "dialog=de-", "errorfile=" + aus, "catalog=" + kat});
    // The parameters are accepted; the file is no exchange file (2002), which
    // the error file says.
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
    EXPECT_TRUE(fs::exists(aus));
}

TEST_F(Programmlauf, StillerLaufMachtKeineQtAnwendung) {
    // A display that is not there: making the application object would fail
    // and end the program. A silent run never makes one.
    const std::string aus = tmp / "out.xml";
    const RunResult e = RunOrvalis(arbeit, {"file=" + datei, "dialog=it-", "errorfile=" + aus, "catalog=" + kat},
                              {"DISPLAY=:" + std::to_string(900 + ::getpid() % 90)});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
    EXPECT_TRUE(fs::exists(aus));
}

// A display that cannot be reached (a stale DISPLAY over ssh, cron or sudo) is
// no display: the run with windows goes to the console and does exactly what
// it does without a display, error file included.
TEST_F(Programmlauf, UnerreichbaresDisplayIstKeinDisplay) {
    const std::string ohne = tmp / "ohne.xml", unerreichbar = tmp / "unerreichbar.xml";
    const RunResult a = RunOrvalis(arbeit, {"file=" + datei, "dialog=fr", "errorfile=" + ohne, "catalog=" + kat});
    const RunResult b = RunOrvalis(arbeit, {"file=" + datei, "dialog=fr", "errorfile=" + unerreichbar, "catalog=" + kat},
                              {"DISPLAY=:" + std::to_string(900 + ::getpid() % 90)});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    ASSERT_TRUE(fs::exists(unerreichbar)) << b.err;
    // The two runs may fall either side of a minute (or midnight): the files are the same
    // but for the date and time of the run.
    const auto ohneUhrzeit = [](std::string xml) {
        return std::regex_replace(xml, std::regex("<Date>[^<]*</Date><Time>[^<]*</Time>"), "<Date/><Time/>");
    };
    EXPECT_EQ(ohneUhrzeit(ReadBytes(unerreichbar)), ohneUhrzeit(ReadBytes(ohne)));
    EXPECT_NE(b.err.find("Fichier de transfert: " + datei + "\n"), std::string::npos) << b.err;
    EXPECT_EQ(b.err.find("no windows"), std::string::npos) << b.err;
}

TEST_F(Programmlauf, MitFensterAufDerKonsole) {
    const std::string aus = tmp / "out.xml";
    const RunResult e = RunOrvalis(arbeit, {"FILE=" + datei, "Dialog=FR", "errorfile=" + aus, "catalog=" + kat});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_NE(e.err.find("NVK-Test: SIA451\n"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("Fichier de transfert: " + datei + "\n"), std::string::npos) << e.err;
    EXPECT_TRUE(fs::exists(aus));
    EXPECT_EQ(Eintraege(arbeit), 0u);
}

TEST_F(Programmlauf, SiebzigtausendRecordsMitFremdzeichenEndenMitIhrerFehlerdatei) {
    // A character outside the allowed set in the position field of every
    // record: the technical test reports each line, the content test reports
    // each line again. Sorting that list once overflowed the stack.
    std::vector<std::string> r = sia451::SampleRecords(70000);
    for (size_t k = 1; k + 1 < r.size(); ++k) r[k] = sia451::Record::Raw(r[k]).Set(13, "\x01").Text();
    const std::string lv = tmp / "gross.01s", aus = tmp / "gross.xml";
    WriteBytes(lv, sia451::JoinRecords(r));
    const RunResult e = RunOrvalis(arbeit, {"file=" + lv, "dialog=de-", "errorfile=" + aus, "catalog=" + kat});
    EXPECT_EQ(e.status, 0) << e.err;
    const std::string xml = ReadBytes(aus);
    size_t fehler = 0;
    for (size_t p = xml.find("<Error "); p != std::string::npos; p = xml.find("<Error ", p + 1)) ++fehler;
    EXPECT_GE(fehler, 2 * (r.size() - 2));
    EXPECT_EQ(xml.substr(xml.size() - 9), "</SIA451>");
}

// The sanitizers reserve far more address space than a bound would allow.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMitSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMitSanitizer = true;
#else
constexpr bool kMitSanitizer = false;
#endif
#else
constexpr bool kMitSanitizer = false;
#endif

TEST_F(Programmlauf, OhneSpeicherExit2OhneAusgabe) {
    if (kMitSanitizer) GTEST_SKIP() << "an address-space bound cannot work under the address sanitizer";
    // A U record of 40 MB of control bytes: one finding per byte, more than
    // the run may take under the bound.
    std::string lv = sia451::Kopfrecord().Text() + "\r\nU" + std::string(40u << 20, '\x01') + "\r\n" +
                     sia451::Schlussrecord(3).Text() + "\r\n";
    WriteBytes(tmp / "gross.01s", lv);
    lv.clear();
    lv.shrink_to_fit();
    const std::string aus = tmp / "gross.xml";
    const RunResult e = RunOrvalis(arbeit, {"file=" + tmp / "gross.01s", "dialog=de-", "errorfile=" + aus,
                                       "catalog=" + kat},
                              {}, std::size_t{640} << 20);
    EXPECT_EQ(e.status, 2) << e.err;
    EXPECT_NE(e.err.find("Out of memory"), std::string::npos) << e.err;
    EXPECT_FALSE(fs::exists(aus));
    EXPECT_EQ(Eintraege(tmp.path()), 4u);  // arbeit, kat, x.01s, gross.01s: no temporary file
}

}  // namespace
