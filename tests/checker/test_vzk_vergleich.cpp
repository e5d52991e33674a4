// The catalogue comparison in this process: a built exchange file through the
// technical and the content test, then compared with a catalogue folder made
// by the chapter writer. Each case changes the sample pair in one place.
#include <functional>

#include "checker/Fortschritt.h"
#include "checker/Main_Start.h"
#include "checker/TestVeravuv.h"
#include "checker/VZKVeravuv.h"
#include "orvalis_test.h"
#include "support/vzk_beispiel.h"

using namespace orvalis;
using namespace orvalis_test;
using sia451::Gliederungszuordnung;
using sia451::Position;
using sia451::Positionsdaten;
using sia451::Variablenzeile;

namespace {

// Each test gets its own kat folder under tmp, and the chapter writer fills it before the
// comparison.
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
    std::vector<Befund> Vergleiche(const sia451::Austauschdatei& datei, const std::vector<vzk::Kapitel>& katalog) {
        // The folder must be written before the stage starts, because the comparison reads it.
        vzk::SchreibeOrdner(kat, katalog);
        bool ok = false;
        const std::vector<Befund> inhalt = Pruefe(lauf, datei, tmp / "x.01s", &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(inhalt, std::vector<Befund>()) << "the content test found something";
        // Mode 1 reads the catalogue as a folder of chapters.
        lauf.Veravuvpfad = kat;
        lauf.Veravuvmodus = 1;
        // Clearing the entries left by the content test means Befunde answers only what the
        // comparison found.
        lauf.Fehlereintraege.clear();
        // katalog_ is a member, so a test can check which chapter was loaded last after the call.
        TesteVeravuv(lauf, katalog_);
        return Befunde(lauf);
    }
    std::vector<Befund> Vergleiche(const vzk::Beispiel& b) { return Vergleiche(b.datei, b.katalog); }

    // A finding of the comparison: no line, no column.
    static Befund B(int32_t nummer, int32_t kapitel, int32_t position) {
        // The fields are the number, line -1, column 0, the chapter and the position.
        return Befund{nummer, -1, 0, kapitel, position};
    }

    // The catalogue's sub-position of chapter 241 (main position 111).
    static vzk::Unterposition& U241(vzk::Beispiel& b, int32_t n) {
        // Searches only chapter 241's first main position. The throw stops a case whose number
        // does not exist instead of letting it change another sub-position.
        for (vzk::Unterposition& u : b.katalog[0].H[0].U)
            if (u.N == n) return u;
        throw std::logic_error("no such sub-position");
    }

    std::string kat;
    Veravuvkatalog katalog_;
};

TEST_F(Vergleich, PassendesBeispielOhneBefund) {
    for (int32_t sprache : {1, 2, 3}) {
        // Emptying the folder leaves only this language's chapters in it.
        fs::remove_all(kat);
        fs::create_directories(kat);
        EXPECT_EQ(Vergleiche(vzk::PassendesBeispiel(sprache)), std::vector<Befund>()) << "language " << sprache;
        // After the comparison, the current line, chapter and position are back at -1, 0 and 0.
        EXPECT_EQ(lauf.AktuelleZeile, -1);
        EXPECT_EQ(lauf.AktuellesKapitel, 0);
        EXPECT_EQ(lauf.AktuellePosition, 0);
    }
    // The last chapter loaded stays.
    EXPECT_EQ(katalog_.Veravuvkopf.N, 242);
}

// Each number of the comparison from one change of the sample pair.
struct Fall {
    const char* name;
    // Applied to a fresh matching sample, so exactly one change separates the pair.
    std::function<void(vzk::Beispiel&)> aendere;
    // The findings the comparison must give after that one change.
    std::vector<Befund> befunde;
};

TEST_F(Vergleich, JedeNummerAusEinerAenderung) {
    const std::vector<Fall> faelle = {
        {"6101 chapter missing from the catalogue", [](vzk::Beispiel& b) { b.katalog.pop_back(); },
         {B(6101, 242, 0)}},
        {"6201 position missing", [](vzk::Beispiel& b) { b.katalog[1].H[0].U[0].N = 102; }, {B(6201, 242, 211101)}},
        {"6202 no variables, catalogue wants one",
         [](vzk::Beispiel& b) {
             Position(b.datei, 241, 111103, "Aussparungen");
             Positionsdaten(b.datei, 241, 111103, "St");
             b.katalog[0].H[0].U.push_back({103, 0, 0, 1, {}});
         },
         {B(6202, 241, 111103)}},
        {"6211 parent title of a reserve position nowhere",
         [](vzk::Beispiel& b) {
             Position(b.datei, 241, 119001, "Reserve");
             Variablenzeile(b.datei, 241, 119001, 0, 1, "Zusatzleistung");
         },
         {B(6211, 241, 119001)}},
        {"6221 reserve position in a branch of titles only",
         [](vzk::Beispiel& b) {
             Position(b.datei, 241, 159001, "Reserve");
             Variablenzeile(b.datei, 241, 159001, 0, 1, "Zusatzleistung");
             // Main position 159 is added with no sub-positions, so the branch holds titles only.
             b.katalog[0].H.push_back({159, 0, {}});
         },
         {B(6221, 241, 159001)}},
        {"6301 variable missing", [](vzk::Beispiel& b) { U241(b, 102).V.pop_back(); }, {B(6301, 241, 111102)}},
        {"6302 text where the catalogue takes none", [](vzk::Beispiel& b) { U241(b, 101).V[0].E = 0; },
         {B(6302, 241, 111101)}},
        {"6303 text before the catalogue's insertion point", [](vzk::Beispiel& b) { U241(b, 101).V[0].E = 35; },
         {B(6303, 241, 111101)}},
        {"6304 insertion point before the catalogue's",
         [](vzk::Beispiel& b) {
             Variablenzeile(b.datei, 241, 111102, 2, 1, "", 5);
             // The file puts variable 2's insertion point at column 5, while the catalogue places
             // it at 10.
             U241(b, 102).V.push_back({2, "", 10});
         },
         {B(6304, 241, 111102)}},
        {"6305 two variables of one alternative group",
         [](vzk::Beispiel& b) {
             Variablenzeile(b.datei, 241, 111102, 2, 1, "Dicke cm:", 11);
             U241(b, 102).V[1].A = "D";
             // Variables 1 and 2 now share group D, and the file fills both.
             U241(b, 102).V.push_back({2, "D", 1});
         },
         {B(6305, 241, 111102)}},
        {"6306 alternative mark without a group",
         [](vzk::Beispiel& b) {
             Variablenzeile(b.datei, 241, 111102, 2, 1, "Dicke cm:", 11, "+");
             U241(b, 102).V.push_back({2, "", 1});
         },
         {B(6306, 241, 111102)}},
        {"6401 structure assignment above catalogue positions",
         [](vzk::Beispiel& b) {
             Position(b.datei, 241, 112000, "Schalungen");
             Gliederungszuordnung(b.datei, 241, 112000, 1).Feld("G4:6", "GEB1");
             // Main position 112 is added with sub-positions 0 and 101, so the file's 112000
             // stands above catalogue positions.
             b.katalog[0].H.push_back({112, 0, {{0, 0, 0, 0, {}}, {101, 0, 0, 0, {}}}});
         },
         {B(6401, 241, 112000)}},
    };
    for (const Fall& f : faelle) {
        fs::remove_all(kat);
        fs::create_directories(kat);
        // Each case starts from a fresh folder and a fresh sample, so the changes never add up
        // from one case to the next.
        vzk::Beispiel b = vzk::PassendesBeispiel();
        f.aendere(b);
        EXPECT_EQ(Vergleiche(b), f.befunde) << f.name;
    }
}

}  // namespace
