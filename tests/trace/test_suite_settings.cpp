// The suite version text (korvo.ini of the program directory, then of the
// dialog directory) and the recipient of the suite mail.
#include <sys/stat.h>

#include <cstdio>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "support/recording_files.h"
#include "trace/suite_settings.h"
#include "trace_test_util.h"

using namespace trace_test;

namespace {

// Fixture that points the trace's program directory at one temporary folder and, through
// XDG_CONFIG_HOME, the user's VENTEKSoftware.ini at another, so each test decides what both
// korvo.ini locations and the user settings hold.
class SuiteSettings : public ::testing::Test {
protected:
    void SetUp() override { trace::SetProgrammVerzeichnis(programs.path()); }
    // Resets the process-wide program directory, file layer and deployment folder so that no later
    // test sees this test's settings.
    void TearDown() override {
        trace::SetProgrammVerzeichnis("");
        plat::SetFiles(nullptr);
        plat::SetDeploymentFolder("");
    }
    // Writes the user settings into the folder that XDG_CONFIG_HOME names.
    void UserSettings(const std::string& text) { WriteBytes(config / "VENTEKSoftware.ini", text); }
    // Builds a korvo.ini with CR LF line ends; for example, Ini("2025.0") gives
    // "[Version]\r\nKORVO-VodaVersion=2025.0\r\n".
    static std::string Ini(const std::string& value) { return "[Version]\r\nKORVO-VodaVersion=" + value + "\r\n"; }

    TempFolder programs, dialog, config;
    // Declared after config so that config's path already exists when the variable is set.
    ScopedEnv xdgConfig{"XDG_CONFIG_HOME", config.path()};
};

}  // namespace

TEST_F(SuiteSettings, VersionFromTheProgramDirectoryThenTheDialogDirectory) {
    struct Case {
        const char* name;
        std::optional<std::string> programIni, dialogIni;
        std::string expected;
    };
    // A value in the program directory wins, and a missing key or an empty value falls through to
    // the dialog directory. Quotes around a value are dropped. The last case has 120 'v', a
    // two-byte UTF-8 'ä' and 7 digits, which is 128 characters once 'ä' is one CP1252 byte; it is
    // cut to 127 and comes back as UTF-8.
    const std::vector<Case> cases = {
        {"program directory", Ini("2026.1 Build 7"), Ini("2025.0"), "2026.1 Build 7"},
        {"key missing", std::string("[Version]\r\nAnders=1\r\n"), Ini("2025.0"), "2025.0"},
        {"empty value", Ini(""), Ini("2025.0"), "2025.0"},
        {"no korvo.ini", std::nullopt, Ini("\"2025.2\""), "2025.2"},
        {"neither", std::nullopt, std::nullopt, ""},
        {"128 characters cut to 127", Ini(std::string(120, 'v') + "\xC3\xA4" "1234567"),
         std::nullopt, std::string(120, 'v') + "\xC3\xA4" "123456"},
    };
    // The dialog directory is the Verzeichnis entry of [Dialog] in the user settings.
    UserSettings("[Dialog]\r\nVerzeichnis=" + dialog.path() + "\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed first so that a file from the previous case cannot answer this
        // one.
        std::remove((programs / "korvo.ini").c_str());
        std::remove((dialog / "korvo.ini").c_str());
        // Only the program-directory file is converted to CP1252, which matters for the 'ä' case.
        if (c.programIni) WriteBytes(programs / "korvo.ini", plat::Utf8ToCp1252(*c.programIni));
        if (c.dialogIni) WriteBytes(dialog / "korvo.ini", *c.dialogIni);
        EXPECT_EQ(trace::pfSuiteVersion(), c.expected);
    }
}

// An empty directory is skipped: the file-system root is never read.
TEST_F(SuiteSettings, EmptyDirectoriesAreSkipped) {
    // Records every file call, so the test can check which paths were probed.
    testutil::RecordingFiles files;
    plat::SetFiles(&files);
    WriteBytes(dialog / "korvo.ini", Ini("2025.0"));
    trace::SetProgrammVerzeichnis("");
    UserSettings("[Dialog]\r\nVerzeichnis=\r\n");
    EXPECT_EQ(trace::pfSuiteVersion(), "");
    // No recorded call may name korvo.ini while both directories are empty.
    for (const auto& c : files.Calls()) EXPECT_EQ(c.find("korvo.ini"), std::string::npos) << c;
    UserSettings("[Dialog]\r\nVerzeichnis=" + dialog.path() + "\r\n");
    EXPECT_EQ(trace::pfSuiteVersion(), "2025.0");
    // The dialog directory and the file name are joined with a backslash.
    EXPECT_EQ(files.Of("FileExists").back(), "FileExists " + dialog.path() + "\\korvo.ini");
}

TEST_F(SuiteSettings, SupportAddressFromTheUserThenTheDeployment) {
    TempFolder deploy;
    plat::SetDeploymentFolder(deploy.path());
    // With no deployment file and no user entry, a built-in default address is returned.
    EXPECT_EQ(trace::pfSupportAddress(), "support@korvo.invalid");  // nothing set anywhere
    const std::string file = deploy / plat::kDeploymentFileName;
    WriteBytes(file, "[Deployment]\r\nSupportAddress=hilfe@example.ch\r\n");
    ::chmod(file.c_str(), 0600);
    // The deployment folder is set again after the file has been written.
    plat::SetDeploymentFolder(deploy.path());
    EXPECT_EQ(trace::pfSupportAddress(), "hilfe@example.ch");
    UserSettings("[Fehler]\r\nEMailAdresseSupport=\r\n");
    EXPECT_EQ(trace::pfSupportAddress(), "hilfe@example.ch");  // empty: the default recipient
    UserSettings("[Fehler]\r\nEMailAdresseSupport=ich@example.org\r\n");
    EXPECT_EQ(trace::pfSupportAddress(), "ich@example.org");
}
