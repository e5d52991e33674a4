#include "orvalis_test.h"

#include <cstdlib>

#include "checker/TechnischerTest.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestInhalt.h"
#include "checker/TestTechnisch.h"

namespace orvalis_test {

fs::path GoldenOrdner(const std::string& unterordner) {
    fs::path ordner;
    if (const char* q = std::getenv("LODRIN_SOURCE_DIR"); q && *q)
        ordner = fs::path(q) / "tests" / "golden" / "checker";
    else
        ordner = fs::path(__FILE__).parent_path().parent_path() / "golden" / "checker";
    return unterordner.empty() ? ordner : ordner / unterordner;
}

void VergleicheMitGolden(const fs::path& pfad, const std::string& ist) {
    if (const char* w = std::getenv("ORVALIS_GOLDEN_SCHREIBEN"); w && std::string(w) == "1") {
        WriteBytes(pfad.string(), ist);
        return;
    }
    ASSERT_TRUE(fs::exists(pfad)) << pfad;
    EXPECT_EQ(ist, ReadBytes(pfad.string())) << pfad.filename().string();
}

void Lauf::SetUp() {
    orvalis::ResetLauf();
    ui = std::make_shared<plat::ScriptedUi>();
    plat::SetUi(ui);
    orvalis::SetzeFensterfabrik(nullptr);
    orvalis::SetzeInfofabrik(nullptr);
    orvalis::SetzeTexteOrdner(tmp.path());
}

void Lauf::TearDown() {
    orvalis::ResetLauf();
    orvalis::SetzeFensterfabrik(nullptr);
    orvalis::SetzeInfofabrik(nullptr);
    orvalis::SetzeTexteOrdner("");
    plat::SetUi(nullptr);
    plat::SetClock(nullptr);
}

void SkriptFenster::SetzeText(orvalis::Anzeigefeld feld, const std::string& text) {
    static const char* const namen[] = {"Austauschdatei", "Projekt", "Dokument", "Fortschritt"};
    p_->aufrufe.push_back(std::string("Text:") + namen[static_cast<int>(feld)] + ":" + text);
}

std::ostream& operator<<(std::ostream& aus, const Befund& b) {
    return aus << "{" << b.nummer << " line " << b.zeile << " col " << b.spalte << " chap " << b.kapitel
               << " pos " << b.position << "}";
}

std::vector<Befund> Befunde() {
    std::vector<Befund> liste;
    for (const orvalis::FehlerEintrag& e : orvalis::Fehlereintraege)
        liste.push_back(Befund{e.Nummer, e.Zeile, e.Spalte, e.Kapitel, e.Position});
    return liste;
}

std::vector<int32_t> Nummern(const std::vector<Befund>& befunde) {
    std::vector<int32_t> n;
    for (const Befund& b : befunde) n.push_back(b.nummer);
    return n;
}

std::u16string AlsRecord(const sia451::Record& r) {
    std::u16string s;
    for (unsigned char c : r.Text()) s.push_back(static_cast<char16_t>(c));
    return s;
}

std::vector<Befund> Pruefe(const sia451::Austauschdatei& datei, const std::string& pfad, bool* technischOk) {
    WriteBytes(pfad, datei.Text());
    orvalis::ResetLauf();
    orvalis::LoescheInhaltsdaten();
    orvalis::Austauschdateipfad = pfad;
    orvalis::Sprache = 1;
    orvalis::OhneDialog = true;
    const bool ok = orvalis::TechnischerTest();
    if (technischOk) *technischOk = ok;
    if (ok) orvalis::TesteInhalt();
    return Befunde();
}

}  // namespace orvalis_test

namespace content_test {

std::vector<Befund> Inhalt::Pruefe(const Austauschdatei& d) {
    bool ok = false;
    std::vector<Befund> b = orvalis_test::Pruefe(d, tmp / "test.01s", &ok);
    EXPECT_TRUE(ok) << "technical test refused the fixture";
    return b;
}

void Fehlerdatei::SetUp() {
    Inhalt::SetUp();
    uhr.now = {2026, 12, 14, 9, 5, 0};
    plat::SetClock(&uhr);
}

std::string Fehlerdatei::Fehlerdatei_(const Austauschdatei& d) {
    Pruefe(d);
    orvalis::Programmversion = "3.5";
    orvalis::Fehlerdateipfad = tmp / "fehler.xml";
    orvalis::SchreibeFehlerprotokoll();
    return orvalis_test::ReadBytes(orvalis::Fehlerdateipfad);
}

void Fehlerdatei::VergleicheGolden(const std::string& name, const Austauschdatei& d) {
    orvalis_test::VergleicheMitGolden(orvalis_test::GoldenOrdner("content") / (name + ".xml"), Fehlerdatei_(d));
}

}  // namespace content_test
