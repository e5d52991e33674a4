#include "platform/ini.h"
#include "platform/rterror.h"
#include "platform/settings.h"
#include "support/recording_files.h"
#include "platform_test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
    void TearDown() override {
        plat::SetDeploymentFolder("");
        plat::SetConfigurationFolder("");
    }
    // The password of these tests; compared, never printed.
    const std::string secret = "Xq7#p";
    std::string WriteDeploymentFile(const std::string& folder, mode_t mode, const std::string& more = "") {
        const std::string path = folder + "/" + plat::kDeploymentFileName;
        WriteBytes(path, "[Deployment]\r\nWorkgroupPassword=" + secret + "\r\nScratchFolder=/var/tmp/lodrin\r\n" + more);
        ::chmod(path.c_str(), mode);
        return path;
    }
    // The file beside the program; no configuration folder of the tree.
    void WriteDeployment(const TempFolder& t, mode_t mode) {
        WriteDeploymentFile(t.path(), mode);
        plat::SetDeploymentFolder(t.path());
        plat::SetConfigurationFolder(t / "etc-none");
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
    EXPECT_EQ(d.file, t / plat::kDeploymentFileName);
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
        EXPECT_NE(err.find(t / plat::kDeploymentFileName + ": ignored, others than its owner may read it (make it "
                                                           "mode 0600)\n"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(err.find(secret) == std::string::npos);
    }
}

// Who may set a run's password and scratch folder: a file of root or of the
// owner of the code (here 0 and 1000), that no one else may change, in a
// folder that no one else may change; readable by its owner alone beside the
// program, by its group as well in the configuration folder of the tree.
TEST(DeploymentRules, WhichFilesMayBeUsed) {
    using P = plat::DeploymentPlace;
    const P beside = P::BesideProgram, config = P::ConfigurationFolder;
    const std::string readBeside = "others than its owner may read it (make it mode 0600)";
    const std::string readConfig = "others than its owner and its group may read it (make it mode 0640)";
    const std::string changeBeside = "others than its owner may change it (make it mode 0600)";
    const std::string changeConfig = "others than its owner may change it (make it mode 0640)";
    const std::string owner = "it belongs neither to root nor to the owner of the program";
    const std::string folder = "its folder may be changed by others than root or the owner of the program";
    const struct {
        P place;
        uint32_t owner, mode, folderOwner, folderMode;
        std::string refusal;
    } cases[] = {
        {beside, 1000, 0600, 1000, 0755, ""},
        {beside, 1000, 0400, 1000, 0700, ""},
        {beside, 0, 0600, 0, 0755, ""},
        {beside, 1000, 0600, 0, 0755, ""},
        {beside, 1000, 0640, 1000, 0755, readBeside},
        {beside, 1000, 0604, 1000, 0755, readBeside},
        {beside, 0, 0644, 0, 0755, readBeside},
        {beside, 1000, 0620, 1000, 0755, changeBeside},
        {beside, 1000, 0602, 1000, 0755, changeBeside},
        {beside, 2000, 0600, 1000, 0755, owner},
        {beside, 1000, 0600, 2000, 0755, folder},
        {beside, 1000, 0600, 1000, 0775, folder},
        {beside, 1000, 0600, 1000, 0757, folder},
        {beside, 1000, 0600, 1000, 01777, folder},
        {config, 0, 0640, 0, 0755, ""},
        {config, 0, 0600, 0, 0755, ""},
        {config, 1000, 0640, 1000, 0755, ""},
        {config, 0, 0440, 0, 0555, ""},
        {config, 0, 0644, 0, 0755, readConfig},
        {config, 0, 0604, 0, 0755, readConfig},
        {config, 0, 0660, 0, 0755, changeConfig},
        {config, 0, 0642, 0, 0755, changeConfig},
        {config, 2000, 0640, 0, 0755, owner},
        {config, 0, 0640, 2000, 0755, folder},
        {config, 0, 0640, 0, 0775, folder},
        {config, 0, 0640, 0, 01777, folder},
    };
    for (const auto& c : cases) {
        plat::DeploymentFileFacts f;
        f.owner = c.owner;
        f.mode = c.mode;
        f.folderOwner = c.folderOwner;
        f.folderMode = c.folderMode;
        EXPECT_EQ(plat::DeploymentRefusal(c.place, f, {0, 1000}), c.refusal)
            << (c.place == beside ? "beside" : "config") << " owner " << c.owner << " mode " << std::oct << c.mode
            << " folder " << std::dec << c.folderOwner << " " << std::oct << c.folderMode;
    }
}

// The configuration folder of the tree, for many users: read when no file
// lies beside the program, a group may read it. Run as root, the tests give
// the files another owner or group.
TEST_F(DeploymentTest, TheConfigurationFolderServesWhenNoFileLiesBesideTheProgram) {
    TempFolder bin, etc;
    plat::SetDeploymentFolder(bin.path());
    plat::SetConfigurationFolder(etc.path());
    ASSERT_EQ(::chmod(etc.path().c_str(), 0755), 0);
    const std::string shared = WriteDeploymentFile(etc.path(), 0640, "SupportAddress=support@example.ch\r\n");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(shared.c_str(), 0, 4242), 0);  // a group of the suite's users
    }
    testing::internal::CaptureStderr();
    const plat::DeploymentSettings d = plat::Deployment();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(d.present);
    EXPECT_EQ(d.file, shared);
    EXPECT_TRUE(d.workgroupPassword == secret);
    EXPECT_EQ(d.supportAddress, "support@example.ch");

    // A file beside the program comes first.
    const std::string own = WriteDeploymentFile(bin.path(), 0600, "SupportAddress=own@example.ch\r\n");
    plat::SetDeploymentFolder(bin.path());
    EXPECT_EQ(plat::Deployment().file, own);
    EXPECT_EQ(plat::Deployment().supportAddress, "own@example.ch");

    // One that is refused is named, and the configuration folder's is used.
    ::chmod(own.c_str(), 0644);
    plat::SetDeploymentFolder(bin.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::Deployment().file, shared);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              own + ": ignored, others than its owner may read it (make it mode 0600)\n");

    // Others may read the shared one: refused, and then there is none.
    ::chmod(shared.c_str(), 0644);
    plat::SetDeploymentFolder(bin.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::Deployment().present);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, own + ": ignored, others than its owner may read it (make it mode 0600)\n" + shared +
                       ": ignored, others than its owner and its group may read it (make it mode 0640)\n");
    EXPECT_TRUE(err.find(secret) == std::string::npos);
}

TEST_F(DeploymentTest, AFileOfAnotherUserOrInAFolderOthersMayChangeIsIgnored) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file another owner";
    TempFolder bin;
    plat::SetConfigurationFolder(bin / "etc-none");
    const std::string file = WriteDeploymentFile(bin.path(), 0600);
    ASSERT_EQ(::chown(file.c_str(), 4242, 0), 0);
    plat::SetDeploymentFolder(bin.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::Deployment().present);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(
                  file + ": ignored, it belongs neither to root nor to the owner of the program\n", 0),
              0u);

    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(bin.path().c_str(), 0777), 0);
    plat::SetDeploymentFolder(bin.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::Deployment().present);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(
                  file + ": ignored, its folder may be changed by others than root or the owner of the program\n", 0),
              0u);
    ::chmod(bin.path().c_str(), 0700);
}

// A file layer that may not read one path, as a user outside the group of the
// configuration folder's file may not.
class ClosedFile : public plat::FileSystem {
public:
    explicit ClosedFile(std::string path) : closed_(std::move(path)) {}
    std::string ReadWithStatus(std::string_view path, plat::FileStatus& status) const override {
        if (path == closed_) plat::Raise(plat::errPermission);
        return FileSystem::ReadWithStatus(path, status);
    }

private:
    std::string closed_;
};

// Without any file, one line names every place looked in; a file that cannot
// be read is named only when no other is used.
TEST_F(DeploymentTest, TheWantOfAFileIsOneLine) {
    TempFolder bin, etc;
    plat::SetDeploymentFolder(bin.path());
    plat::SetConfigurationFolder(etc.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::Deployment().present);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              bin / "lodrin4.deploy: not found, nor " + etc / "lodrin4.deploy" +
                  ": no workgroup password and no scratch folder (make it from lodrin4.deploy.example)\n");

    const std::string shared = WriteDeploymentFile(etc.path(), 0640);
    ClosedFile closed(shared);
    plat::SetFiles(&closed);
    plat::SetDeploymentFolder(bin.path());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::Deployment().present);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              shared + ": cannot be read: no workgroup password and no scratch folder\n");

    // The owner's own file beside the program, closed to others, is not named
    // when the configuration folder's serves.
    const std::string own = WriteDeploymentFile(bin.path(), 0600);
    ClosedFile closedOwn(own);
    plat::SetFiles(&closedOwn);
    plat::SetDeploymentFolder(bin.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::Deployment().file, shared);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    plat::SetFiles(nullptr);
}

// A missing file says so once, with the template to make it from: without it
// every database of the suite would be refused with no word of why.
TEST_F(DeploymentTest, AMissingFileGetsOneLine) {
    TempFolder t;
    plat::SetDeploymentFolder(t.path());
    plat::SetConfigurationFolder(t / "etc");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::Deployment().present);
    EXPECT_TRUE(plat::WorkgroupPassword().empty());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, t.path() + "/lodrin4.deploy: not found, nor " + t.path() +
                       "/etc/lodrin4.deploy: no workgroup password and no scratch folder (make it from "
                       "lodrin4.deploy.example)\n");
}

// The file is read as the per-user settings are: UTF-8 when it is valid UTF-8
// or begins with a byte-order mark, else Windows-1252.
TEST_F(DeploymentTest, TheFileIsReadAsUtf8OrWindows1252) {
    const struct {
        const char* name;
        std::string before, address, expected;
    } cases[] = {
        {"UTF-8", "", "Technischer Dienst B\xC3\xBCro <support@example.ch>",
         "Technischer Dienst B\xC3\xBCro <support@example.ch>"},
        {"Windows-1252", "", "Technischer Dienst B\xFCro <support@example.ch>",
         "Technischer Dienst B\xC3\xBCro <support@example.ch>"},
        {"byte-order mark", "\xEF\xBB\xBF", "B\xC3\xBCro \xE2\x82\xAC <s@example.ch>",
         "B\xC3\xBCro \xE2\x82\xAC <s@example.ch>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder t;
        const std::string path = t / plat::kDeploymentFileName;
        WriteBytes(path, c.before + "[Deployment]\r\nWorkgroupPassword=" + secret + "\r\nSupportAddress=" + c.address +
                             "\r\n");
        ::chmod(path.c_str(), 0600);
        plat::SetDeploymentFolder(t.path());
        plat::SetConfigurationFolder(t / "etc-none");
        EXPECT_EQ(plat::Deployment().supportAddress, c.expected);
        EXPECT_TRUE(plat::WorkgroupPassword() == secret);
    }
}

// An empty password, as the template comes, says so in one line: else the
// refusals of every database (3029) would come without a word of why.
TEST_F(DeploymentTest, AnEmptyPasswordIsNamed) {
    TempFolder t;
    const std::string path = t / plat::kDeploymentFileName;
    WriteBytes(path, "[Deployment]\r\nWorkgroupPassword=\r\nScratchFolder=/var/tmp/lodrin\r\n");
    ::chmod(path.c_str(), 0600);
    plat::SetDeploymentFolder(t.path());
    plat::SetConfigurationFolder(t / "etc-none");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(plat::Deployment().present);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ": WorkgroupPassword is empty: every database of the suite is refused (3029)\n");
}

// A scratch folder that cannot be used is named once, with the setting and
// the file; "~/" stands for the home folder of the user who runs the program.
// Asked for as it stands, it is neither made nor named.
TEST_F(DeploymentTest, AnUnusableScratchFolderIsNamedOnce) {
    TempFolder t, home;
    ScopedEnv h("HOME", home.path().c_str());
    const std::string path = t / plat::kDeploymentFileName;
    WriteBytes(t / "eine-datei", "x");
    const struct {
        std::string setting;
        std::string line;  // "" when the folder serves
        std::string folder;
    } cases[] = {
        {"", path + ": ScratchFolder is empty: no scratch folder\n", ""},
        {t / "eine-datei", path + ": ScratchFolder " + t / "eine-datei" +
                               " names no folder (a link or a file stands there): no scratch folder\n", ""},
        {t / "fehlt/tiefer", path + ": ScratchFolder " + t / "fehlt/tiefer" +
                                 " names a folder that is missing and cannot be made: no scratch folder\n", ""},
        {t / "offen", path + ": ScratchFolder " + t / "offen" +
                          " names a folder that others may enter (make it mode 0700): no scratch folder\n", ""},
        {t / "neu", "", t / "neu"},
        {"~/.lodrin4-scratch", "", home / ".lodrin4-scratch"},
    };
    ::mkdir((t / "offen").c_str(), 0755);
    ::chmod((t / "offen").c_str(), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        WriteBytes(path, "[Deployment]\r\nWorkgroupPassword=" + secret + "\r\nScratchFolder=" + c.setting + "\r\n");
        ::chmod(path.c_str(), 0600);
        plat::SetDeploymentFolder(t.path());
        plat::SetConfigurationFolder(t / "etc-none");
        testing::internal::CaptureStderr();
        // Asked for as it stands, a folder still to make is not made, and nothing is said.
        EXPECT_EQ(plat::ExistingScratchFolder(), "");
        EXPECT_EQ(plat::ScratchFolder(), c.folder);
        EXPECT_EQ(plat::ScratchFolder(), c.folder);
        EXPECT_EQ(plat::ExistingScratchFolder(), c.folder);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    struct stat st {};
    ASSERT_EQ(::stat((home / ".lodrin4-scratch").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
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
    plat::SetConfigurationFolder(t / "etc-none");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(plat::Deployment().present);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ": WorkgroupPassword is empty: every database of the suite is refused (3029)\n");
    EXPECT_TRUE(plat::WorkgroupPassword().empty());
    EXPECT_EQ(plat::Deployment().scratchFolder, "/var/tmp/lodrin4-scratch");
}

TEST_F(DeploymentTest, MissingFileAndCache) {
    TempFolder t;
    plat::SetConfigurationFolder(t / "etc-none");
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
