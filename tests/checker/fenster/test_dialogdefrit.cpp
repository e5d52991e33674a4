// DialogDeFrIt.cpp: window texts and their translation, the usage notice and
// the maker as deployment texts.
#include <algorithm>

#include "checker/fenster/DialogDeFrIt.h"
#include "checker/orvalis_test.h"
#include "platform/progenv.h"
#include "platform/settings.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

class Dialog : public Lauf {
protected:
    DialogDeFrIt& dialog = lauf.Dialog;
};

TEST_F(Dialog, UebersetzeTabelle) {
    struct Fall {
        int32_t sprache;
        const char* deutsch;
        const char* erwartet;
    };
    const Fall faelle[] = {
        {1, "Fortschritt", "Fortschritt"},
        {2, "Fortschritt", "Progression"},
        {3, "Fortschritt", "Avanzamento"},
        {2, "Abbrechen", "Interrompre"},
        {3, "Abbrechen", "Interruzione"},
        {2, "Soll der Test abgebrochen werden?", "Le test doit-il être interrompu?"},
        {3, "Testet VZK-Kapitel", "Esecuzione test capitolo VZI"},
        {2, "Dieses Programm testet Austauschdateien gemäss IfA'92",
         "Ce programme teste les fichiers de transfert selon Ifa'92"},
        {2, "fortschritt", "fortschritt"},          // case counts
        {2, "NVK-Test: SIA451", "NVK-Test: SIA451"},  // not in the table
        {2, "", ""},
        {3, "", ""},
        {1, "", ""},
        {0, "Fortschritt", "Fortschritt"},
        {4, "Fortschritt", "Fortschritt"},
    };
    for (const Fall& f : faelle) {
        dialog.SetzeSprache(f.sprache);
        EXPECT_EQ(dialog.Uebersetze(f.deutsch), f.erwartet) << f.sprache << " " << f.deutsch;
    }
    EXPECT_EQ(dialog.Dialogtexte.size(), 14u);
    dialog.SetzeSprache(2);
    EXPECT_EQ(dialog.Dialogtexte.size(), 14u);  // rebuilt, not appended
}

TEST_F(Dialog, NutzungshinweisAusDerAuslieferung) {
    WriteBytes(tmp / kTexteDateiname,
                  "\xEF\xBB\xBF# Texte der Auslieferung\r\n"
                  "[Hersteller]\r\nName = Muster AG, Bern\r\n"
                  "[it]\r\nCopyright=(c) Editore\r\nSchutz=Protetto.\r\nNutzung=Uso permesso.\r\n"
                  "Verbot=Uso vietato.\r\nCopyright=zweiter Wert zählt nicht\r\n");
    dialog.SetzeTexteOrdner(tmp.path());
    dialog.SetzeSprache(3);
    EXPECT_EQ(dialog.Nutzungshinweis(), "(c) Editore\r\n\r\nProtetto.\r\n\r\nUso permesso.\r\n\r\nUso vietato.");
    EXPECT_EQ(dialog.Programmhersteller(), "Muster AG, Bern");
    // A language the file does not give falls back to the built-in text.
    dialog.SetzeSprache(1);
    const std::string de = dialog.Nutzungshinweis();
    EXPECT_EQ(de.rfind("Copyright", 0), 0u);
    EXPECT_EQ(std::count(de.begin(), de.end(), '\n'), 6);
}

// In an installed tree the deployer's copy in the configuration folder, which
// an upgrade leaves alone, comes before the shipped one in the tree's data
// folder (<prefix>/share/lodrin4, seen from the program's bin folder); one
// beside the program is not read.
TEST_F(Dialog, DieTexteDesKonfigurationsordnersGehenVor) {
    const std::string etc = tmp / "etc", bin = tmp / "bin", share = tmp / "share/lodrin4";
    fs::create_directories(etc);
    fs::create_directories(bin);
    fs::create_directories(share);
    WriteBytes(etc + "/" + kTexteDateiname, "[Hersteller]\r\nName=Betreiber AG, Chur\r\n");
    WriteBytes(share + "/" + kTexteDateiname, "[Hersteller]\r\nName=VENTEK Software AG, Bern\r\n");
    WriteBytes(bin + "/" + kTexteDateiname, "[Hersteller]\r\nName=Nebenan AG, Thun\r\n");
    plat::SetConfigurationFolder(etc);
    const plat::ProgramInfo vorher = plat::Program();
    plat::ProgramInfo programm = vorher;
    programm.folder = bin;
    plat::SetProgram(programm);
    dialog.SetzeTexteOrdner("");
    const std::string hersteller = dialog.Programmhersteller();
    fs::remove(etc + "/" + kTexteDateiname);
    dialog.SetzeTexteOrdner("");
    const std::string ohne = dialog.Programmhersteller();
    plat::SetProgram(vorher);
    plat::SetConfigurationFolder("");
    EXPECT_EQ(hersteller, "Betreiber AG, Chur");
    EXPECT_EQ(ohne, "VENTEK Software AG, Bern");
}

TEST_F(Dialog, OhneAuslieferungsdateiEingebauteTexte) {
    dialog.SetzeSprache(0);
    const std::string hinweis = dialog.Nutzungshinweis();
    EXPECT_EQ(dialog.Dialogsprache, 1);  // set to German first
    EXPECT_FALSE(hinweis.empty());
    EXPECT_EQ(hinweis.substr(hinweis.size() - 2), "t.");
    dialog.SetzeSprache(2);
    EXPECT_NE(dialog.Nutzungshinweis().find("VZF"), std::string::npos);
    EXPECT_EQ(dialog.Programmhersteller(), "");
}

}  // namespace

namespace {

TEST_F(Dialog, MusterdateiGibtDieEingebautenTexte) {
    // The sample deployment file in the source tree says what the built-in texts say.
    const char* quelle = std::getenv("LODRIN_SOURCE_DIR");
    const fs::path ordner = quelle && *quelle ? fs::path(quelle) / "src/checker"
                                              : fs::path(__FILE__).parent_path() / "../../../src/checker";
    ASSERT_TRUE(fs::exists(ordner / kTexteDateiname)) << ordner;
    for (int32_t sprache : {1, 2, 3}) {
        dialog.SetzeTexteOrdner(tmp.path() + "/fehlt");
        dialog.SetzeSprache(sprache);
        const std::string eingebaut = dialog.Nutzungshinweis();
        dialog.SetzeTexteOrdner(ordner.string());
        EXPECT_EQ(dialog.Nutzungshinweis(), eingebaut) << sprache;
        EXPECT_EQ(dialog.Programmhersteller(), "VENTEK Software AG, Bern");  // an example the deployer replaces
    }
}

}  // namespace
