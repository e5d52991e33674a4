// Main_Start.cpp, Test.cpp: the start procedure with its window and exit
// status, the test sequence it runs with its abort points, the command line
// rebuilt from the arguments and split, and the message on bad parameters.
#include <sys/stat.h>

#include <algorithm>

#include "checker/start/Main_Start.h"
#include "checker/start/ablauf_test.h"
#include "checker/technisch/parameter_test.h"
#include "support/vzk_samples.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {


// A full run with the window open: the four stages run in this order, the error file is written,
// and the window is loaded, shown, given the transfer file and an empty project text, and closed
// last. No message box appears.
TEST_F(Ablauf, StufenInIhrerReihenfolge) {
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "veravuv", "schreibe"}));
    EXPECT_EQ(lauf.Programmversion, "3.5");
    EXPECT_TRUE(fs::exists(fehler));
    // The window: loaded, shown, filled, closed.
    const auto& a = protokoll->aufrufe;
    // ASSERT rather than EXPECT, so that a short call list stops the test before a[0] to a[3] are
    // indexed.
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(a[0], "Laden");
    EXPECT_EQ(a[1], "Zeigen");
    EXPECT_EQ(a[2], "Text:Austauschdatei:" + datei);
    EXPECT_EQ(a[3], "Text:Projekt:");
    EXPECT_EQ(a.back(), "Schliessen");
    EXPECT_NE(std::find(a.begin(), a.end(), "Text:Fortschritt:Schreibt Fehlerprotokoll"), a.end());
    // The flag reads false once Main has returned, even though the window was shown during the
    // run.
    EXPECT_FALSE(lauf.Fortschrittsfenster);
    EXPECT_TRUE(ui->boxes.empty());
}

// The progress step text follows the dialog language: "fr" gives the French text for writing the
// error log.
TEST_F(Ablauf, FranzoesischerSchrittText) {
    lauf.Befehlszeile = (Zeile("fr"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    const auto& a = protokoll->aufrufe;
    EXPECT_NE(std::find(a.begin(), a.end(), "Text:Fortschritt:Journal des erreurs - Transcription en cours"),
              a.end());
}

// A failed technical test skips the content and catalogue stages. The error file is still written,
// but without the "Schreibt Fehlerprotokoll" progress step that a full run shows.
TEST_F(Ablauf, TechnischerTestStopptDieInhaltstests) {
    technischOk = false;
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "schreibe"}));
    const auto& a = protokoll->aufrufe;
    EXPECT_EQ(std::find(a.begin(), a.end(), "Text:Fortschritt:Schreibt Fehlerprotokoll"), a.end());
}

// abbruchIn makes the content stage press the abort button. Answering No lets the run go on as if
// nothing had happened: all four stages run. The question is asked once, with Yes/No and No as the
// default button.
TEST_F(Ablauf, AbbruchNeinAendertNichts) {
    abbruchIn = "inhalt";
    ui->answers = {plat::vbNo};
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "veravuv", "schreibe"}));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, "Soll der Test abgebrochen werden?");
    EXPECT_EQ(ui->boxes[0].style, plat::vbYesNo | plat::vbDefaultButton2);
    // The title is compared after BoxTitle, with that of an empty caption.
    EXPECT_EQ(plat::BoxTitle(ui->boxes[0].title), plat::BoxTitle(""));  // no caption of its own
}

// Yes during the content stage ends the run right after that stage with ExitAbgebrochen. There is
// no catalogue comparison and no error file, the question is in Italian for "it", and the window
// is still closed last.
TEST_F(Ablauf, AbbruchJaImInhaltstest) {
    abbruchIn = "inhalt";
    ui->answers = {plat::vbYes};
    lauf.Befehlszeile = (Zeile("it"));
    EXPECT_EQ(Main(lauf, teststufen), ExitAbgebrochen);
    EXPECT_TRUE(lauf.Abbruch);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt"}));
    EXPECT_FALSE(fs::exists(fehler));
    EXPECT_EQ(ui->boxes.at(0).prompt, "Il test deve venir interrotto?");
    EXPECT_EQ(protokoll->aufrufe.back(), "Schliessen");
}

// An abort during the catalogue comparison likewise skips writing the error file.
TEST_F(Ablauf, AbbruchJaImKatalogvergleich) {
    abbruchIn = "veravuv";
    ui->answers = {plat::vbYes};
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitAbgebrochen);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "veravuv"}));
    EXPECT_FALSE(fs::exists(fehler));
}

// This technical stage presses the abort button itself and then reports failure. A failed
// technical test would otherwise still lead to writing (see TechnischerTestStopptDieInhaltstests),
// so the list ending at "technisch" shows that the abort takes precedence.
TEST_F(Ablauf, AbbruchImTechnischenTestOhneFehlerdatei) {
    teststufen.TechnischerTest = [this](Laufzustand& l) {
        stufen.push_back("technisch");
        cmdAbbrechen_Click(l);
        return false;
    };
    ui->answers = {plat::vbYes};
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitAbgebrochen);
    EXPECT_EQ(stufen, std::vector<std::string>{"technisch"});
}

// Testablauf is called directly, without the parameter handling of Main. Catalogue mode 0 leaves
// out the comparison stage, so content is followed straight by writing.
TEST_F(Ablauf, OhneKatalogModusKeinVergleich) {
    lauf.Veravuvmodus = 0;
    teststufen.TechnischerTest = [this](Laufzustand&) { stufen.push_back("technisch"); return true; };
    Testablauf(lauf, teststufen);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "schreibe"}));
}

// A writing stage that writes nothing turns the exit status into ExitNichtGeschrieben, not ExitOk.
TEST_F(Ablauf, NichtGeschriebenIstEinFehlschlag) {
    schreibt = false;
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitNichtGeschrieben);
}

// A dialog value ending in "-" makes the run silent. No window call is made, and the abort button
// set up through abbruchIn asks nothing and sets no abort. DoEvents is never called.
TEST_F(Ablauf, StillerLaufOhneFensterUndOhneFrage) {
    abbruchIn = "inhalt";
    lauf.Befehlszeile = (Zeile("de-"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    EXPECT_TRUE(protokoll->aufrufe.empty());
    EXPECT_TRUE(ui->boxes.empty());  // the button does nothing in a silent run
    EXPECT_FALSE(lauf.Abbruch);
    EXPECT_EQ(ui->doEventsCount, 0);
}

// The real writer is used. The content stage puts a file at the error file path, and the writer
// neither replaces it nor leaves a temporary file behind.
TEST_F(Ablauf, FehlerdateiErsetztKeineDieWaehrendDesLaufsErschien) {
    // Another program puts a file at the error file's path while the check
    // runs: it stays as it is, and the run says it wrote nothing.
    teststufen.SchreibeFehlerprotokoll = EchteStufen().SchreibeFehlerprotokoll;
    teststufen.TesteInhalt = [this](Laufzustand& l) { WriteBytes(l.Fehlerdateipfad, "fremd"); };
    lauf.Befehlszeile = Zeile("de-");
    EXPECT_EQ(Main(lauf, teststufen), ExitNichtGeschrieben);
    EXPECT_EQ(ReadBytes(fehler), "fremd");
    EXPECT_EQ(Namen(tmp.path()), (std::vector<std::string>{"kat", "out.xml", "x.01s"}));  // no temporary file left
}

// laenge counts the whole name: 251 'f' plus ".xml" gives 255. The state is reset and a new
// scripted window is given each round, so that the second run does not see what the first one left
// behind.
TEST_F(Ablauf, FehlerdateinameBisZurGrenzeDesSystems) {
    teststufen.SchreibeFehlerprotokoll = EchteStufen().SchreibeFehlerprotokoll;
    for (size_t laenge : {244u, 255u}) {
        fehler = tmp / (std::string(laenge - 4, 'f') + ".xml");
        lauf.Zuruecksetzen();
        SkriptFensterGeben();
        lauf.Befehlszeile = Zeile("de-");
        EXPECT_EQ(Main(lauf, teststufen), ExitOk) << laenge;
        EXPECT_TRUE(fs::exists(fehler)) << laenge;
    }
}

// Main is called without teststufen here, so the real stages run.
TEST_F(Ablauf, BeispieldateienOhneBefund) {
    // The sample files of the benchmark and the demo: no finding at any size,
    // so that a timed run measures the checks and not the error path.
    struct Fall {
        const char* was;
        size_t anzahl;
        std::vector<std::string> records;
    };
    const Fall faelle[] = {
        {"positions", 20, sia451::SampleRecords(20)},
        {"positions", 60000, sia451::SampleRecords(60000)},
        {"cost accounts", 8, sia451::CostAccountRecords(8)},
        {"cost accounts", 5000, sia451::CostAccountRecords(5000)},
    };
    // The catalogue is rebuilt from the same records each round, so the comparison finds nothing.
    // The old error file is removed, because an existing one is refused as a parameter error.
    for (const Fall& f : faelle) {
        ASSERT_EQ(f.records.size(), f.anzahl) << f.was;
        WriteBytes(datei, sia451::JoinRecords(f.records));
        // With the catalogue that agrees with the file.
        std::error_code ec;
        fs::remove_all(tmp / "kat", ec);
        fs::create_directories(tmp / "kat");
        vzk::WriteFolder(tmp / "kat", vzk::CatalogueFor(f.records));
        fs::remove(fehler, ec);
        lauf.Zuruecksetzen();
        lauf.Befehlszeile = Zeile("de-");
        EXPECT_EQ(Main(lauf), ExitOk) << f.was;
        const std::string xml = ReadBytes(fehler);
        // On failure only the first 2000 characters of the XML are printed.
        EXPECT_NE(xml.find("<Errors>0</Errors><Warnings>0</Warnings>"), std::string::npos) << f.was << xml.substr(0, 2000);
        EXPECT_EQ(xml.find("<Error "), std::string::npos) << f.was << xml.substr(0, 2000);
    }
}

// Every line ends in ExitParameter. gezeigt tells whether one critical OK-only box appears. The
// "-" suffix hides the box for a missing file but not for an unknown language. An existing error
// file gives no box for "fr-".
TEST_F(Ablauf, ParameterfehlerMeldung) {
    struct Fall {
        std::string zeile;
        bool gezeigt;
    };
    const Fall faelle[] = {
        {"", true},
        {"file=" + datei + " dialog=en-", true},            // 1004 is shown even for "-"
        {"file=" + tmp / "fehlt" + " dialog=it-", false},   // 1003 silent
        {"file=" + tmp / "fehlt" + " dialog=it", true},
        {"file=" + datei + " dialog=fr- errorfile=" + datei + " catalog=" + tmp / "kat", false},
        {"bogus=1 dialog=de-", true},
    };
    for (const Fall& f : faelle) {
        lauf.Zuruecksetzen();
        SkriptFensterGeben();
        // The writer only records that it was called, so stufen shows whether any case reached
        // writing.
        teststufen.SchreibeFehlerprotokoll = [this](Laufzustand&) { stufen.push_back("schreibe"); };
        ui->boxes.clear();
        lauf.Befehlszeile = f.zeile;
        EXPECT_EQ(Main(lauf, teststufen), ExitParameter) << f.zeile;
        ASSERT_EQ(ui->boxes.size(), f.gezeigt ? 1u : 0u) << f.zeile;
        if (f.gezeigt) {
            EXPECT_EQ(ui->boxes[0].style, plat::vbOKOnly | plat::vbCritical);
            EXPECT_EQ(plat::BoxTitle(ui->boxes[0].title), plat::BoxTitle(""));  // no caption of its own
        }
    }
    // After all six cases no stage has run, the window was never touched, and no error file
    // exists.
    EXPECT_TRUE(stufen.empty());
    EXPECT_TRUE(protokoll->aufrufe.empty());
    EXPECT_FALSE(fs::exists(fehler));
}

// A file value of "*7" selects the special mode instead of the checks. An unknown code writes
// nothing, runs no stage and opens no window.
TEST_F(Ablauf, Spezialmodus) {
    lauf.Befehlszeile = ("file=*7 dialog=de errorfile=" + fehler + " catalog=" + tmp / "kat");
    EXPECT_EQ(Main(lauf, teststufen), ExitNichtGeschrieben);  // nothing written for an unknown list code
    EXPECT_TRUE(stufen.empty());
    EXPECT_TRUE(protokoll->aufrufe.empty());
}

using Tokens = std::vector<std::string>;

// Only spaces separate tokens, so a tab stays inside a token. Quotes group spaces even in
// mid-token and stay in the token, and an unclosed quote takes the rest of the line. An empty or
// blank line gives one empty token, not none.
TEST(Befehlszeile, TrennerTabelle) {
    struct Fall {
        const char* zeile;
        Tokens tokens;
    };
    const Fall faelle[] = {
        {"", {""}},
        {"   ", {""}},
        {"file=a dialog=de", {"file=a", "dialog=de"}},
        {"  file=a    dialog=de  ", {"file=a", "dialog=de"}},
        {"file=\"a b\" dialog=de", {"file=\"a b\"", "dialog=de"}},
        {"file=a\"b  c\"d x", {"file=a\"b  c\"d", "x"}},
        {"file=a\tdialog=de", {"file=a\tdialog=de"}},
        {"\"offen a b", {"\"offen a b"}},
        {"a=b=c", {"a=b=c"}},
        {"file=\"", {"file=\""}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(TrenneAufrufparameter(std::string(f.zeile)), f.tokens) << f.zeile;
}

// Arguments are joined with single spaces. An empty argument becomes "". One with a space or tab
// is quoted after its first '=' when the name before it has no blank, as in file="a=b c", and is
// otherwise quoted whole, as in "my file=x". An argument that already holds quotes is kept as it
// stands.
TEST(Befehlszeile, AusArgumentenWieWindowsSieGab) {
    struct Fall {
        Tokens argumente;
        const char* zeile;
    };
    const Fall faelle[] = {
        {{}, ""},
        {{"file=/a b/x.01s"}, "file=\"/a b/x.01s\""},
        {{"file=/a/x.01s", "dialog=de"}, "file=/a/x.01s dialog=de"},
        {{""}, "\"\""},
        {{"my file=x"}, "\"my file=x\""},
        {{"file=\"/a b\""}, "file=\"/a b\""},
        {{"a b"}, "\"a b\""},
        {{"file=a\tb"}, "file=\"a\tb\""},
        {{"file=a=b c"}, "file=\"a=b c\""},
    };
    for (const Fall& f : faelle) EXPECT_EQ(BaueBefehlszeile(f.argumente), f.zeile);
    // The splitter then gives one token per argument.
    EXPECT_EQ(TrenneAufrufparameter(BaueBefehlszeile({"file=/a b/x.01s", "dialog=fr"})),
              (Tokens{"file=\"/a b/x.01s\"", "dialog=fr"}));
}

// For 1001 the message lists the four values, each in quotes on its own CRLF line, then a blank
// line, then the text in all three languages. Index 2 of the table is French.
TEST_F(Parameter, Meldungstexte) {
    ASSERT_EQ(Pruefe(""), 1001);
    FehlerERL& texte = lauf.Fehlertabelle;
    EXPECT_EQ(Parametermeldung(lauf, 1001),
              "file=\"\"\r\ndialog=\"\"\r\nerrorfile=\"\"\r\ncatalog=\"\"\r\n\r\n" + texte.FehlerText(1001, 1) +
                  "\r\n" + texte.FehlerText(1001, 2) + "\r\n" + texte.FehlerText(1001, 3));
    EXPECT_EQ(texte.FehlerText(1001, 2), "Problème général de paramétrage au démarrage");

    // 1002: the values as far as read, with their quotes.
    ASSERT_EQ(Pruefe("file=\"a b\" bogus=1 dialog=de"), 1002);
    const std::string m = Parametermeldung(lauf, 1002);
    // Values are shown as read, quotes included, so file="a b" appears as file=""a b"".
    EXPECT_EQ(m.substr(0, m.find("\r\n")), "file=\"\"a b\"\"");
    EXPECT_NE(m.find("\r\n\r\nUnerkannter Parameter\r\nParam"), std::string::npos);

    // 1003: after the quotes are removed, in the language of the run only.
    ASSERT_EQ(Pruefe("file=\"fehlt.01s\" dialog=IT"), 1003);
    // Upper-case "IT" still selects Italian, and 1003 gives the text in that one language only.
    EXPECT_EQ(Parametermeldung(lauf, 1003),
              "file=\"fehlt.01s\"\r\ndialog=\"IT\"\r\nerrorfile=\"\"\r\ncatalog=\"\"\r\n\r\n"
              "File di interscambio dei dati (file SIA451) non trovato");
}

}  // namespace
