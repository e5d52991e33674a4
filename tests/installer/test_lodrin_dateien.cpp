// DateiVorhanden and DateiLoeschen on real files: folders, hidden and
// read-only files (the tests run as root, whom the kernel lets write
// anything), patterns, and paths without a folder or from an empty setting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "installer/Lodrin.h"
#include "support/test_files.h"
#include "trace/failsafe.h"
#include "support/scripted_report_window.h"

namespace {

// Each test gets a fresh folder tree: "leer" empty, "voll" with a normal file, a dot-file, a
// read-only file and a subfolder, "Gross" with upper-case names, and "nurversteckt", whose only
// entry is a dot-file, so a pattern there matches nothing visible.
class Dateien : public ::testing::Test {
protected:
    void SetUp() override {
        // The scripted window returned here receives any error report; each test ends by checking
        // that its shown list stayed empty.
        window_ = testutil::ResetDefaultForTests();
        for (const char* d : {"leer", "voll", "voll/unter", "Gross"}) std::filesystem::create_directories(dir_ / d);
        for (const char* f : {"voll/a.mdb", "voll/.versteckt", "voll/schreibgeschuetzt.txt", "Gross/Datei.INI"})
            testutil::WriteBytes(dir_ / f, "x");
        ::chmod((dir_ / "voll/schreibgeschuetzt.txt").c_str(), 0444);
        // nurversteckt is not in the folder list above; this file is the only thing put in it.
        testutil::WriteBytes(dir_ / "nurversteckt/.a", "x");
    }
    void TearDown() override { trace::ResetDefault(); }
    testutil::TempFolder dir_;
    std::shared_ptr<testutil::ScriptedReportWindow> window_;
};

// Separators may be slash, backslash or mixed, and folder and file names match regardless of case:
// "/gross/datei.ini" finds Gross/Datei.INI. Only a plain visible file counts, and a pattern is
// true when at least one such file matches it.
TEST_F(Dateien, VorhandenFindsNormalFilesOnly) {
    const std::string d = dir_.path();
    struct Case {
        std::string pfad;
        bool vorhanden;
    } cases[] = {
        {d + "/voll/a.mdb", true},
        {d + "\\voll\\a.mdb", true},
        {d + "/voll\\A.MDB", true},                       // names regardless of case
        {d + "/gross/datei.ini", true},
        {d + "/voll/schreibgeschuetzt.txt", true},        // read-only files count
        {d + "/voll/.versteckt", false},                  // hidden files do not
        {d + "/voll/unter", false},                       // nor do folders
        {d + "/voll", false},
        {d + "/voll/fehlt.mdb", false},
        {d + "/fehlt/a.mdb", false},                      // a missing folder is no error
        {d + "/voll/*.*", true},
        {d + "/voll/*.mdb", true},
        {d + "/voll/*.xyz", false},
        {d + "/leer/*.*", false},
        {d + "/nurversteckt/*.*", false},
        {d + "/fehlt/*.*", false},
        {"a.mdb", false},                                 // no folder part: never
        {"", false},
        {"\\korvo.ini", false},                           // an empty setting: never the root
        {"/etc", false},
    };
    // All cases share one EXPECT, so SCOPED_TRACE puts the path of the failing case into the
    // message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pfad);
        EXPECT_EQ(lodrin4::DateiVorhanden(c.pfad), c.vorhanden);
    }
    // Missing folders and empty or rootless paths give false without raising an error report.
    EXPECT_TRUE(window_->shown.empty());
}

// A name without a folder part is false even where the current folder holds that file; the folder
// is changed back before the check so a failure leaves it as it was found.
TEST_F(Dateien, VorhandenIgnoresTheCurrentFolder) {
    const std::string vorher = std::filesystem::current_path();
    ASSERT_EQ(::chdir((dir_ / "voll").c_str()), 0);
    const bool gefunden = lodrin4::DateiVorhanden("a.mdb");
    ASSERT_EQ(::chdir(vorher.c_str()), 0);
    EXPECT_FALSE(gefunden);
}

// The folder part is found whatever its spelling: "." and ".." name folders
// as well as their names do.
TEST_F(Dateien, VorhandenFindsTheFolderWhateverItsSpelling) {
    const std::string d = dir_.path();
    const std::string vorher = std::filesystem::current_path();
    // From voll/unter, "..\\a.mdb" names voll/a.mdb, and "..\\..\\voll\\a.mdb" climbs to the test
    // folder and back down.
    ASSERT_EQ(::chdir((dir_ / "voll/unter").c_str()), 0);
    const bool hier = lodrin4::DateiVorhanden("..\\a.mdb");
    const bool oben = lodrin4::DateiVorhanden("..\\..\\voll\\a.mdb");
    ASSERT_EQ(::chdir((dir_ / "voll").c_str()), 0);
    const bool punkt = lodrin4::DateiVorhanden(".\\a.mdb");
    const bool punktMuster = lodrin4::DateiVorhanden("./*.mdb");
    const bool punktFehlt = lodrin4::DateiVorhanden(".\\fehlt.mdb");
    // The results are kept in variables so the current folder is restored before any expectation
    // runs.
    ASSERT_EQ(::chdir(vorher.c_str()), 0);
    EXPECT_TRUE(hier);
    EXPECT_TRUE(oben);
    EXPECT_TRUE(punkt);
    EXPECT_TRUE(punktMuster);
    EXPECT_FALSE(punktFehlt);
    EXPECT_TRUE(lodrin4::DateiVorhanden(d + "/voll/./a.mdb"));
    EXPECT_TRUE(lodrin4::DateiVorhanden(d + "\\voll\\unter\\..\\a.mdb"));
    EXPECT_TRUE(lodrin4::DateiVorhanden(d + "/voll/unter/../a.mdb"));
    EXPECT_TRUE(window_->shown.empty());
}

// Unlinking needs only write access to the folder, so the kernel would let root remove this 0444
// file; the refusal comes from DateiLoeschen itself. It also answers false for a missing file or
// folder, a folder, and a rootless path.
TEST_F(Dateien, LoeschenRefusesReadOnlyFilesAlsoForRoot) {
    const std::string d = dir_.path();
    EXPECT_FALSE(lodrin4::DateiLoeschen(d + "/voll/schreibgeschuetzt.txt"));
    EXPECT_TRUE(std::filesystem::exists(d + "/voll/schreibgeschuetzt.txt"));
    EXPECT_FALSE(lodrin4::DateiLoeschen(d + "/voll/fehlt.mdb"));
    EXPECT_FALSE(lodrin4::DateiLoeschen(d + "/fehlt/a.mdb"));
    EXPECT_FALSE(lodrin4::DateiLoeschen(d + "/voll/unter"));
    EXPECT_FALSE(lodrin4::DateiLoeschen("\\a.mdb"));
    // The upper-case folder still finds voll and the delete returns true; a second delete of the
    // now missing file gives false.
    EXPECT_TRUE(lodrin4::DateiLoeschen(d + "\\VOLL\\a.mdb"));
    EXPECT_FALSE(std::filesystem::exists(d + "/voll/a.mdb"));
    EXPECT_FALSE(lodrin4::DateiLoeschen(d + "/voll/a.mdb"));
    EXPECT_TRUE(window_->shown.empty());
}

}  // namespace
