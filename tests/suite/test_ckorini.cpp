// CKorIni.cpp: the settings object, reading "korvo.ini", its messages and
// number rules, re-reading, the shared instance and the published identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "test_korini_env.h"
#include "support/scripted_ui.h"

using namespace lodrin4;

using suite_test::SuiteEnv;
using suite_test::WriteIni;

namespace {

// A complete "korvo.ini" with a value for each of the 27 keys.
std::vector<std::string> FullIni() {
    return {
        "[Dateien]",
        "ProjektPfad=C:\\Korvo\\Projekte",
        "VeravuvPfad=C:\\Korvo\\Kataloge",
        "StammPfad=C:\\Korvo\\Stamm",
        "LogoPfad=C:\\Korvo\\Logo",
        "BitmapPfad=C:\\Korvo\\Bitmap",
        "RapportPfad=C:\\Korvo\\Rapport",
        "SIAPfad=C:\\Korvo\\SIA",
        "DiversPfad=C:\\Korvo\\Divers",
        "DokumentPfad=C:\\Korvo\\Dokumente",
        "[Namen]",
        "DbDelay=250",
        "BenSpezSpeichern=0",
        "ProgrammSprache=2",
        "[KorvoOptionen]",
        "DruckOptionDokBezDokRap=1",
        "VarianteRusko=1",
        "[Spread]",
        "PosVMode=2",
        "PosVOverlap=30",
        "PosVRows=70",
        "[Drucker]",
        "PageBreakZeiele=11",
        "PageBreakTotale=12",
        "PageBreakAbschnitt=40",
        "PageBreakUnterstrichCheck=13",
        "PageBreakNeueSeiteTotal=30",
        "PositionAbstand=7",
        "[WinSock]",
        "SendTimeOut=90",
        "SendDelay=3",
        "WorkDelay=4",
        "[Schnittstelle DOLMET]",
        "DolmetConnectionString=DSN=Dolmet",
        "AdressFensterImport=0",
    };
}

// Ini and Prog build paths under the suite's own directory. The object is given Prog and looks for
// korvo.ini inside it, as the missing-file prompt in a later test shows.
std::string Ini(const SuiteEnv& env) { return env.Dir() + "/prog/korvo.ini"; }
std::string Prog(const SuiteEnv& env) { return env.Dir() + "/prog"; }

// The ini with one key's line replaced (value nullopt: the line removed).
std::vector<std::string> WithKey(std::vector<std::string> lines, const std::string& key,
                                 const std::optional<std::string>& value) {
    // rfind with start position 0 matches only at the front of the line, so the match needs the
    // exact key followed by "=". That way "PosVRows" never matches "PosVMode=...", and only the
    // first matching line is changed.
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it->rfind(key + "=", 0) == 0) {
            if (value)
                *it = key + "=" + *value;
            else
                lines.erase(it);
            // Returning right after the erase keeps the now invalid iterator from being advanced.
            return lines;
        }
    }
    // A key that is not in the list records a non-fatal failure and hands the list back unchanged.
    // A misspelt key in a test then fails loudly instead of quietly testing the full file.
    ADD_FAILURE() << "no key " << key;
    return lines;
}

// Counts whole-line matches only, so a trace line must be given exactly, depth number and all, to
// be counted.
int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

// A fresh object has zero or empty fields and false flags, and shows no box. The trace records its
// initialisation exactly once, which also proves New does not read any file.
TEST(KorIni, NewObjectHoldsNothingButTheDriverVersion) {
    SuiteEnv env;
    auto k = CKorIni::New();
    EXPECT_EQ(k->gDbDelay, 0);
    EXPECT_EQ(k->gBenSpezSpeichern, 0);
    EXPECT_EQ(k->gStammDir(), "");
    EXPECT_EQ(k->gProgDir(), "");
    EXPECT_FALSE(k->gIsKorvoEF());
    EXPECT_FALSE(k->gAdrFensterImport);
    EXPECT_TRUE(env.Ui().boxes.empty());
    EXPECT_EQ(Count(env.Rec().Lines(), "PUSH 1 CKorIni : Sub Class_Initialize"), 1);
}

// The program directory exists but holds no korvo.ini. Its prompt is that directory followed by
// "/korvo.ini". After the single box, every read field keeps its new-object value rather than a
// default, yet gProgDir is stored and the object still becomes the shared instance without any
// error trace.
TEST(KorIni, MissingFileShowsOneCriticalBoxAndStillBecomesShared) {
    SuiteEnv env;
    std::filesystem::create_directories(Prog(env));
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    ASSERT_EQ(env.Ui().boxes.size(), 1u);
    EXPECT_EQ(env.Ui().boxes[0].prompt,
              Prog(env) + "/korvo.ini nicht gefunden. KORVO Vori kann nicht gestartet werden.");
    // The failure box is critical with an OK button, and it is shown under the title "Lodrin4".
    EXPECT_EQ(env.Ui().boxes[0].style, plat::vbCritical | plat::vbOKOnly);
    EXPECT_EQ(env.Ui().boxes[0].shownTitle, "Lodrin4");
    EXPECT_EQ(k->gProgDir(), Prog(env));
    EXPECT_EQ(k->gStammDir(), "");
    EXPECT_EQ(k->gProjektDir(), "");
    EXPECT_EQ(k->gDokumentDir(), "");
    EXPECT_EQ(k->gDbDelay, 0);
    EXPECT_EQ(k->gBenSpezSpeichern, 0);
    EXPECT_EQ(k->gWsSendTimeOut(), 0);
    // gKorIniRef returns the shared instance, which the assignment installs even though the
    // reading failed.
    EXPECT_EQ(gKorIniRef(), k);
    EXPECT_TRUE(env.Errors().empty());
}

// A directory with the right name must be treated like a missing file and give the same single
// critical box.
TEST(KorIni, HiddenIniCountsAsMissing) {
    SuiteEnv env;
    // Only a file the listing finds counts: a folder named korvo.ini does not.
    std::filesystem::create_directories(Prog(env) + "/korvo.ini");
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    ASSERT_EQ(env.Ui().boxes.size(), 1u);
    EXPECT_EQ(env.Ui().boxes[0].style, plat::vbCritical);
}

// With an empty directory the prompt is just "/korvo.ini". There is still exactly one box and no
// error trace, and the object is still installed as shared.
TEST(KorIni, EmptyProgramDirectoryNeverReachesTheRoot) {
    SuiteEnv env;
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis("");
    ASSERT_EQ(env.Ui().boxes.size(), 1u);
    EXPECT_EQ(env.Ui().boxes[0].prompt, "/korvo.ini nicht gefunden. KORVO Vori kann nicht gestartet werden.");
    EXPECT_TRUE(env.Errors().empty());
    EXPECT_EQ(gKorIniRef(), k);
}

// Every value in FullIni differs from the default that a missing key gives, for example DbDelay
// 250 against 100, so each expectation here proves the key was really read.
// DruckOptionDokBezDokRap=1 comes out as 0 because that rule is inverted, and
// AdressFensterImport=0 gives false because a connection string is present.
TEST(KorIni, FullFileFillsEveryKey) {
    SuiteEnv env;
    WriteIni(Ini(env), FullIni());
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_TRUE(env.Ui().boxes.empty());
    EXPECT_TRUE(env.Errors().empty());
    EXPECT_EQ(k->gProjektDir(), "C:\\Korvo\\Projekte");
    EXPECT_EQ(k->gVeravuvDir(), "C:\\Korvo\\Kataloge");
    EXPECT_EQ(k->gStammDir(), "C:\\Korvo\\Stamm");
    EXPECT_EQ(k->gLogoDir(), "C:\\Korvo\\Logo");
    EXPECT_EQ(k->gBitMapDir(), "C:\\Korvo\\Bitmap");
    EXPECT_EQ(k->gRapportDir(), "C:\\Korvo\\Rapport");
    EXPECT_EQ(k->gSIADir(), "C:\\Korvo\\SIA");
    EXPECT_EQ(k->gDiversDir(), "C:\\Korvo\\Divers");
    EXPECT_EQ(k->gDokumentDir(), "C:\\Korvo\\Dokumente");
    EXPECT_EQ(k->gDbDelay, 250);
    EXPECT_EQ(k->gBenSpezSpeichern, 0);
    EXPECT_EQ(k->gDokBezDokKopfAusrichten, 0);
    EXPECT_EQ(k->gPosVMode, 2);
    EXPECT_EQ(k->gPosVOverlap, 30);
    EXPECT_EQ(k->gPosVRows, 70);
    EXPECT_EQ(k->gPageBreakZeiele, 11);
    EXPECT_EQ(k->gPageBreakTotale, 12);
    EXPECT_EQ(k->gPageBreakAbschnitt, 40);
    EXPECT_EQ(k->gPageBreakUnterstrichCheck, 13);
    EXPECT_EQ(k->gPageBreakNeueSeiteTotal, 30);
    EXPECT_EQ(k->gPositionAbstand, 7);
    EXPECT_EQ(k->gWsSendTimeOut(), 90);
    EXPECT_EQ(k->gWsSendDelay(), 3);
    EXPECT_EQ(k->gWsWorkDelay(), 4);
    EXPECT_EQ(k->gDolmetConnStr, "DSN=Dolmet");
    EXPECT_FALSE(k->gAdrFensterImport);
    EXPECT_TRUE(k->gVarianteRusko);
    EXPECT_EQ(k->gProgDir(), Prog(env));
}

// The file lacks [Dateien], and the other sections are missing too. Only the first eight path keys
// raise a message, in reading order. DokumentPfad stays empty without a message.
TEST(KorIni, WithoutSectionDateienEightMessagesInOrderThenDefaults) {
    SuiteEnv env;
    WriteIni(Ini(env), {"[Namen]", "Irgendwas=1"});
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    const std::string path = Ini(env);
    std::vector<std::string> expected;
    for (const char* key : {"ProjektPfad", "VeravuvPfad", "StammPfad", "LogoPfad", "BitmapPfad", "RapportPfad",
                            "SIAPfad", "DiversPfad"})
        expected.push_back(std::string(key) + " in " + path + " nicht gefunden");
    EXPECT_EQ(env.Prompts(), expected);
    // These message boxes pass an empty title and are OK-only, unlike the critical missing-file
    // box, yet they are still shown under "Lodrin4".
    for (const auto& b : env.Ui().boxes) {
        EXPECT_EQ(b.style, plat::vbOKOnly);
        EXPECT_EQ(b.title, "");
        EXPECT_EQ(b.shownTitle, "Lodrin4");
    }
    EXPECT_EQ(k->gStammDir(), "");
    EXPECT_EQ(k->gDokumentDir(), "");
    // Missing numbers take their defaults rather than 0. Examples are DbDelay 100,
    // BenSpezSpeichern -1, PosVRows 50, PageBreakAbschnitt 400 and SendTimeOut 60, while
    // PositionAbstand defaults to 0 and both flags to false.
    EXPECT_EQ(k->gDbDelay, 100);
    EXPECT_EQ(k->gBenSpezSpeichern, -1);
    EXPECT_EQ(k->gDokBezDokKopfAusrichten, -1);
    EXPECT_EQ(k->gPosVMode, -1);
    EXPECT_EQ(k->gPosVOverlap, 100);
    EXPECT_EQ(k->gPosVRows, 50);
    EXPECT_EQ(k->gPageBreakZeiele, 110);
    EXPECT_EQ(k->gPageBreakTotale, 120);
    EXPECT_EQ(k->gPageBreakAbschnitt, 400);
    EXPECT_EQ(k->gPageBreakUnterstrichCheck, 120);
    EXPECT_EQ(k->gPageBreakNeueSeiteTotal, 300);
    EXPECT_EQ(k->gPositionAbstand, 0);
    EXPECT_EQ(k->gWsSendTimeOut(), 60);
    EXPECT_EQ(k->gWsSendDelay(), 5);
    EXPECT_EQ(k->gWsWorkDelay(), 5);
    EXPECT_EQ(k->gDolmetConnStr, "");
    EXPECT_FALSE(k->gAdrFensterImport);
    EXPECT_FALSE(k->gVarianteRusko);
    EXPECT_TRUE(env.Errors().empty());
}

// StammPfad is removed and SIAPfad is left empty, and the empty value also counts as not found.
// The hook records the VeravuvPfad and LogoPfad values at each box. This shows each message
// appears during the reading, between the reads of the keys around it, and not as a batch at the
// end.
TEST(KorIni, EachMessageComesRightAfterItsKeyIsRead) {
    SuiteEnv env;
    WriteIni(Ini(env), WithKey(WithKey(FullIni(), "StammPfad", std::nullopt), "SIAPfad", ""));
    auto k = CKorIni::New();
    // When the StammPfad box shows, ProjektPfad and VeravuvPfad are already stored.
    std::vector<std::string> seenVeravuv;
    // The hook runs before the base class records and answers the box, so it sees the object
    // exactly as it is when the box appears.
    struct Ui : testutil::ScriptedUi {
        std::function<void()> hook;
        int MsgBox(const std::string& p, int s, const std::string& t) override {
            hook();
            return testutil::ScriptedUi::MsgBox(p, s, t);
        }
    };
    auto ui = std::make_shared<Ui>();
    // The lambda captures k and seenVeravuv by reference, so it reads the fields when each box
    // shows, not when the lambda is built.
    ui->hook = [&] { seenVeravuv.push_back(k->gVeravuvDir() + "|" + k->gLogoDir()); };
    // The scripted UI replaces the suite's, so the boxes must be checked on ui rather than on
    // env.Ui().
    plat::SetUi(ui);
    k->KoGlbProgrammVerzeichnis(Prog(env));
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[0].prompt, "StammPfad in " + Ini(env) + " nicht gefunden");
    EXPECT_EQ(ui->boxes[1].prompt, "SIAPfad in " + Ini(env) + " nicht gefunden");
    // At the first box LogoPfad is not yet read, so its part is empty. By the second box, for
    // SIAPfad, it holds the file's value.
    EXPECT_EQ(seenVeravuv, (std::vector<std::string>{"C:\\Korvo\\Kataloge|", "C:\\Korvo\\Kataloge|C:\\Korvo\\Logo"}));
    EXPECT_EQ(k->gStammDir(), "");
    EXPECT_EQ(k->gSIADir(), "");
    EXPECT_EQ(k->gDiversDir(), "C:\\Korvo\\Divers");
}

// ---------------------------------------------------------------- number rules

struct NumberCase {
    // The key whose line is replaced or removed in FullIni.
    const char* key;
    std::optional<std::string> value;  // nullopt: key missing
    // Reads the field under test, with booleans mapped to -1 and 0, so every case fits one int32
    // column.
    std::function<int32_t(CKorIni&)> read;
    int32_t expected;
};

class KorIniNumbers : public ::testing::TestWithParam<NumberCase> {};

// Only one key is changed per case, so all path keys stay present. Any box or error would then
// come from the number rule alone, and the expectations require neither.
TEST_P(KorIniNumbers, ReadsByTheNumberRules) {
    SuiteEnv env;
    const NumberCase& c = GetParam();
    WriteIni(Ini(env), WithKey(FullIni(), c.key, c.value));
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(c.read(*k), c.expected) << c.key << "=" << c.value.value_or("<missing>");
    EXPECT_TRUE(env.Errors().empty());
    EXPECT_TRUE(env.Ui().boxes.empty());
}

namespace {
int32_t DbDelay(CKorIni& k) { return k.gDbDelay; }
int32_t PosVRows(CKorIni& k) { return k.gPosVRows; }
int32_t DokBez(CKorIni& k) { return k.gDokBezDokKopfAusrichten; }
// True maps to -1 and false to 0, the same encoding the inverted DokBez field uses.
int32_t Rusko(CKorIni& k) { return k.gVarianteRusko ? -1 : 0; }
int32_t BenSpez(CKorIni& k) { return k.gBenSpezSpeichern; }
int32_t SendTimeOut(CKorIni& k) { return k.gWsSendTimeOut(); }
int32_t Abstand(CKorIni& k) { return k.gPositionAbstand; }
}  // namespace

// Worked cases follow. "&H10" is hexadecimal and gives 16. "12abc" keeps only its leading 12.
// "1E2" gives 100. Halves round to the even neighbour, so -7.5 gives -8, 2.5 gives 2 and 3.5 gives
// 4. 32767 still fits PosVRows and 2147483647 still fits DbDelay. A value without a number gives
// 0, while a missing or empty one gives the default.
INSTANTIATE_TEST_SUITE_P(
    Table, KorIniNumbers,
    ::testing::Values(
        NumberCase{"DbDelay", "abc", DbDelay, 0},          // present without a number: 0, not the default
        NumberCase{"DbDelay", std::nullopt, DbDelay, 100},
        NumberCase{"DbDelay", "", DbDelay, 100},           // an empty value counts as missing
        NumberCase{"DbDelay", "1 500", DbDelay, 1500},     // blanks inside are skipped
        NumberCase{"DbDelay", "12abc", DbDelay, 12},
        NumberCase{"DbDelay", "&H10", DbDelay, 16},
        NumberCase{"DbDelay", "-7.5", DbDelay, -8},
        NumberCase{"DbDelay", "2147483647", DbDelay, 2147483647},
        NumberCase{"PosVRows", "2.5", PosVRows, 2},        // halves to the even neighbour
        NumberCase{"PosVRows", "3.5", PosVRows, 4},
        NumberCase{"PosVRows", "1E2", PosVRows, 100},
        NumberCase{"PosVRows", "32767", PosVRows, 32767},
        NumberCase{"BenSpezSpeichern", std::nullopt, BenSpez, -1},
        NumberCase{"BenSpezSpeichern", "x", BenSpez, 0},
        NumberCase{"PositionAbstand", std::nullopt, Abstand, 0},
        NumberCase{"SendTimeOut", "abc", SendTimeOut, 0},
        NumberCase{"SendTimeOut", std::nullopt, SendTimeOut, 60},
        // Inverted: a positive number gives False (0), everything else True (-1).
        NumberCase{"DruckOptionDokBezDokRap", "1", DokBez, 0},
        NumberCase{"DruckOptionDokBezDokRap", "0.4", DokBez, 0},
        NumberCase{"DruckOptionDokBezDokRap", "0", DokBez, -1},
        NumberCase{"DruckOptionDokBezDokRap", "-1", DokBez, -1},
        NumberCase{"DruckOptionDokBezDokRap", "J", DokBez, -1},
        NumberCase{"DruckOptionDokBezDokRap", std::nullopt, DokBez, -1},
        NumberCase{"VarianteRusko", "0.5", Rusko, -1},
        NumberCase{"VarianteRusko", "0", Rusko, 0},
        NumberCase{"VarianteRusko", "-2", Rusko, 0},
        NumberCase{"VarianteRusko", "ja", Rusko, 0},
        NumberCase{"VarianteRusko", std::nullopt, Rusko, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------- DOLMET rows

struct DolmetCase {
    // nullopt removes the DolmetConnectionString line, and "" leaves the key with an empty value.
    std::optional<std::string> connStr;
    std::optional<std::string> adress;
    // Set on the object before the reading, so a case can tell a row that was skipped from one
    // that was read.
    bool before;    // gAdrFensterImport before the reading
    bool expected;
};

class KorIniDolmet : public ::testing::TestWithParam<DolmetCase> {};

// With a connection string, the flag becomes false only for the exact text "0". The value "00", a
// non-number, an empty value or a missing key all give true, so this row is compared as text, not
// as a number. Without a connection string, whether missing or empty, the flag keeps whatever it
// held before.
TEST_P(KorIniDolmet, AdressFensterImportOnlyWithAConnectionString) {
    SuiteEnv env;
    const DolmetCase& c = GetParam();
    WriteIni(Ini(env), WithKey(WithKey(FullIni(), "AdressFensterImport", c.adress), "DolmetConnectionString",
                               c.connStr));
    auto k = CKorIni::New();
    k->gAdrFensterImport = c.before;
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(k->gAdrFensterImport, c.expected);
    // The connection string is stored as read, or as empty when the key is missing.
    EXPECT_EQ(k->gDolmetConnStr, c.connStr.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(Table, KorIniDolmet,
                         ::testing::Values(DolmetCase{"DSN=D", "0", true, false},
                                           DolmetCase{"DSN=D", "00", false, true},
                                           DolmetCase{"DSN=D", "1", false, true},
                                           DolmetCase{"DSN=D", "nein", false, true},
                                           DolmetCase{"DSN=D", std::nullopt, false, true},
                                           DolmetCase{"DSN=D", "", false, true},
                                           // Without a connection string row 26 is not read.
                                           DolmetCase{std::nullopt, "0", true, true},
                                           DolmetCase{std::nullopt, "0", false, false},
                                           DolmetCase{"", "0", true, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------- lengths

TEST(KorIni, PathsAreCutToTheBufferSize) {
    // StammPfad and ProjektPfad keep at most 127 characters and DokumentPfad at most 254. For
    // example, 140 characters give the first 127, and 300 give the first 254.
    SuiteEnv env;
    const std::string stamm = "S" + std::string(139, 'x');      // 140 characters
    const std::string dokument = "D" + std::string(299, 'y');   // 300 characters
    const std::string projekt = "\u00C4" + std::string(130, 'z');  // counted in characters, not bytes
    WriteIni(Ini(env), WithKey(WithKey(WithKey(FullIni(), "StammPfad", stamm), "DokumentPfad", dokument),
                               "ProjektPfad", projekt));
    // The file is read as CP1252: the test's UTF-8 "Ä" is written as its CP1252 byte.
    std::string bytes = platform_test::ReadBytes(Ini(env));
    // The assertion stops the test if the writer did not emit the two-byte form. Left as two
    // bytes, the Ä would take two of the 127 places and shift the expected cut.
    auto pos = bytes.find("\xC3\x84");
    ASSERT_NE(pos, std::string::npos);
    bytes.replace(pos, 2, "\xC4");
    platform_test::WriteBytes(Ini(env), bytes);

    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(k->gStammDir(), stamm.substr(0, 127));
    EXPECT_EQ(k->gDokumentDir(), dokument.substr(0, 254));
    // 131 characters cut to 127 leave the Ä followed by 126 'z'.
    EXPECT_EQ(k->gProjektDir(), "\u00C4" + std::string(126, 'z'));
}

// ---------------------------------------------------------------- overflow

TEST(KorIni, OverflowEndsTheReadingAtItsRow) {
    // PosVRows=40000 does not fit, since 32767 is the largest value the table shows it accepting.
    // The reading stops at that row with error 6, recorded once, and one window is shown.
    SuiteEnv env;
    WriteIni(Ini(env), WithKey(FullIni(), "PosVRows", "40000"));
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    // Reported once to the error trace, on the PosVRows statement of ReadIni.
    EXPECT_EQ(env.Errors(), (std::vector<std::string>{"ERROR 6 CKorIni : Function ReadIni : Line 180"}));
    EXPECT_EQ(env.Window().shown.size(), 1u);
    // Rows before it hold their new values.
    EXPECT_EQ(k->gStammDir(), "C:\\Korvo\\Stamm");
    EXPECT_EQ(k->gDbDelay, 250);
    EXPECT_EQ(k->gPosVOverlap, 30);
    // The row itself and every later one keep what they had: a new object's values, no defaults.
    EXPECT_EQ(k->gPosVRows, 0);
    EXPECT_EQ(k->gPageBreakZeiele, 0);
    EXPECT_EQ(k->gPageBreakNeueSeiteTotal, 0);
    EXPECT_EQ(k->gDokumentDir(), "");
    EXPECT_EQ(k->gWsSendTimeOut(), 0);
    EXPECT_EQ(k->gDolmetConnStr, "");
    EXPECT_FALSE(k->gVarianteRusko);
    // The assignment goes on: the object is the shared instance.
    EXPECT_EQ(gKorIniRef(), k);
    // The path keys before the failure were all present, and the overflow itself raises no message
    // box.
    EXPECT_TRUE(env.Ui().boxes.empty());
}

// The second reading runs over an object already filled by the first. DbDelay comes before the
// overflowing PosVOverlap and gets its new 999. PosVOverlap and the later PageBreakTotale and
// SendTimeOut keep 30, 12 and 90 from the first reading instead of the new 1, so a reading does
// not clear fields before it starts.
TEST(KorIni, OverflowOnReassignmentKeepsTheEarlierValuesOfLaterRows) {
    SuiteEnv env;
    WriteIni(Ini(env), FullIni());
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    auto second = WithKey(WithKey(FullIni(), "DbDelay", "999"), "PageBreakTotale", "1");
    second = WithKey(WithKey(second, "SendTimeOut", "1"), "PosVOverlap", "99999");   // row 13 overflows
    WriteIni(Ini(env), second);
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(env.Errors(), (std::vector<std::string>{"ERROR 6 CKorIni : Function ReadIni : Line 170"}));
    EXPECT_EQ(k->gDbDelay, 999);
    EXPECT_EQ(k->gPosVOverlap, 30);
    EXPECT_EQ(k->gPageBreakTotale, 12);
    EXPECT_EQ(k->gWsSendTimeOut(), 90);
    EXPECT_TRUE(k->gVarianteRusko);
}

// 2147483648 is one above the largest value DbDelay accepted in the table, so it overflows
// SendDelay. SendTimeOut, read just before, holds 90, while SendDelay and the later connection
// string keep their new-object values.
TEST(KorIni, LongOverflowOfANetworkValue) {
    SuiteEnv env;
    WriteIni(Ini(env), WithKey(FullIni(), "SendDelay", "2147483648"));
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(env.Errors(), (std::vector<std::string>{"ERROR 6 CKorIni : Function ReadIni : Line 270"}));
    EXPECT_EQ(k->gWsSendTimeOut(), 90);
    EXPECT_EQ(k->gWsSendDelay(), 0);
    EXPECT_EQ(k->gDolmetConnStr, "");
}

// ---------------------------------------------------------------- re-assignment and the shared instance

TEST(KorIni, EveryAssignmentReadsAgainWithItsMessages) {
    // Each assignment reads the file again and shows its messages again. The second file is
    // complete and adds no box, and the third brings LogoPfad's message back, so three readings
    // are traced.
    SuiteEnv env;
    WriteIni(Ini(env), WithKey(FullIni(), "LogoPfad", std::nullopt));
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(env.Ui().boxes.size(), 1u);
    WriteIni(Ini(env), WithKey(FullIni(), "DbDelay", "5"));
    // Set to a marker so the second reading must visibly overwrite it.
    k->gLogoDir("vorher");
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(env.Ui().boxes.size(), 1u);
    EXPECT_EQ(k->gDbDelay, 5);
    EXPECT_EQ(k->gLogoDir(), "C:\\Korvo\\Logo");
    WriteIni(Ini(env), WithKey(FullIni(), "LogoPfad", std::nullopt));
    k->KoGlbProgrammVerzeichnis(Prog(env));
    EXPECT_EQ(env.Ui().boxes.size(), 2u);
    // A path that is missing on a re-read is stored as empty; the earlier C:\Korvo\Logo is not
    // kept.
    EXPECT_EQ(k->gLogoDir(), "");
    EXPECT_EQ(Count(env.Rec().Lines(), "PUSH 2 CKorIni : Function ReadIni"), 3);
}

// gProgDir's setter only stores the path. It neither reads the file nor replaces the shared
// instance, and the trace holds no ReadIni.
TEST(KorIni, AssigninggProgDirReadsNothing) {
    SuiteEnv env;
    WriteIni(Ini(env), FullIni());
    auto shared = gKorIniRef();
    auto k = CKorIni::New();
    k->gProgDir(Prog(env));
    EXPECT_EQ(k->gProgDir(), Prog(env));
    EXPECT_EQ(k->gStammDir(), "");
    EXPECT_EQ(gKorIniRef(), shared);
    EXPECT_EQ(Count(env.Rec().Lines(), "PUSH 2 CKorIni : Function ReadIni"), 0);
}

TEST(KorIni, LastAssignedObjectBecomesTheSharedInstance) {
    SuiteEnv env;
    WriteIni(Ini(env), FullIni());
    // The second file differs only in StammPfad, so gStammDir shows which file the shared instance
    // read.
    WriteIni(env.Path("other/korvo.ini"), WithKey(FullIni(), "StammPfad", "D:\\Anders"));
    // The start procedure's way: assign on gKorIni itself.
    gKorIni().KoGlbProgrammVerzeichnis(Prog(env));
    auto first = gKorIniRef();
    EXPECT_EQ(gKorIni().gStammDir(), "C:\\Korvo\\Stamm");
    // A client's own object replaces it once it assigns the program directory.
    auto client = automation::CreateObject("Lodrin4.CKorIni");
    // Creating a client object alone does not take over the shared slot; only its assignment does.
    EXPECT_EQ(gKorIniRef(), first);
    client->PutProperty("KoGlbProgrammVerzeichnis", automation::Variant(env.Path("other")));
    EXPECT_EQ(gKorIniRef().get(), client.get());
    EXPECT_EQ(gKorIni().gStammDir(), "D:\\Anders");
    // The server keeps it alive after the client lets go.
    client.reset();
    EXPECT_EQ(gKorIni().gStammDir(), "D:\\Anders");
    // Setting a property on another object changes nothing of the shared one.
    first->gStammDir("X");
    EXPECT_EQ(gKorIni().gStammDir(), "D:\\Anders");
}

// The shared instance exists before any assignment but holds no values from korvo.ini, although
// the file is present. Repeated calls return the same object.
TEST(KorIni, SharedInstanceBeforeAnyAssignmentIsUnread) {
    SuiteEnv env;
    WriteIni(Ini(env), FullIni());
    EXPECT_EQ(gKorIni().gStammDir(), "");
    EXPECT_EQ(gKorIni().gBenSpezSpeichern, 0);
    EXPECT_EQ(gKorIniRef(), gKorIniRef());
    EXPECT_TRUE(env.Ui().boxes.empty());
}

// A trailing backslash still finds the file with no box. gProgDir keeps the text exactly as it was
// given.
TEST(KorIni, ProgramDirectoryWithTrailingSeparator) {
    SuiteEnv env;
    WriteIni(Ini(env), FullIni());
    auto k = CKorIni::New();
    k->KoGlbProgrammVerzeichnis(Prog(env) + "\\");
    EXPECT_TRUE(env.Ui().boxes.empty());
    EXPECT_EQ(k->gStammDir(), "C:\\Korvo\\Stamm");
    EXPECT_EQ(k->gProgDir(), Prog(env) + "\\");
}

// ---------------------------------------------------------------- trace

TEST(KorIni, TraceOfAnAssignment) {
    SuiteEnv env;
    WriteIni(Ini(env), FullIni());
    auto k = CKorIni::New();
    // Clearing drops the initialisation lines from New, so the first line is the assignment itself
    // at depth 1.
    env.Rec().Clear();
    k->KoGlbProgrammVerzeichnis(Prog(env));
    const auto& lines = env.Rec().Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "PUSH 1 CKorIni : Property (Let) KoGlbProgrammVerzeichnis");
    EXPECT_EQ(lines[1], "PUSH 2 CKorIni : Function ReadIni");
    EXPECT_EQ(lines[2], "PUSH 3 CGlbConst : Property (Get) KORVO_INI_DAT");
    // Everything that ReadIni calls nests inside the assignment, which closes with the matching
    // depth-1 POP as the final line.
    EXPECT_EQ(lines.back(), "POP 1 CKorIni : Property (Let) KoGlbProgrammVerzeichnis");
    // The buffer size of each of the eight directory rows comes from the general constants.
    EXPECT_EQ(Count(lines, "PUSH 3 CGlbConst : Property (Get) FMSIZE"), 8);
    // Rows 1 to 8 and 21 to 24 store through their traced property procedures.
    for (const char* p : {"gProjektDir", "gVeravuvDir", "gStammDir", "gLogoDir", "gBitMapDir", "gRapportDir",
                          "gSIADir", "gDiversDir", "gDokumentDir", "gWsSendTimeOut", "gWsSendDelay",
                          "gWsWorkDelay"})
        EXPECT_EQ(Count(lines, std::string("PUSH 3 CKorIni : Property (Let) ") + p), 1) << p;
    // The connection-string procedures are not traced.
    for (const auto& l : lines) EXPECT_EQ(l.find("Connection"), std::string::npos) << l;
}

// ---------------------------------------------------------------- published identity

TEST(KorIni, TypeLibraryIdentityAndDispids) {
    // The class, interface and member layout are compared to fixed literal identifiers and
    // dispids, so any change to member order or numbering fails here.
    SuiteEnv env;
    const automation::ClassInfo& c = CKorIni::New()->Class();
    EXPECT_EQ(c.clsid, "A0A9DD4F-1024-4DCC-8B5B-BB8B4D551FA1");
    EXPECT_EQ(c.defaultInterface.iid, "1F90D921-1A08-4F78-9EA0-5524FE163759");
    EXPECT_EQ(c.flags, automation::kGlobalClassFlags);
    EXPECT_EQ(c.defaultInterface.flags, automation::kDualInterfaceFlags);
    EXPECT_TRUE(c.events.empty());
    using K = automation::MemberKind;
    struct M { const char* name; int32_t dispid; K kind; };
    std::vector<M> expected;
    const char* fields[] = {"gDbDelay", "gPosVMode", "gPosVOverlap", "gPosVRows", "gBenSpezSpeichern",
                            "gPageBreakZeiele", "gPageBreakTotale", "gPageBreakAbschnitt",
                            "gPageBreakUnterstrichCheck", "gPageBreakNeueSeiteTotal", "gPositionAbstand",
                            "gDokBezDokKopfAusrichten", "gDolmetConnStr", "gAdrFensterImport", "gVarianteRusko"};
    // The fifteen fields get consecutive dispids, each listed Get before Let. For example,
    // gDbDelay is 0x40030015 and gVarianteRusko, the fifteenth, is 0x40030023.
    for (int i = 0; i < 15; ++i) {
        expected.push_back({fields[i], 0x40030015 + i, K::PropertyGet});
        expected.push_back({fields[i], 0x40030015 + i, K::PropertyLet});
    }
    const char* props[] = {"gDiversDir", "gRapportDir", "gSIADir", "gLogoDir", "gVeravuvDir",
                           "KoGlbProgrammVerzeichnis", "gProgDir", "gProjektDir", "gStammDir", "gBitMapDir",
                           "gDokumentDir", "gWsSendTimeOut", "gWsSendDelay", "gWsWorkDelay", "gIsKorvoEF",
                           "gConnectionStringKorvoMaster", "gConnectionStringKorvoMasterMobil",
                           "gConnectionStringMaster"};
    // Property dispids count down from 0x68030011, and each is listed Let before Get. gStammDir,
    // ninth in the list, has 0x68030009, and gConnectionStringMaster, the last, has 0x68030000.
    // KoGlbProgrammVerzeichnis has a Let only.
    for (int i = 0; i < 18; ++i) {
        expected.push_back({props[i], 0x68030011 - i, K::PropertyLet});
        if (std::string(props[i]) != "KoGlbProgrammVerzeichnis") expected.push_back({props[i], 0x68030011 - i, K::PropertyGet});
    }
    expected.push_back({"GetConnectionStringMasterAdmin", 0x60030014, K::Method});
    // The exact member count and order must match: 30 field entries, 35 property entries and the
    // one method.
    ASSERT_EQ(c.members.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(c.members[i].name, expected[i].name) << i;
        EXPECT_EQ(c.members[i].dispid, expected[i].dispid) << expected[i].name;
        EXPECT_EQ(c.members[i].kind, expected[i].kind) << expected[i].name;
    }
    // The method takes one ByRef Boolean named isMobilModus and returns a String.
    const auto* admin = c.FindMember("GetConnectionStringMasterAdmin", K::Method);
    ASSERT_NE(admin, nullptr);
    ASSERT_EQ(admin->params.size(), 1u);
    EXPECT_EQ(admin->params[0].name, "isMobilModus");
    EXPECT_TRUE(admin->params[0].byRef);
    EXPECT_EQ(admin->params[0].type, automation::VarType::Boolean);
    EXPECT_EQ(admin->type, automation::VarType::String);
}

TEST(KorIni, LateBoundFieldsAndProperties) {
    SuiteEnv env;
    auto o = automation::Predeclared("CKorIni");
    EXPECT_NE(o.get(), &gKorIni());   // the predeclared object is a client's own
    // The lower-case name still reaches gPosVRows, so late-bound names are matched without regard
    // to case. The value comes back as a 16-bit integer.
    o->PutProperty("gposvrows", automation::Variant(int16_t(12)));
    EXPECT_EQ(o->GetProperty("gPosVRows"), automation::Variant(int16_t(12)));
    automation::Args a{automation::Variant("C:\\S")};
    // 0x68030009 is gStammDir's dispid in the published table, so setting by number and reading by
    // name meet on the same property.
    o->Invoke(0x68030009, automation::MemberKind::PropertyLet, a);
    EXPECT_EQ(o->GetProperty("gStammDir").AsString(), "C:\\S");
    EXPECT_EQ(o->GetProperty("gIsKorvoEF"), automation::Variant(false));
    EXPECT_EQ(o->GetProperty("gAdrFensterImport"), automation::Variant(false));
    // The program directory can be set, never read back through its own name.
    EXPECT_THROW(o->GetProperty("KoGlbProgrammVerzeichnis"), plat::RtError);
    // Integer fields overflow like the original's.
    EXPECT_THROW(o->PutProperty("gPosVMode", automation::Variant(int32_t(40000))), plat::RtError);
}
