// The test sequence with its abort points, the start procedure with its window
// and exit status, the progress bar and the abort question.
#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "checker/Fenster.h"
#include "checker/Test.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "orvalis_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

// Fixture that swaps the four test stages for lambdas which log their names in stufen, so each
// test can see how far the sequence got. The window factory hands every window it makes the same
// protokoll, and each call on a window is recorded there.
class Ablauf : public Lauf {
protected:
    void SetUp() override {
        Lauf::SetUp();
        protokoll = std::make_shared<SkriptFenster::Protokoll>();
        // The factory captures this copy of the shared pointer by value, so windows made later
        // still write to the Protokoll the tests read.
        auto p = protokoll;
        SetzeFensterfabrik([p] { return std::make_unique<SkriptFenster>(p); });
        // The technical stage reports technischOk, and false makes the sequence skip the content
        // stages.
        Stufen().TechnischerTest = [this] { stufen.push_back("technisch"); return technischOk; };
        // abbruchIn names the stage that presses the Abbrechen button. Whether that actually
        // aborts depends on the answer queued in ui->answers.
        Stufen().TesteInhalt = [this] { stufen.push_back("inhalt"); if (abbruchIn == "inhalt") cmdAbbrechen_Click(); };
        Stufen().TesteVeravuv = [this] { stufen.push_back("veravuv"); if (abbruchIn == "veravuv") cmdAbbrechen_Click(); };
        // The error file only appears when schreibt is true. With false, Main returns
        // ExitNichtGeschrieben.
        Stufen().SchreibeFehlerprotokoll = [this] {
            stufen.push_back("schreibe");
            if (schreibt) WriteBytes(Fehlerdateipfad, "<?xml?>");
        };
        // A one-byte exchange file and an existing catalog folder give a command line that passes
        // the parameter check.
        datei = tmp / "x.01s";
        WriteBytes(datei, "A");
        ::mkdir((tmp / "kat").c_str(), 0755);
        fehler = tmp / "out.xml";
    }
    // The dialog value carries the language and, with a trailing "-" as in "de-", a silent run.
    std::string Zeile(const std::string& dialog) {
        return "file=" + datei + " dialog=" + dialog + " errorfile=" + fehler + " catalog=" + tmp / "kat";
    }
    std::shared_ptr<SkriptFenster::Protokoll> protokoll;
    std::vector<std::string> stufen;
    bool technischOk = true;
    bool schreibt = true;
    std::string abbruchIn;
    std::string datei, fehler;
};

// A plain run goes through all four stages in order, exits with ExitOk and writes the error file.
TEST_F(Ablauf, StufenInIhrerReihenfolge) {
    SetzeBefehlszeile(Zeile("de"));
    EXPECT_EQ(Main(), ExitOk);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "veravuv", "schreibe"}));
    EXPECT_EQ(Programmversion, "3.5");
    EXPECT_TRUE(fs::exists(fehler));
    // The window: loaded, shown, filled, closed.
    const auto& a = protokoll->aufrufe;
    // Asserted first so that a[0] to a[3] below stay inside the vector.
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(a[0], "Laden");
    EXPECT_EQ(a[1], "Zeigen");
    EXPECT_EQ(a[2], "Text:Austauschdatei:" + datei);
    EXPECT_EQ(a[3], "Text:Projekt:");
    EXPECT_EQ(a.back(), "Schliessen");
    EXPECT_NE(std::find(a.begin(), a.end(), "Text:Fortschritt:Schreibt Fehlerprotokoll"), a.end());
    // After Main the progress window is gone, and a run with no question shows no message box.
    EXPECT_FALSE(Fortschrittsfenster);
    EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(Ablauf, FranzoesischerSchrittText) {
    SetzeBefehlszeile(Zeile("fr"));
    EXPECT_EQ(Main(), ExitOk);
    const auto& a = protokoll->aufrufe;
    EXPECT_NE(std::find(a.begin(), a.end(), "Text:Fortschritt:Journal des erreurs - Transcription en cours"),
              a.end());
}

// When the technical test fails, the error file is still written, but the "writes error file" step
// text is never shown.
TEST_F(Ablauf, TechnischerTestStopptDieInhaltstests) {
    technischOk = false;
    SetzeBefehlszeile(Zeile("de"));
    EXPECT_EQ(Main(), ExitOk);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "schreibe"}));
    const auto& a = protokoll->aufrufe;
    EXPECT_EQ(std::find(a.begin(), a.end(), "Text:Fortschritt:Schreibt Fehlerprotokoll"), a.end());
}

// Answering No to the abort question leaves every stage running and the exit status unchanged.
TEST_F(Ablauf, AbbruchNeinAendertNichts) {
    abbruchIn = "inhalt";
    ui->answers = {plat::vbNo};
    SetzeBefehlszeile(Zeile("de"));
    EXPECT_EQ(Main(), ExitOk);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "veravuv", "schreibe"}));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, "Soll der Test abgebrochen werden?");
    // A Yes/No box with the second button, No, as its default.
    EXPECT_EQ(ui->boxes[0].style, plat::vbYesNo | plat::vbDefaultButton2);
    EXPECT_EQ(plat::BoxTitle(ui->boxes[0].title), plat::BoxTitle(""));  // no caption of its own
}

// Yes during the content test ends the run before the catalog and writing stages. No error file is
// left, the question comes in Italian for dialog=it, and the window is still closed.
TEST_F(Ablauf, AbbruchJaImInhaltstest) {
    abbruchIn = "inhalt";
    ui->answers = {plat::vbYes};
    SetzeBefehlszeile(Zeile("it"));
    EXPECT_EQ(Main(), ExitAbgebrochen);
    EXPECT_TRUE(Abbruch);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt"}));
    EXPECT_FALSE(fs::exists(fehler));
    EXPECT_EQ(ui->boxes.at(0).prompt, "Il test deve venir interrotto?");
    EXPECT_EQ(protokoll->aufrufe.back(), "Schliessen");
}

TEST_F(Ablauf, AbbruchJaImKatalogvergleich) {
    abbruchIn = "veravuv";
    ui->answers = {plat::vbYes};
    SetzeBefehlszeile(Zeile("de"));
    EXPECT_EQ(Main(), ExitAbgebrochen);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "veravuv"}));
    EXPECT_FALSE(fs::exists(fehler));
}

// An abort confirmed inside the technical test skips even the writing stage, so stufen holds only
// "technisch".
TEST_F(Ablauf, AbbruchImTechnischenTestOhneFehlerdatei) {
    Stufen().TechnischerTest = [this] {
        stufen.push_back("technisch");
        cmdAbbrechen_Click();
        return false;
    };
    ui->answers = {plat::vbYes};
    SetzeBefehlszeile(Zeile("de"));
    EXPECT_EQ(Main(), ExitAbgebrochen);
    EXPECT_EQ(stufen, std::vector<std::string>{"technisch"});
}

// Testablauf is called directly, without Main. With Veravuvmodus 0 the catalog comparison stage
// never runs.
TEST_F(Ablauf, OhneKatalogModusKeinVergleich) {
    Veravuvmodus = 0;
    Stufen().TechnischerTest = [this] { stufen.push_back("technisch"); return true; };
    Testablauf();
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "schreibe"}));
}

TEST_F(Ablauf, NichtGeschriebenIstEinFehlschlag) {
    schreibt = false;
    SetzeBefehlszeile(Zeile("de"));
    EXPECT_EQ(Main(), ExitNichtGeschrieben);
}

// In a silent run the button press in the content stage shows no question, Abbruch stays false and
// DoEvents is never called.
TEST_F(Ablauf, StillerLaufOhneFensterUndOhneFrage) {
    abbruchIn = "inhalt";
    SetzeBefehlszeile(Zeile("de-"));
    EXPECT_EQ(Main(), ExitOk);
    EXPECT_TRUE(protokoll->aufrufe.empty());
    EXPECT_TRUE(ui->boxes.empty());  // the button does nothing in a silent run
    EXPECT_FALSE(Abbruch);
    EXPECT_EQ(ui->doEventsCount, 0);
}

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
        // Each case starts from a reset run. The writing stage is replaced so that a case reaching
        // it would show up in stufen, which the check after the loop would catch.
        ResetLauf();
        Stufen().SchreibeFehlerprotokoll = [this] { stufen.push_back("schreibe"); };
        ui->boxes.clear();
        SetzeBefehlszeile(f.zeile);
        EXPECT_EQ(Main(), ExitParameter) << f.zeile;
        // Asserted so that ui->boxes[0] below is only read when a box exists.
        ASSERT_EQ(ui->boxes.size(), f.gezeigt ? 1u : 0u) << f.zeile;
        if (f.gezeigt) {
            EXPECT_EQ(ui->boxes[0].style, plat::vbOKOnly | plat::vbCritical);
            EXPECT_EQ(plat::BoxTitle(ui->boxes[0].title), plat::BoxTitle(""));  // no caption of its own
        }
    }
    // Across every bad command line: no stage ran, no window was touched and no error file exists.
    EXPECT_TRUE(stufen.empty());
    EXPECT_TRUE(protokoll->aufrufe.empty());
    EXPECT_FALSE(fs::exists(fehler));
}

// A file value starting with "*" runs none of the four stages and opens no window.
TEST_F(Ablauf, Spezialmodus) {
    SetzeBefehlszeile("file=*7 dialog=de errorfile=" + fehler + " catalog=" + tmp / "kat");
    EXPECT_EQ(Main(), ExitNichtGeschrieben);  // nothing written for an unknown list code
    EXPECT_TRUE(stufen.empty());
    EXPECT_TRUE(protokoll->aufrufe.empty());
}

// spurbreite 1006 gives a full bar width of 1000. The drawn width is wert*1000/maximum, capped at
// 1000, and a zero maximum with a positive value counts as full. A negative value or a negative
// maximum hides the bar. Example: maximum 3, value 1 gives 1000/3, truncated to 333.
TEST_F(Ablauf, Fortschrittsbalken) {
    Fortschrittsfenster = std::make_unique<SkriptFenster>(protokoll);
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
        // Setting the maximum draws nothing. Only ZeigeFortschritt draws the bar.
        ZeichneFortschrittsbalken(f.maximum, true);
        EXPECT_TRUE(protokoll->aufrufe.empty());
        ZeigeFortschritt(f.wert);
        ASSERT_EQ(protokoll->aufrufe.size(), 1u);
        EXPECT_EQ(protokoll->aufrufe[0], f.erwartet) << f.maximum << " " << f.wert;
    }
    // A new step restarts the bar at 0 with its maximum.
    protokoll->aufrufe.clear();
    // A new step text sets the text and then hides the bar, so with maximum 10 the value 10 fills
    // it to 1000.
    ZeigeFortschrittText("Liest", 10);
    EXPECT_EQ(protokoll->aufrufe, (std::vector<std::string>{"Text:Fortschritt:Liest", "Balken:aus"}));
    ZeigeFortschritt(10);
    EXPECT_EQ(protokoll->aufrufe.back(), "Balken:1000");
    // Without a window nothing happens.
    Fortschrittsfenster.reset();
    // Without a window these calls must simply return, with nothing left to record.
    ZeigeFortschritt(5);
    ZeigeProjekt(u"P");
}

// With no factory set, the console window prints to stderr. Language 2 gives the French texts
// expected below, and an empty progress text prints no line.
TEST_F(Ablauf, KonsolenfensterDruckt) {
    SetzeFensterfabrik(nullptr);  // a scripted interface is no Qt: the console window
    SetzeSprache(2);
    testing::internal::CaptureStderr();
    auto f = NeuesFortschrittsfenster();
    f->Laden();
    f->Zeigen();
    f->SetzeText(Anzeigefeld::Austauschdatei, "/a/x.01s");
    f->SetzeText(Anzeigefeld::Fortschritt, "");
    const std::string aus = testing::internal::GetCapturedStderr();
    EXPECT_EQ(aus, "NVK-Test: SIA451\nFichier de transfert: /a/x.01s\n");
    // Showing it made Ctrl+C its Abbrechen button: the question comes at the
    // next update of the window.
    ui->answers = {plat::vbYes};
    std::raise(SIGINT);
    // The signal alone does not abort. The question is only asked, and answered Yes, inside the
    // next bar update.
    EXPECT_FALSE(Abbruch);
    f->SetzeBalken(true, 10);
    EXPECT_TRUE(Abbruch);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, "Le test doit-il être interrompu?");
    // Puts back the default SIGINT handler so later tests do not inherit the console window's one.
    std::signal(SIGINT, SIG_DFL);
}

// The Info button gets its box from the installed factory, loads it and then shows it modally, in
// that order.
TEST_F(Ablauf, InfoKnopfZeigtDieInfobox) {
    struct Info : Infoanzeige {
        std::vector<std::string>* log;
        void Laden() override { log->push_back("Laden"); }
        void ZeigeModal() override { log->push_back("ZeigeModal"); }
    };
    std::vector<std::string> log;
    SetzeInfofabrik([&log] {
        auto i = std::make_unique<Info>();
        i->log = &log;
        return i;
    });
    cmdInfo_Click();
    EXPECT_EQ(log, (std::vector<std::string>{"Laden", "ZeigeModal"}));
}

TEST_F(Ablauf, SechsNummernWerdenNieAufgezeichnet) {
    struct Fall {
        int32_t nummer;
        bool aufgezeichnet;
    };
    const Fall faelle[] = {
        {3003, false}, {3224, false}, {3234, false}, {6102, false}, {6901, false}, {6902, false},
        {3002, true},  {3223, true},  {6101, true},  {6903, true},  {1000, true},
    };
    for (const Fall& f : faelle) {
        // The count is cleared for each case. A recorded number reaches 1 after the report with a
        // column and 2 after the plain report, while a dropped one stays at 0.
        LoescheFehler();
        MeldeFehlerSpalte(f.nummer, 12);
        ASSERT_EQ(Fehleranzahl, f.aufgezeichnet ? 1 : 0) << f.nummer;
        EXPECT_EQ(static_cast<int32_t>(Fehlereintraege.size()), Fehleranzahl) << f.nummer;
        if (f.aufgezeichnet) {
            EXPECT_EQ(Fehlereintraege[0].Nummer, f.nummer);  // not checked against the table
        }
        MeldeFehler(f.nummer);
        EXPECT_EQ(Fehleranzahl, f.aufgezeichnet ? 2 : 0) << f.nummer;
    }
}

TEST_F(Ablauf, FehlerlisteKopiertDenLaufzustand) {
    // Each entry takes its line, chapter and position from the current run state at the moment of
    // the report.
    AktuelleZeile = 7;
    AktuellesKapitel = 241;
    AktuellePosition = 111100;
    MeldeFehlerSpalte(2031, 40);
    MeldeFehlerSpalte(2031, 40);
    MeldeFehler(3003);
    MeldeFehler(6902);
    AktuelleZeile = -1;
    MeldeFehler(2041);
    // Three entries: both 2031 reports and 2041. The dropped 3003 and 6902 take no place in the
    // list.
    ASSERT_EQ(Fehleranzahl, 3);
    EXPECT_EQ(Fehlereintraege[0].Nummer, 2031);
    EXPECT_EQ(Fehlereintraege[1].Spalte, 40);
    EXPECT_EQ(Fehlereintraege[1].Kapitel, 241);
    EXPECT_EQ(Fehlereintraege[1].Position, 111100);
    EXPECT_EQ(Fehlereintraege[2].Zeile, -1);
    // MeldeFehler records column 0, and the line -1 set just before is kept as is.
    EXPECT_EQ(Fehlereintraege[2].Spalte, 0);
    LoescheFehler();
    EXPECT_EQ(Fehleranzahl, 0);
    // After LoescheTestdaten the current line is back at 0, which the next report copies.
    LoescheTestdaten();
    MeldeFehler(2001);
    EXPECT_EQ(Fehlereintraege[0].Zeile, 0);  // nothing set yet: line 0 after a reset
}

}  // namespace
