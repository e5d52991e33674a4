// Per-user application settings and the deployment settings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Per-user settings of an application ("VENTEKSoftware"): the ini file
// $XDG_CONFIG_HOME/<app>.ini (default ~/.config), section = the setting's section.
// Read only. Missing file, section or key gives the default. The file stands
// in for the registry, whose strings are Unicode: it is read as UTF-8 when it
// is well-formed UTF-8 or starts with a UTF-8 byte-order mark, else as
// Windows-1252 (see SettingsText).
std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue = "");

// The text (UTF-8) of a per-user settings file's bytes: after a UTF-8
// byte-order mark UTF-8 (malformed bytes read U+FFFD); well-formed UTF-8 as it
// is; anything else Windows-1252.
std::string SettingsText(std::string_view bytes);

// Deployment settings in "lodrin4.deploy" (ini format, section [Deployment];
// read as the per-user settings file is, see SettingsText): beside the program
// file, readable by its owner alone; or, for a tree that many users run, in
// the configuration folder of the installed tree (ConfigurationFolder), where
// a group may read it too (the suite's users in that group). The first of
// the two that can be read and may be used counts. A file is used only when
// it belongs to root or to the owner of the code that runs (the program or
// the library), no one but its owner may change it, no one may read it
// outside its owner (beside the program) or its owner and group (in the
// configuration folder), and its folder belongs to such an owner and no one
// else may change it (see DeploymentRefusal). Each file refused gets one line
// on standard error, and so does the want of any usable file; a file whose
// WorkgroupPassword is empty gets one too.
struct DeploymentSettings {
    bool present = false;
    std::string file;               // the file read (native form)
    std::string workgroupPassword;  // never traced, logged, shown or printed
    std::string scratchFolder;      // stands in for the Windows directory
    std::string supportAddress;     // default recipient of the suite's error mail
};
// Where a deployment file lies.
enum class DeploymentPlace { BesideProgram, ConfigurationFolder };
// What decides whether a deployment file that was read may be used.
struct DeploymentFileFacts {
    uint32_t owner = 0, mode = 0;              // of the file read
    uint32_t folderOwner = 0, folderMode = 0;  // of the folder it lies in
};
// Why the file may not be used ("others than its owner may read it (make it
// mode 0600)"); empty when it may. trustedOwners: the users whose file may
// set a run's password and scratch folder (root, the owners of the code).
std::string DeploymentRefusal(DeploymentPlace place, const DeploymentFileFacts& facts,
                              const std::vector<uint32_t>& trustedOwners);
// The configuration folder of the installed tree that holds this code:
// <prefix>/etc/lodrin4 (or the one GNUInstallDirs names outside the prefix,
// /etc/lodrin4 for /usr), seen from the library or the program's bin folder.
// In the build tree: build/etc/lodrin4.
std::string ConfigurationFolder();
// Read once (from the program folder and the configuration folder, or the
// folders a test set) and cached.
const DeploymentSettings& Deployment();
// The folder that stands in for the Windows directory: the scratch folder of
// the deployment settings, made (mode 0700) when missing and its parent exists.
// Empty when none is set, or when what stands there is no folder of the current
// user that only its owner may enter (a link, someone else's, a shared one):
// files are put there and deleted, so it must never be a system or shared folder.
// A setting that is empty or names no usable folder gets one line on standard
// error, naming the setting and the file, the first time it is asked for.
std::string ScratchFolder();
// The scratch folder as it stands, for work the run may go without: what
// ScratchFolder gives where the folder exists, else empty; it is neither made
// nor reported.
std::string ExistingScratchFolder();
// The one accessor of the workgroup password; empty when no setting exists.
std::string WorkgroupPassword();
// Tests: read the deployment settings from another folder beside the program
// ("" restores the default), or another configuration folder ("" restores the
// default); either reads the settings again.
void SetDeploymentFolder(const std::string& folder);
void SetConfigurationFolder(const std::string& folder);
// The name of the deployment settings file, and of the template shipped for it.
inline constexpr const char* kDeploymentFileName = "lodrin4.deploy";
inline constexpr const char* kDeploymentExample = "lodrin4.deploy.example";

}  // namespace plat
