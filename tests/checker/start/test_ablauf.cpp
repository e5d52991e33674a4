// The test sequence with its abort points, the start procedure with its window
// and exit status, the progress bar and the abort question.
#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "checker/fenster/Fenster.h"
#include "checker/lauf/Fortschritt.h"
#include "checker/start/Main_Start.h"
#include "checker/start/Test.h"
#include "checker/orvalis_test.h"
#include "support/vzk_samples.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

// Fixture in which every stage of the run is scripted. Each stage appends its name to stufen. The
// technical test returns technischOk. The content test and the catalogue comparison press the
// abort button when abbruchIn names them. The writing stage writes the error file only while
// schreibt is true. Tests swap single stages back to the real ones from EchteStufen() where the
// real behaviour is under test.
class Ablauf : public Lauf {
protected:
    void SetUp() override {
        Lauf::SetUp();
        // protokoll must exist before SkriptFensterGeben, because the window factory copies the
        // pointer at that moment; in the other order the windows would record into an empty
        // pointer.
        protokoll = std::make_shared<SkriptFenster::Protokoll>();
        SkriptFensterGeben();
        // When technischOk is false, only the writing stage still runs after this one (see
        // TechnischerTestStopptDieInhaltstests).
        teststufen.TechnischerTest = [this](Laufzustand&) { stufen.push_back("technisch"); return technischOk; };
        // cmdAbbrechen_Click only asks the question; whether the run really stops depends on the
        // answer queued in ui->answers, or on the run being silent.
        teststufen.TesteInhalt = [this](Laufzustand& l) { stufen.push_back("inhalt"); if (abbruchIn == "inhalt") cmdAbbrechen_Click(l); };
        teststufen.TesteVeravuv = [this](Laufzustand& l) { stufen.push_back("veravuv"); if (abbruchIn == "veravuv") cmdAbbrechen_Click(l); };
        // AusgabeGeschrieben is what Main reads to choose ExitOk over ExitNichtGeschrieben; with
        // schreibt false, neither the file nor the flag is set.
        teststufen.SchreibeFehlerprotokoll = [this](Laufzustand& l) {
            stufen.push_back("schreibe");
            if (schreibt) {
                WriteBytes(l.Fehlerdateipfad, "<?xml?>");
                l.AusgabeGeschrieben = true;
            }
        };
        // The exchange file holds one byte and the catalogue folder is empty. The error file path
        // is only named, not created, so tests can use fs::exists(fehler) to see whether a run
        // wrote it.
        datei = tmp / "x.01s";
        WriteBytes(datei, "A");
        ::mkdir((tmp / "kat").c_str(), 0755);
        fehler = tmp / "out.xml";
    }
    // The run's progress windows are scripted windows that record into protokoll.
    void SkriptFensterGeben() {
        // Copying the shared pointer keeps the log alive for every window made, without capturing
        // this. Tests call this again after lauf.Zuruecksetzen() before running Main.
        auto p = protokoll;
        lauf.Fenster.Fortschritt = [p](DialogDeFrIt&, Fensterknoepfe) { return std::make_unique<SkriptFenster>(p); };
    }
    // Zeile("de") gives "file=<tmp>/x.01s dialog=de errorfile=<tmp>/out.xml catalog=<tmp>/kat". A
    // trailing "-" on the dialog code, as in "de-", makes the run silent.
    std::string Zeile(const std::string& dialog) {
        return "file=" + datei + " dialog=" + dialog + " errorfile=" + fehler + " catalog=" + tmp / "kat";
    }
    std::shared_ptr<SkriptFenster::Protokoll> protokoll;
    // Starts from the real stages. SetUp then replaces all four, so a test that wants real
    // behaviour must take it from EchteStufen() again.
    Teststufen teststufen = EchteStufen();
    std::vector<std::string> stufen;
    bool technischOk = true;
    bool schreibt = true;
    // Empty means no stage presses abort; the scripted stages compare it with "inhalt" and
    // "veravuv".
    std::string abbruchIn;
    std::string datei, fehler;
};

// The names in a folder, sorted.
std::vector<std::string> Eintraege(const std::string& ordner) {
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

// A full German run. All four stages run in order, the error file appears, and the window is
// loaded and shown before any text is set and closed last. Main resets Fortschrittsfenster at the
// end, and no message box appears.
TEST_F(Ablauf, StufenInIhrerReihenfolge) {
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "veravuv", "schreibe"}));
    EXPECT_EQ(lauf.Programmversion, "3.5");
    EXPECT_TRUE(fs::exists(fehler));
    // The window: loaded, shown, filled, closed.
    const auto& a = protokoll->aufrufe;
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(a[0], "Laden");
    EXPECT_EQ(a[1], "Zeigen");
    EXPECT_EQ(a[2], "Text:Austauschdatei:" + datei);
    EXPECT_EQ(a[3], "Text:Projekt:");
    EXPECT_EQ(a.back(), "Schliessen");
    EXPECT_NE(std::find(a.begin(), a.end(), "Text:Fortschritt:Schreibt Fehlerprotokoll"), a.end());
    EXPECT_FALSE(lauf.Fortschrittsfenster);
    EXPECT_TRUE(ui->boxes.empty());
}

// The dialog code chooses the language of the step texts shown in the window.
TEST_F(Ablauf, FranzoesischerSchrittText) {
    lauf.Befehlszeile = (Zeile("fr"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    const auto& a = protokoll->aufrufe;
    EXPECT_NE(std::find(a.begin(), a.end(), "Text:Fortschritt:Journal des erreurs - Transcription en cours"),
              a.end());
}

// A failed technical test skips the content and catalogue stages, yet the writing stage still
// runs. The exit status stays ExitOk, and no writing-step text goes to the window.
TEST_F(Ablauf, TechnischerTestStopptDieInhaltstests) {
    technischOk = false;
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "schreibe"}));
    const auto& a = protokoll->aufrufe;
    EXPECT_EQ(std::find(a.begin(), a.end(), "Text:Fortschritt:Schreibt Fehlerprotokoll"), a.end());
}

// Answering No leaves every stage running. The question uses Yes/No with the second button, No, as
// the default.
TEST_F(Ablauf, AbbruchNeinAendertNichts) {
    abbruchIn = "inhalt";
    ui->answers = {plat::vbNo};
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "veravuv", "schreibe"}));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, "Soll der Test abgebrochen werden?");
    EXPECT_EQ(ui->boxes[0].style, plat::vbYesNo | plat::vbDefaultButton2);
    EXPECT_EQ(plat::BoxTitle(ui->boxes[0].title), plat::BoxTitle(""));  // no caption of its own
}

// Yes during the content test stops the run right after that stage: no writing, no error file, and
// ExitAbgebrochen. The question is in Italian, and the window is still closed last.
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

TEST_F(Ablauf, AbbruchJaImKatalogvergleich) {
    abbruchIn = "veravuv";
    ui->answers = {plat::vbYes};
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitAbgebrochen);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "veravuv"}));
    EXPECT_FALSE(fs::exists(fehler));
}

// An abort answered Yes inside the technical test ends the run before the writing stage.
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

// Calls Testablauf directly instead of Main. With Veravuvmodus 0 the catalogue comparison is
// skipped, while the content test and the writing stage still run.
TEST_F(Ablauf, OhneKatalogModusKeinVergleich) {
    lauf.Veravuvmodus = 0;
    teststufen.TechnischerTest = [this](Laufzustand&) { stufen.push_back("technisch"); return true; };
    Testablauf(lauf, teststufen);
    EXPECT_EQ(stufen, (std::vector<std::string>{"technisch", "inhalt", "schreibe"}));
}

// A writing stage that leaves AusgabeGeschrieben false turns an otherwise good run into
// ExitNichtGeschrieben.
TEST_F(Ablauf, NichtGeschriebenIstEinFehlschlag) {
    schreibt = false;
    lauf.Befehlszeile = (Zeile("de"));
    EXPECT_EQ(Main(lauf, teststufen), ExitNichtGeschrieben);
}

// A dialog code ending in "-" makes no window and asks nothing. The abort press in the content
// stage is then ignored, and DoEvents is never called.
TEST_F(Ablauf, StillerLaufOhneFensterUndOhneFrage) {
    abbruchIn = "inhalt";
    lauf.Befehlszeile = (Zeile("de-"));
    EXPECT_EQ(Main(lauf, teststufen), ExitOk);
    EXPECT_TRUE(protokoll->aufrufe.empty());
    EXPECT_TRUE(ui->boxes.empty());  // the button does nothing in a silent run
    EXPECT_FALSE(lauf.Abbruch);
    EXPECT_EQ(ui->doEventsCount, 0);
}

TEST_F(Ablauf, FehlerdateiErsetztKeineDieWaehrendDesLaufsErschien) {
    // Another program puts a file at the error file's path while the check
    // runs: it stays as it is, and the run says it wrote nothing.
    teststufen.SchreibeFehlerprotokoll = EchteStufen().SchreibeFehlerprotokoll;
    // This content stage records nothing in stufen; it only plants the other program's file at the
    // error file path.
    teststufen.TesteInhalt = [this](Laufzustand& l) { WriteBytes(l.Fehlerdateipfad, "fremd"); };
    lauf.Befehlszeile = Zeile("de-");
    EXPECT_EQ(Main(lauf, teststufen), ExitNichtGeschrieben);
    EXPECT_EQ(ReadBytes(fehler), "fremd");
    // Only the three fixture entries remain: the real writer left nothing of its own in the
    // folder.
    EXPECT_EQ(Eintraege(tmp.path()), (std::vector<std::string>{"kat", "out.xml", "x.01s"}));  // no temporary file left
}

// Each name is laenge characters long in all, for example 244 gives 240 'f' plus ".xml". 255 is
// the usual limit for one name on common file systems. Each round resets the run and gives the
// scripted windows again.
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

// Uses Main with one argument, so the real stages run, and writes a real error file that is then
// searched.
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
    for (const Fall& f : faelle) {
        ASSERT_EQ(f.records.size(), f.anzahl) << f.was;
        WriteBytes(datei, sia451::JoinRecords(f.records));
        // With the catalogue that agrees with the file.
        std::error_code ec;
        // Passing error_code keeps remove_all and remove from throwing when there is nothing to
        // remove. Removing the old error file makes sure the XML read below comes from this round.
        fs::remove_all(tmp / "kat", ec);
        fs::create_directories(tmp / "kat");
        vzk::WriteFolder(tmp / "kat", vzk::CatalogueFor(f.records));
        fs::remove(fehler, ec);
        lauf.Zuruecksetzen();
        lauf.Befehlszeile = Zeile("de-");
        EXPECT_EQ(Main(lauf), ExitOk) << f.was;
        const std::string xml = ReadBytes(fehler);
        // Only the first 2000 characters of the XML go into a failure message, to keep it short
        // for the 60000-record case.
        EXPECT_NE(xml.find("<Errors>0</Errors><Warnings>0</Warnings>"), std::string::npos) << f.was << xml.substr(0, 2000);
        EXPECT_EQ(xml.find("<Error "), std::string::npos) << f.was << xml.substr(0, 2000);
    }
}

// Each command line fails with ExitParameter; gezeigt says whether the error is reported in a
// message box. A trailing "-" hides some errors but not all, as the table's own comments show.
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
        // The writing stage only records its name, so a case that reached it would leave stufen
        // non-empty.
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
    // Across all cases, no stage ran, no window was made, and no error file was written.
    EXPECT_TRUE(stufen.empty());
    EXPECT_TRUE(protokoll->aufrufe.empty());
    EXPECT_FALSE(fs::exists(fehler));
}

TEST_F(Ablauf, Spezialmodus) {
    lauf.Befehlszeile = ("file=*7 dialog=de errorfile=" + fehler + " catalog=" + tmp / "kat");
    EXPECT_EQ(Main(lauf, teststufen), ExitNichtGeschrieben);  // nothing written for an unknown list code
    EXPECT_TRUE(stufen.empty());
    EXPECT_TRUE(protokoll->aufrufe.empty());
}

// Window width 1006 gives a bar width of 1000. With maximum 0, a positive value fills the bar. A
// negative value or maximum turns it off, a value above the maximum is capped at 1000, and 1 of 3
// gives 333, the fraction truncated.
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
        // Setting the maximum draws nothing; only ZeigeFortschritt draws, with exactly one call.
        ZeichneFortschrittsbalken(lauf, f.maximum, true);
        EXPECT_TRUE(protokoll->aufrufe.empty());
        ZeigeFortschritt(lauf, f.wert);
        ASSERT_EQ(protokoll->aufrufe.size(), 1u);
        EXPECT_EQ(protokoll->aufrufe[0], f.erwartet) << f.maximum << " " << f.wert;
    }
    // A new step restarts the bar at 0 with its maximum.
    protokoll->aufrufe.clear();
    // A new step text also resets the bar: value 0 of 10 draws "Balken:aus", and 10 of 10 draws
    // the full 1000.
    ZeigeFortschrittText(lauf, "Liest", 10);
    EXPECT_EQ(protokoll->aufrufe, (std::vector<std::string>{"Text:Fortschritt:Liest", "Balken:aus"}));
    ZeigeFortschritt(lauf, 10);
    EXPECT_EQ(protokoll->aufrufe.back(), "Balken:1000");
    // Without a window nothing happens.
    lauf.Fortschrittsfenster.reset();
    ZeigeFortschritt(lauf, 5);
    ZeigeProjekt(lauf, u"P");
}

TEST_F(Ablauf, KonsolenfensterDruckt) {
    // With no window factory, NeuesFortschrittsfenster makes a console window that writes to
    // stderr. Language 2 is French, as the expected output shows.
    lauf.Fenster.Fortschritt = nullptr;  // a scripted interface is no Qt: the console window
    lauf.Dialog.SetzeSprache(2);
    testing::internal::CaptureStderr();
    auto f = NeuesFortschrittsfenster(lauf);
    f->Laden();
    f->Zeigen();
    f->SetzeText(Anzeigefeld::Austauschdatei, "/a/x.01s");
    f->SetzeText(Anzeigefeld::Fortschritt, "");
    const std::string aus = testing::internal::GetCapturedStderr();
    // An empty progress text prints nothing.
    EXPECT_EQ(aus, "NVK-Test: SIA451\nFichier de transfert: /a/x.01s\n");
    // Showing it made Ctrl+C its Abbrechen button: the question comes at the
    // next update of the window.
    ui->answers = {plat::vbYes};
    // The SIGINT handler only marks the request; Abbruch changes and the question is asked at the
    // next SetzeBalken.
    std::raise(SIGINT);
    EXPECT_FALSE(lauf.Abbruch);
    f->SetzeBalken(true, 10);
    EXPECT_TRUE(lauf.Abbruch);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, "Le test doit-il être interrompu?");
    // Closed, the window gives Ctrl+C back to what it did before; so does
    // one dropped without being closed, as when a failure ends the run.
    auto ctrlC = [] {
        // sigaction with a null new action only reads the current SIGINT handler and changes
        // nothing.
        struct sigaction jetzt {};
        ::sigaction(SIGINT, nullptr, &jetzt);
        return jetzt.sa_handler;
    };
    f->Schliessen();
    // Closing restores the handler the test process had before, here the default one.
    EXPECT_EQ(ctrlC(), SIG_DFL);
    testing::internal::CaptureStderr();
    f = NeuesFortschrittsfenster(lauf);
    f->Zeigen();
    EXPECT_NE(ctrlC(), SIG_DFL);
    // Dropping the window without Schliessen must also restore the handler. Stderr is captured
    // only to swallow what Zeigen prints.
    f.reset();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctrlC(), SIG_DFL);
}

TEST_F(Ablauf, KonsolenfensterDrucktDatenAlsSichtbareZeichen) {
    // A project name from the file's header with an escape sequence in it
    // reaches the terminal as visible text, not as a command to it.
    lauf.Fenster.Fortschritt = nullptr;
    testing::internal::CaptureStderr();
    auto f = NeuesFortschrittsfenster(lauf);
    f->SetzeText(Anzeigefeld::Projekt, "Bau\x1B]0;x\x07");
    f->SetzeText(Anzeigefeld::Fortschritt, "a\r\nb");
    const std::string aus = testing::internal::GetCapturedStderr();
    // Control bytes are written as escaped text, and "\r\n" becomes a single line break.
    EXPECT_EQ(aus, "Projekt: Bau\\x1B]0;x\\x07\na\nb\n");
    testing::internal::CaptureStderr();
    auto info = NeueInfoanzeige(lauf);
    info->Laden();
    info->ZeigeModal();
    // The console info box must not print a carriage return either.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find('\r'), std::string::npos);
}

TEST_F(Ablauf, InfoKnopfZeigtDieInfobox) {
    // A stub info box that records its calls into a vector owned by the test body, which outlives
    // it.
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
    // The info button loads the box first, then shows it modally.
    cmdInfo_Click(lauf);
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
    // Each round starts from an empty list. MeldeFehlerSpalte and MeldeFehler treat a number
    // alike, so a recorded number gives two entries, and one of the six never-recorded numbers
    // gives none. Fehleranzahl always equals the number of entries.
    for (const Fall& f : faelle) {
        lauf.Fehlereintraege.clear();
        MeldeFehlerSpalte(lauf, f.nummer, 12);
        ASSERT_EQ(lauf.Fehleranzahl(), f.aufgezeichnet ? 1 : 0) << f.nummer;
        EXPECT_EQ(static_cast<int32_t>(lauf.Fehlereintraege.size()), lauf.Fehleranzahl()) << f.nummer;
        if (f.aufgezeichnet) {
            EXPECT_EQ(lauf.Fehlereintraege[0].Nummer, f.nummer);  // not checked against the table
        }
        MeldeFehler(lauf, f.nummer);
        EXPECT_EQ(lauf.Fehleranzahl(), f.aufgezeichnet ? 2 : 0) << f.nummer;
    }
}

// An entry copies the line, chapter and position current when it is reported, so later changes
// touch only later entries. Duplicates are kept, 3003 and 6902 are dropped, and MeldeFehler leaves
// the column at 0.
TEST_F(Ablauf, FehlerlisteKopiertDenLaufzustand) {
    lauf.AktuelleZeile = 7;
    lauf.AktuellesKapitel = 241;
    lauf.AktuellePosition = 111100;
    MeldeFehlerSpalte(lauf, 2031, 40);
    MeldeFehlerSpalte(lauf, 2031, 40);
    MeldeFehler(lauf, 3003);
    MeldeFehler(lauf, 6902);
    lauf.AktuelleZeile = -1;
    MeldeFehler(lauf, 2041);
    ASSERT_EQ(lauf.Fehleranzahl(), 3);
    EXPECT_EQ(lauf.Fehlereintraege[0].Nummer, 2031);
    EXPECT_EQ(lauf.Fehlereintraege[1].Spalte, 40);
    EXPECT_EQ(lauf.Fehlereintraege[1].Kapitel, 241);
    EXPECT_EQ(lauf.Fehlereintraege[1].Position, 111100);
    EXPECT_EQ(lauf.Fehlereintraege[2].Zeile, -1);
    EXPECT_EQ(lauf.Fehlereintraege[2].Spalte, 0);
    lauf.Fehlereintraege.clear();
    EXPECT_EQ(lauf.Fehleranzahl(), 0);
    lauf.Zuruecksetzen();
    MeldeFehler(lauf, 2001);
    EXPECT_EQ(lauf.Fehlereintraege[0].Zeile, 0);  // nothing set yet: line 0 after a reset
}

}  // namespace
