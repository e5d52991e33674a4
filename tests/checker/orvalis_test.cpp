/*
 * Implements the test helpers declared in orvalis_test.h. Lauf's SetUp gives each case a scripted
 * interface and a texts folder in its own temporary folder, and its TearDown resets the run and
 * detaches the interface and the clock. Pruefe writes a built exchange file to disk, resets the
 * run and runs the technical test, then the content test only if the technical test passed. It
 * turns the run's error entries into Befund values for comparison. The content_test fixtures build
 * on Pruefe: Inhalt requires the technical test to pass, and Fehlerdatei adds a fixed clock and
 * compares the written error file with golden files.
 */
#include "orvalis_test.h"

#include <algorithm>
#include <cstdlib>

#include "checker/inhalt/TestInhalt_Ablauf.h"
#include "checker/protokoll/TestFehler_Protokoll.h"
#include "checker/technisch/TestTechnisch.h"
#include "support/scripted_ui.h"

namespace orvalis_test {

// A non-empty LODRIN_SOURCE_DIR wins; otherwise the path comes from this source file's own path,
// for example .../tests/checker/orvalis_test.cpp, whose parent's parent .../tests then takes
// golden/checker.
fs::path GoldenOrdner(const std::string& unterordner) {
    fs::path ordner;
    if (const char* q = std::getenv("LODRIN_SOURCE_DIR"); q && *q)
        ordner = fs::path(q) / "tests" / "golden" / "checker";
    else
        ordner = fs::path(__FILE__).parent_path().parent_path() / "golden" / "checker";
    return unterordner.empty() ? ordner : ordner / unterordner;
}

void VergleicheMitGolden(const fs::path& pfad, const std::string& ist) {
    // Only the exact value "1" switches to writing, and the return comes before any assertion, so
    // such a run never fails here.
    if (const char* w = std::getenv("ORVALIS_GOLDEN_SCHREIBEN"); w && std::string(w) == "1") {
        WriteBytes(pfad.string(), ist);
        return;
    }
    // ASSERT ends the helper when the golden file is missing, so no byte comparison is made
    // against an empty read.
    ASSERT_TRUE(fs::exists(pfad)) << pfad;
    EXPECT_EQ(ist, ReadBytes(pfad.string())) << pfad.filename().string();
}

void Lauf::SetUp() {
    ui = std::make_shared<testutil::ScriptedUi>();
    plat::SetUi(ui);
    // Each case looks for its texts in its own temporary folder, so no case sees another case's
    // files.
    lauf.Dialog.SetzeTexteOrdner(tmp.path());
}

void Lauf::TearDown() {
    // The clock is detached as well, because Fehlerdatei points it at its own uhr, which ends with
    // the fixture.
    lauf.Zuruecksetzen();
    plat::SetUi(nullptr);
    plat::SetClock(nullptr);
}

void SkriptFenster::SetzeText(orvalis::Anzeigefeld feld, const std::string& text) {
    // The field's value indexes this table directly, so it has to lie between 0 and 3.
    static const char* const namen[] = {"Austauschdatei", "Projekt", "Dokument", "Fortschritt"};
    p_->aufrufe.push_back(std::string("Text:") + namen[static_cast<int>(feld)] + ":" + text);
}

std::ostream& operator<<(std::ostream& aus, const Befund& b) {
    return aus << "{" << b.nummer << " line " << b.zeile << " col " << b.spalte << " chap " << b.kapitel
               << " pos " << b.position << "}";
}

std::vector<Befund> Befunde(const orvalis::Laufzustand& lauf) {
    std::vector<Befund> liste;
    for (const orvalis::FehlerEintrag& e : lauf.Fehlereintraege)
        liste.push_back(Befund{e.Nummer, e.Zeile, e.Spalte, e.Kapitel, e.Position});
    return liste;
}

std::vector<int32_t> Nummern(const std::vector<Befund>& befunde) {
    std::vector<int32_t> n;
    for (const Befund& b : befunde) n.push_back(b.nummer);
    return n;
}

std::vector<std::string> Namen(const std::string& ordner) {
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    return namen;
}

std::u16string AlsRecord(const sia451::Record& r) {
    std::u16string s;
    // Each byte becomes one char16_t of the same value; reading it as unsigned makes bytes above
    // 0x7F give 0x80 to 0xFF, for example 0xB0 gives U+00B0.
    for (unsigned char c : r.Text()) s.push_back(static_cast<char16_t>(c));
    return s;
}

std::vector<Befund> Pruefe(orvalis::Laufzustand& lauf, const sia451::ExchangeFile& datei, const std::string& pfad,
                           bool* technischOk) {
    // Written first, because the technical test reads the file from Austauschdateipfad.
    WriteBytes(pfad, datei.Text());
    lauf.Zuruecksetzen();
    lauf.Austauschdateipfad = pfad;
    // Sprache 1 is the German run and OhneDialog the silent one that the header describes.
    lauf.Sprache = 1;
    lauf.OhneDialog = true;
    const bool ok = orvalis::TechnischerTest(lauf);
    if (technischOk) *technischOk = ok;
    // The content test only ever sees a file the technical test accepted; on refusal the findings
    // are the technical test's alone.
    if (ok) orvalis::TesteInhalt(lauf);
    return Befunde(lauf);
}

}  // namespace orvalis_test

namespace content_test {

std::vector<Befund> Inhalt::Pruefe(const ExchangeFile& d) {
    bool ok = false;
    // Every case writes test.01s in its own temporary folder; ok is passed so that a refused
    // fixture shows up as a failure and not only through its findings.
    std::vector<Befund> b = orvalis_test::Pruefe(lauf, d, tmp / "test.01s", &ok);
    EXPECT_TRUE(ok) << "technical test refused the fixture";
    return b;
}

void Fehlerdatei::SetUp() {
    Inhalt::SetUp();
    // A fixed time, so that the date and time in the error file match the golden files byte for
    // byte.
    uhr.now = {2026, 12, 14, 9, 5, 0};
    plat::SetClock(&uhr);
}

std::string Fehlerdatei::Fehlerdatei_(const ExchangeFile& d) {
    Pruefe(d);
    // Set after Pruefe, which resets the run, so the version written into the error file stays
    // fixed for the comparison.
    lauf.Programmversion = "3.5";
    lauf.Fehlerdateipfad = tmp / "fehler.xml";
    orvalis::SchreibeFehlerprotokoll(lauf);
    return orvalis_test::ReadBytes(lauf.Fehlerdateipfad);
}

void Fehlerdatei::VergleicheGolden(const std::string& name, const ExchangeFile& d) {
    // For example, the name "x" is compared with tests/golden/checker/content/x.xml.
    orvalis_test::VergleicheMitGolden(orvalis_test::GoldenOrdner("content") / (name + ".xml"), Fehlerdatei_(d));
}

}  // namespace content_test
