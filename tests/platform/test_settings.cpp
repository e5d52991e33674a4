#include "platform/ini.h"
#include "platform/settings.h"
#include "support/recording_files.h"
#include "platform_test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

using platform_test::ScopedEnv;
using platform_test::TempFolder;
using platform_test::WriteBytes;

TEST(Settings, GetSettingReadsUserIniUnderXdgConfigHome) {
    TempFolder t;
    ScopedEnv xdg("XDG_CONFIG_HOME", t.path().c_str());
    WriteBytes(t / "VENTEKSoftware.ini", "[KORVO]\nDialogPfad=/srv/dialog\nLeer=\n");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    } cases[] = {
        {"KORVO", "DialogPfad", "", "/srv/dialog"},
        {"korvo", "dialogpfad", "", "/srv/dialog"},
        {"KORVO", "Leer", "def", ""},
        {"KORVO", "Fehlt", "def", "def"},
        {"Andere", "DialogPfad", "def", "def"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::GetSetting("VENTEKSoftware", c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(plat::GetSetting("OtherApp", "KORVO", "DialogPfad", "def"), "def");
}

TEST(Settings, GetSettingFallsBackToHomeConfig) {
    TempFolder t;
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", t.path().c_str());
    WriteBytes(t / ".config/VENTEKSoftware.ini", "[S]\nK=home\n");
    EXPECT_EQ(plat::GetSetting("VENTEKSoftware", "S", "K"), "home");
    ScopedEnv empty("XDG_CONFIG_HOME", "");
    EXPECT_EQ(plat::GetSetting("VENTEKSoftware", "S", "K"), "home");
}

// The per-user settings file is read as UTF-8 when it is well-formed UTF-8 or
// starts with a UTF-8 byte-order mark, else as Windows-1252.
TEST(Settings, GetSettingReadsUtf8OrWindows1252) {
    TempFolder t;
    ScopedEnv xdg("XDG_CONFIG_HOME", t.path().c_str());
    struct Case {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"UTF-8", "[Fehler]\nEMailAdresseSupport=Technischer Dienst B\xC3\xBCro <support@example.ch>\n",
         "Technischer Dienst B\xC3\xBCro <support@example.ch>"},
        {"Windows-1252", "[Fehler]\r\nEMailAdresseSupport=Technischer Dienst B\xFCro <support@example.ch>\r\n",
         "Technischer Dienst B\xC3\xBCro <support@example.ch>"},
        {"byte-order mark before the first section",
         "\xEF\xBB\xBF[Fehler]\r\nEMailAdresseSupport=B\xC3\xBCro \xE2\x82\xAC <s@example.ch>\r\n",
         "B\xC3\xBCro \xE2\x82\xAC <s@example.ch>"},
        {"UTF-8 in one line, Windows-1252 in another: all Windows-1252",
         "[Fehler]\nEMailAdresseSupport=B\xC3\xBCro\n[Dialog]\nVerzeichnis=/srv/caf\xE9\n", "B\xC3\x83\xC2\xBCro"},
        {"byte-order mark, then a malformed byte", "\xEF\xBB\xBF[Fehler]\nEMailAdresseSupport=B\xFCro\n",
         "B\xEF\xBF\xBDro"},
        {"an overlong form is no UTF-8", "[Fehler]\nEMailAdresseSupport=\xC0\xAF\n", "\xC3\x80\xC2\xAF"},
        {"ASCII", "[Fehler]\nEMailAdresseSupport=support@example.ch\n", "support@example.ch"},
    };
    for (const auto& c : cases) {
        WriteBytes(t / "VENTEKSoftware.ini", c.bytes);
        EXPECT_EQ(plat::GetSetting("VENTEKSoftware", "Fehler", "EMailAdresseSupport", "def"), c.expected) << c.name;
    }
}

class DeploymentTest : public ::testing::Test {
protected:
    void TearDown() override { plat::SetDeploymentFolder(""); }
    // The password of these tests; compared, never printed.
    const std::string secret = "Xq7#p";
    void WriteDeployment(const TempFolder& t, mode_t mode) {
        std::string path = t / plat::kDeploymentFileName;
        WriteBytes(path, "[Deployment]\r\nWorkgroupPassword=" + secret + "\r\nScratchFolder=/var/tmp/lodrin\r\n");
        ::chmod(path.c_str(), mode);
        plat::SetDeploymentFolder(t.path());
    }
};

TEST_F(DeploymentTest, OwnerOnlyFileIsRead) {
    TempFolder t;
    WriteDeployment(t, 0600);
    testing::internal::CaptureStderr();
    const auto& d = plat::Deployment();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(d.present);
    EXPECT_TRUE(plat::WorkgroupPassword() == secret);  // not EXPECT_EQ: a failure must not print it
    EXPECT_EQ(d.scratchFolder, "/var/tmp/lodrin");
    EXPECT_TRUE(err.empty());
}

TEST_F(DeploymentTest, ReadThroughTheFileLayerWithTheModeOfTheFileRead) {
    TempFolder t;
    WriteDeployment(t, 0600);
    testutil::RecordingFiles files;
    plat::SetFiles(&files);
    const bool present = plat::Deployment().present;
    plat::SetFiles(nullptr);
    EXPECT_TRUE(present);
    EXPECT_EQ(files.Of("ReadWithStatus"),
              std::vector<std::string>{"ReadWithStatus " + t.path() + "/" + plat::kDeploymentFileName});
}

TEST_F(DeploymentTest, FileOthersMayReadIsRefusedWithoutShowingTheValue) {
    for (mode_t mode : {0644, 0640, 0604}) {
        TempFolder t;
        WriteDeployment(t, mode);
        testing::internal::CaptureStderr();
        const auto& d = plat::Deployment();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(d.present) << "mode " << std::oct << mode;
        EXPECT_TRUE(plat::WorkgroupPassword().empty());
        EXPECT_TRUE(d.scratchFolder.empty());
        EXPECT_NE(err.find(plat::kDeploymentFileName), std::string::npos);
        EXPECT_TRUE(err.find(secret) == std::string::npos);
    }
}

// A missing file says so once, with the template to make it from: without it
// every database of the suite would be refused with no word of why.
TEST_F(DeploymentTest, AMissingFileGetsOneLine) {
    TempFolder t;
    plat::SetDeploymentFolder(t.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::Deployment().present);
    EXPECT_TRUE(plat::WorkgroupPassword().empty());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, t.path() + "/lodrin4.deploy: not found: no workgroup password and no scratch folder (make it from "
                              "lodrin4.deploy.example, mode 0600)\n");
}

// The template shipped beside the program's source, copied as the deployer
// copies it, is read: every key it names, the password left to fill in.
TEST_F(DeploymentTest, TheTemplateIsAFileOfTheRightForm) {
    const char* quelle = std::getenv("LODRIN_SOURCE_DIR");
    ASSERT_TRUE(quelle && *quelle);
    const std::string vorlage = platform_test::ReadBytes(std::string(quelle) + "/apps/Lodrin4/" +
                                                         plat::kDeploymentExample);
    ASSERT_FALSE(vorlage.empty());
    for (const char* key : {"WorkgroupPassword", "ScratchFolder", "SupportAddress"})
        EXPECT_TRUE(plat::FindIniValue(vorlage, "Deployment", key).has_value()) << key;
    TempFolder t;
    const std::string path = t / plat::kDeploymentFileName;
    WriteBytes(path, vorlage);
    ::chmod(path.c_str(), 0600);
    plat::SetDeploymentFolder(t.path());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(plat::Deployment().present);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(plat::WorkgroupPassword().empty());
    EXPECT_EQ(plat::Deployment().scratchFolder, "/var/tmp/lodrin4-scratch");
}

TEST_F(DeploymentTest, MissingFileAndCache) {
    TempFolder t;
    plat::SetDeploymentFolder(t.path());
    EXPECT_FALSE(plat::Deployment().present);
    EXPECT_TRUE(plat::WorkgroupPassword().empty());
    // Read once: a file written later is not seen until the folder is set again.
    std::string path = t / plat::kDeploymentFileName;
    WriteBytes(path, "[deployment]\nworkgrouppassword = \"" + secret + "\"\n");
    ::chmod(path.c_str(), 0600);
    EXPECT_FALSE(plat::Deployment().present);
    plat::SetDeploymentFolder(t.path());
    EXPECT_TRUE(plat::Deployment().present);
    EXPECT_TRUE(plat::WorkgroupPassword() == secret);
    EXPECT_TRUE(plat::Deployment().scratchFolder.empty());
}

}  // namespace
