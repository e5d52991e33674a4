// Main in the test process, with the module state and mouse pointer of Lodrin.cpp:
// the splits and checks of the command line with their boxes and exit
// statuses, the numeric fields, what a refused start leaves behind (the
// hourglass), and the order of a run that passes the checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "installer/Lodrin_intern.h"
#include "installer_test_env.h"
#include "platform/rterror.h"

using installer_test::InstallerEnv;
using lodrin4::gDialog;
using lodrin4::gKorIni;

namespace {

// Compared verbatim with the box for an empty command line, so it must match Main's text exactly.
const char* const kOhneParameter =
    "Veravuv Instalation kann nur mit den Parametern Programmverzeichnis, Installationsverzeichnis und Versionsjahr";

// SetUp only writes the installation; Main does the set-up itself.
class MainTest : public ::testing::Test {
protected:
    void SetUp() override { env_.Write(); }
    lodrinfix::Installation& Inst() { return env_.Inst(); }
    InstallerEnv env_;
};

// Fields are split at ';' and empty fields are dropped: ";;1" makes "1" the year and leaves the
// language missing, and "p;2011;1" makes "2011" the installation folder. A field of one space is
// kept and fails as a year. The checks run year, language, settings file, and only the first
// failure shows a box. A quoted program folder keeps its quotes, and a trailing backslash stays in
// the module state but shows as a slash in the message.
TEST_F(MainTest, RefusedStartsShowOneBoxAndEndAtOnce) {
    const std::string p = Inst().ProgPath(), i = Inst().DeliveryPath();
    struct Case {
        std::string befehlszeile;
        std::string text;
        int stil;
        std::string programm, installation;   // the module state the refusal leaves
    } cases[] = {
        {"", kOhneParameter, 64, "", ""},
        {p + ";" + i + ";abc;1", "Versionsjahr ist falsch", 0, p, i},
        {p + ";" + i, "Versionsjahr ist falsch", 0, p, i},
        {p + ";" + i + ";;1", "Sprache ist falsch", 0, p, i},   // the empty field moves the language forward
        {p + ";" + i + ";2012;x", "Sprache ist falsch", 0, p, i},
        {p + ";" + i + ";2012", "Sprache ist falsch", 0, p, i},
        {p + ";2011;1", "Sprache ist falsch", 0, p, "2011"},
        {p + ";" + i + ";jahr;sprache", "Versionsjahr ist falsch", 0, p, i},   // only the first check speaks
        {p + ";" + i + "; ;1", "Versionsjahr ist falsch", 0, p, i},
        {"\"" + p + "\";" + i + ";2012;1", "\"" + p + "\"/korvo.ini nicht gefunden!", 0, "\"" + p + "\"", i},
        {i + ";" + i + ";2012;1", i + "/korvo.ini nicht gefunden!", 0, i, i},
        {i + "\\;" + i + ";2012;1", i + "//korvo.ini nicht gefunden!", 0, i + "\\", i},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.befehlszeile);
        env_.Ui().boxes.clear();
        env_.Ui().pointerChanges.clear();
        // ResetModul clears the folders Main stored, so each case shows only what its own run
        // left.
        lodrin4::ResetModul();
        EXPECT_EQ(lodrin4::Main(c.befehlszeile), lodrin4::kEndeAbgewiesen);
        ASSERT_EQ(env_.Ui().boxes.size(), 1u);
        EXPECT_EQ(env_.Ui().boxes[0].prompt, c.text);
        EXPECT_EQ(env_.Ui().boxes[0].style, c.stil);
        EXPECT_EQ(env_.Ui().boxes[0].shownTitle, "Lodrin4");
        EXPECT_EQ(lodrin4::gProgrammVerzeichnis(), c.programm);
        EXPECT_EQ(lodrin4::gInstallationsVerzeichnis(), c.installation);
        // The hourglass stays: the program ends before the pointer is reset.
        EXPECT_EQ(env_.Ui().pointerChanges, (std::vector<int>{plat::vbHourglass}));
    }
    EXPECT_TRUE(env_.Errors().empty());
    // Nothing was opened or set up.
    EXPECT_EQ(db::Engine().SystemDB(), "");
    EXPECT_FALSE(std::filesystem::exists(Inst().MasterPath("KvLodrin.mdb")));
}

TEST_F(MainTest, ARefusedStartDoesNotReportItsExit) {
    EXPECT_EQ(lodrin4::Main(Inst().ProgPath() + ";" + Inst().DeliveryPath() + ";x;1"), lodrin4::kEndeAbgewiesen);
    // The trace has Main's PUSH first and no POP: a refused start leaves Main without passing its
    // normal exit.
    const auto& l = env_.Rec().Lines();
    EXPECT_EQ(l.front(), "PUSH 1 lodrin : Sub Main");
    EXPECT_EQ(std::count(l.begin(), l.end(), "POP 1 lodrin : Sub Main"), 0);
}

TEST_F(MainTest, AMissingSettingsFileComesAfterTheLanguage) {
    // The language 3 is stored before the missing settings file refuses the start; the dialog's
    // database name and the master folder stay empty.
    EXPECT_EQ(lodrin4::Main(Inst().DeliveryPath() + ";" + Inst().DeliveryPath() + ";2012;3"), lodrin4::kEndeAbgewiesen);
    EXPECT_EQ(gDialog().gDSprache(), 3);
    EXPECT_EQ(gDialog().DiaGrndDbName(), "");
    EXPECT_EQ(gKorIni().gStammDir(), "");
}

// Halves round to even, so 2011.5 and 2012.5 both give 2012. A comma is a decimal sign only when
// the locale uses it. "&H7DC" is hex for 2012, "1e3" is 1000, and blanks or letters are no number.
// "70000" passes IstZahlfeld but Zahlfeld throws RtError, while -32768 still fits.
TEST_F(MainTest, NumericFieldsInTheLocale) {
    struct Case {
        std::string feld;
        char trenner;
        bool zahl;
        int wert;   // -1: an overflow
    } cases[] = {
        {"2011", '.', true, 2011},   {" 2011 ", '.', true, 2011}, {"2011.5", '.', true, 2012},
        {"2012.5", '.', true, 2012}, {"2011,5", ',', true, 2012}, {"2011,5", '.', false, 0},
        {"", '.', false, 0},         {" ", '.', false, 0},        {"20a", '.', false, 0},
        {"&H7DC", '.', true, 2012},  {"1e3", '.', true, 1000},    {"70000", '.', true, -1},
        {"-32768", '.', true, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.feld);
        // The locale is set for each case, so one case's decimal sign does not carry into the
        // next.
        plat::SetUserNumberFormat(plat::NumberFormat{std::string(1, c.trenner), ","});
        EXPECT_EQ(lodrin4::IstZahlfeld(c.feld), c.zahl);
        if (!c.zahl) continue;
        if (c.wert == -1) {
            EXPECT_THROW(lodrin4::Zahlfeld(c.feld), plat::RtError);
        } else {
            EXPECT_EQ(lodrin4::Zahlfeld(c.feld), c.wert);
        }
    }
}

TEST_F(MainTest, AYearOutOfRangeIsARunTimeErrorOfMain) {
    // The year passes the field check but overflows in Main: error 6 goes to the trace and the
    // report window, not to a box.
    EXPECT_EQ(lodrin4::Main(Inst().CommandLine(70000, 1)), lodrin4::kEndeLaufzeitfehler);
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 6 lodrin : Sub Main : Line 60"}));
    ASSERT_EQ(env_.Window().shown.size(), 1u);
    EXPECT_TRUE(env_.Ui().boxes.empty());
    // Main leaves through its normal exit; the pointer reset does not run.
    const auto& l = env_.Rec().Lines();
    EXPECT_EQ(l.back(), "POP 1 lodrin : Sub Main");
    // ResetMaus never runs, and the language was not stored.
    EXPECT_EQ(std::count(l.begin(), l.end(), "PUSH 2 lodrin : Sub ResetMaus"), 0);
    EXPECT_EQ(gDialog().gDSprache(), 0);
}

TEST_F(MainTest, AGoodStartRunsTheThreeStepsInOrder) {
    // The year " 2011.5" rounds to 2012 and the language "1.5" to 2. The empty second field is
    // dropped, and the fields after the language play no part in the checks.
    plat::SetUserNumberFormat(plat::NumberFormat{".", ","});
    // The copy stops early (see below), the steps after it run all the same.
    EXPECT_EQ(lodrin4::Main(Inst().ProgPath() + ";;" + Inst().DeliveryPath() + "; 2011.5;1.5;weiter;x"),
              lodrin4::kEndeVorzeitig);
    const std::vector<std::string> zeilen = env_.Rec().Lines();
    // A delivery without an archive: the copy's one message.
    ASSERT_EQ(env_.Ui().boxes.size(), 1u);
    // A delivery without a cab archive gives the copy's only message, text 73 after the pattern.
    EXPECT_EQ(env_.Ui().boxes[0].prompt, Inst().DeliveryPath() + "/Kap_dfi/*.cab " + lodrinfix::KorvoDbTexts().at(73));
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_EQ(lodrin4::gProgrammVerzeichnis(), Inst().ProgPath());
    EXPECT_EQ(lodrin4::gInstallationsVerzeichnis(), Inst().DeliveryPath());
    EXPECT_EQ(gDialog().gDSprache(), 2);
    // The dialog's database names and the workgroup file are joined to the program folder with a
    // backslash.
    EXPECT_EQ(gDialog().DiaGrndDbName(), Inst().ProgPath() + "\\ko_grund.mdb");
    EXPECT_EQ(gDialog().DiaZusDbName(), Inst().ProgPath() + "\\ko_korvo.mdb");
    EXPECT_EQ(gKorIni().gStammDir(), Inst().MasterPath());
    EXPECT_EQ(db::Engine().SystemDB(), Inst().ProgPath() + "\\korvo.mdw");
    EXPECT_EQ(db::Engine().DefaultUser(), "Korvo");

    std::vector<std::string> schritte;
    // Keeps only the steps: the calls into CLodrin at depth 2 and the depth-1 lines.
    // Class_Terminate comes after Main's POP, as the object goes once Main has left.
    for (const auto& l : zeilen)
        if (l.rfind("PUSH 2 CLodrin", 0) == 0 || l.rfind("POP 1", 0) == 0 || l.rfind("PUSH 1", 0) == 0)
            schritte.push_back(l);
    EXPECT_EQ(schritte, (std::vector<std::string>{
                            "PUSH 1 lodrin : Sub Main",
                            "PUSH 2 CLodrin : Sub Class_Initialize",
                            "PUSH 2 CLodrin : Sub KvKapLstErneuern",
                            "PUSH 2 CLodrin : Sub KapKopieren",
                            "PUSH 2 CLodrin : Sub SetReorgFlag",
                            "POP 1 lodrin : Sub Main",
                            "PUSH 1 CLodrin : Sub Class_Terminate",
                            "POP 1 CLodrin : Sub Class_Terminate",
                        }));
    // The hourglass comes first and the default pointer last, so a run that passes the checks
    // resets the pointer.
    EXPECT_EQ(env_.Ui().pointerChanges.front(), plat::vbHourglass);
    EXPECT_EQ(env_.Ui().pointerChanges.back(), plat::vbDefault);
    // The flag of the (empty) reorganisation table is set.
    auto reorg = Inst().Rows(Inst().MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg");
    ASSERT_EQ(reorg.size(), 1u);
    // -1 is true in a yes/no column: SetReorgFlag set the flag even though the copy stopped early.
    EXPECT_EQ(reorg[0]["fldReorg"].AsInteger(), -1);
}

TEST_F(MainTest, AFailedStepMakesTheExitStatusARunTimeError) {
    // No delivered list: the renewal fails at its copy; the other steps still run.
    std::filesystem::remove(Inst().DeliveryPath("KvKaplst.mdb"));
    EXPECT_EQ(lodrin4::Main(Inst().CommandLine(2012, 1)), lodrin4::kEndeLaufzeitfehler);
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 53 CLodrin : Sub KvKapLstErneuern : Line 20"}));
    auto reorg = Inst().Rows(Inst().MasterPath("Kapliste.mdb"), "SELECT fldReorg FROM tblReorg");
    ASSERT_EQ(reorg.size(), 1u);
    EXPECT_EQ(env_.Ui().pointerChanges.back(), plat::vbDefault);
}

TEST(MainPasswort, InNoBoxTraceLineOrErrorReport) {
    InstallerEnv env;
    env.Inst().Password("Xy3!k").MasterChapters(std::nullopt).DeliveredList({{"N", 1, 1, 2011, 2012, "neu"}});
    env.Write();
    // An old reorganisation list: the conversion offer and its failure.
    std::filesystem::remove(env.Inst().MasterPath("Kapliste.mdb"));
    dbfix::DbBuilder b;
    b.Table("tblReorg").Col("fldReorg", "YESNO");
    // The reorganisation list is remade old and with the same password, so the first run meets the
    // conversion offer and fails.
    b.Password("Xy3!k").Version("0.5").Write(env.Inst().MasterPath("Kapliste.mdb"));
    EXPECT_EQ(lodrin4::Main(env.Inst().CommandLine(2012, 1)), lodrin4::kEndeLaufzeitfehler);
    // The second run fails on the year, so Main's error report is searched too.
    EXPECT_EQ(lodrin4::Main(env.Inst().CommandLine(70000, 1)), lodrin4::kEndeLaufzeitfehler);
    EXPECT_GE(env.Errors().size(), 3u);
    EXPECT_GE(env.Ui().boxes.size(), 2u);
    const std::string pw = "Xy3!k";
    // Searches every box, trace line and report field for the password; none may contain it.
    for (const auto& box : env.Ui().boxes) {
        EXPECT_EQ(box.prompt.find(pw), std::string::npos) << box.prompt;
        EXPECT_EQ(box.shownTitle.find(pw), std::string::npos);
    }
    for (const auto& l : env.Rec().Lines()) EXPECT_EQ(l.find(pw), std::string::npos) << l;
    for (const auto& r : env.Window().shown) {
        for (const auto* feld : {&r.source, &r.module, &r.procedure, &r.text, &r.category, &r.helpFile})
            for (const auto& t : *feld) EXPECT_EQ(t.find(pw), std::string::npos) << t;
        for (const auto& t : r.stack) EXPECT_EQ(t.find(pw), std::string::npos) << t;
    }
}

}  // namespace
