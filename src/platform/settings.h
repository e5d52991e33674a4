// Per-user application settings and the deployment settings.
#pragma once
#include <string>
#include <string_view>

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

// Deployment settings kept beside the program file in "lodrin4.deploy"
// (ini format, section [Deployment]): readable by its owner only, otherwise
// ignored as if absent. A file that is missing, unreadable or readable by
// others gets one line on standard error when it is first looked for.
struct DeploymentSettings {
    bool present = false;
    std::string workgroupPassword;  // never traced, logged, shown or printed
    std::string scratchFolder;      // stands in for the Windows directory
    std::string supportAddress;     // default recipient of the suite's error mail
};
// Read once (from the program folder, or the folder a test set) and cached.
const DeploymentSettings& Deployment();
// The folder that stands in for the Windows directory: the scratch folder of
// the deployment settings, made (mode 0700) when missing and its parent exists.
// Empty when none is set, or when what stands there is no folder of the current
// user that only its owner may enter (a link, someone else's, a shared one):
// files are put there and deleted, so it must never be a system or shared folder.
std::string ScratchFolder();
// The one accessor of the workgroup password; empty when no setting exists.
std::string WorkgroupPassword();
// Tests: read the deployment settings from another folder ("" restores the default).
void SetDeploymentFolder(const std::string& folder);
// The name of the deployment settings file, and of the template shipped for it.
inline constexpr const char* kDeploymentFileName = "lodrin4.deploy";
inline constexpr const char* kDeploymentExample = "lodrin4.deploy.example";

}  // namespace plat
