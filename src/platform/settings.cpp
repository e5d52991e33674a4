// Per-user settings (read only) and the deployment settings beside the program.
#include "platform/settings.h"

#include "platform/codepage.h"
#include "platform/consoletext.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/progenv.h"
#include "platform/rterror.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace plat {

namespace {

std::string ConfigFolder() {
    const char* x = std::getenv("XDG_CONFIG_HOME");
    if (x && *x == '/') return x;  // a relative value is ignored, as the base directory rules say
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "") + "/.config";
}

struct DeployState {
    std::mutex mutex;
    std::string folder;  // "" = the program folder
    bool loaded = false;
    DeploymentSettings settings;
};
DeployState& DState() {
    static DeployState s;
    return s;
}

// Reads the file only when its owner alone may read it; the mode is the one of
// the very file that was read, so no other file can be swapped in between.
DeploymentSettings LoadDeployment(const std::string& folder) {
    DeploymentSettings d;
    if (folder.empty()) return d;  // never the current directory by accident
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += kDeploymentFileName;
    FileStatus st;
    std::string bytes;
    try {
        bytes = Files().ReadWithStatus(path, st);
    } catch (const RtError& e) {
        // Without the file every database of the suite is refused for want of
        // its password: say so once, rather than leave the refusals unexplained.
        std::fprintf(stderr, "%s: %s: no workgroup password and no scratch folder (make it from %s, mode 0600)\n",
                     ConsoleText(path).c_str(), e.number == errFileNotFound ? "not found" : "cannot be read",
                     kDeploymentExample);
        return d;
    }
    if (st.mode & 044) {
        std::fprintf(stderr, "%s: ignored, others than its owner may read it (make it mode 0600)\n",
                     ConsoleText(path).c_str());
        return d;
    }
    std::string text = Cp1252ToUtf8(bytes);
    d.present = true;
    d.workgroupPassword = FindIniValue(text, "Deployment", "WorkgroupPassword").value_or("");
    d.scratchFolder = FindIniValue(text, "Deployment", "ScratchFolder").value_or("");
    d.supportAddress = FindIniValue(text, "Deployment", "SupportAddress").value_or("");
    return d;
}

}  // namespace

std::string SettingsText(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        return Utf32ToUtf8(Utf8ToUtf32(bytes.substr(kByteOrderMark.size())));  // what is malformed reads U+FFFD
    if (IsWellFormedUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
    if (app.empty()) return std::string(defaultValue);
    const std::string path = ConfigFolder() + "/" + std::string(app) + ".ini";
    std::optional<std::string> v;
    try {
        if (Files().FileExists(path)) v = FindIniValue(SettingsText(Files().ReadAll(path)), section, key);
    } catch (const RtError&) {
    }
    return v ? *v : std::string(defaultValue);
}

const DeploymentSettings& Deployment() {
    DeployState& s = DState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.loaded) {
        s.settings = LoadDeployment(s.folder.empty() ? Program().folder : s.folder);
        s.loaded = true;
    }
    return s.settings;
}

std::string WorkgroupPassword() { return Deployment().workgroupPassword; }

std::string ScratchFolder() {
    const std::string folder = Deployment().scratchFolder;
    if (folder.empty()) return std::string();
    try {
        const FileSystem& fs = Files();
        const std::string native = fs.Resolve(folder);
        if (!fs.Status(native, false)) fs.MkPrivateDir(native);
        const auto st = fs.Status(native, false);
        if (!st || st->kind != FileStatus::Kind::Directory) return std::string();
        if (st->owner != ::geteuid() || (st->mode & 077) != 0) return std::string();
        return folder;
    } catch (...) {
        return std::string();
    }
}

void SetDeploymentFolder(const std::string& folder) {
    DeployState& s = DState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.folder = folder;
    s.loaded = false;
    s.settings = DeploymentSettings{};
}

}  // namespace plat
