// Per-user settings (read only) and the deployment settings.
#include "platform/settings.h"

#include "platform/codepage.h"
#include "platform/consoletext.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/unicode.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

#ifndef LODRIN_CONFIG_FROM_BIN
#define LODRIN_CONFIG_FROM_BIN "../etc/lodrin4"
#endif
#ifndef LODRIN_CONFIG_FROM_LIB
#define LODRIN_CONFIG_FROM_LIB "../etc/lodrin4"
#endif

struct DeployState {
    std::mutex mutex;
    std::string folder;         // "" = the program folder
    std::string configuration;  // "" = the configuration folder of the tree
    bool loaded = false;
    bool scratchReported = false;
    DeploymentSettings settings;
};
DeployState& DState() {
    static DeployState s;
    return s;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ExecutableFile() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Whose file may set a run's password and scratch folder: root, and whoever
// owns the code that runs (the program, and the library when it is one),
// who could change that code as well.
std::vector<uint32_t> TrustedOwners() {
    std::vector<uint32_t> owners{0};
    for (const std::string& f : {ExecutableFile(), CodeFile()}) {
        try {
            if (const auto st = Files().Status(f)) owners.push_back(st->owner);
        } catch (const RtError&) {
        }
    }
    return owners;
}

// A folder setting that begins with "~/" lies in the home folder of the user
// who runs the program: one file of settings gives each user a scratch
// folder of their own.
std::string UsersFolder(const std::string& setting) {
    if (setting.size() < 2 || setting[0] != '~' || (setting[1] != '/' && setting[1] != '\\')) return setting;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir == '/') {
        home = pw->pw_dir;
    } else {
        return std::string();  // no home: no folder, rather than one relative to the current folder
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return (home == "/" ? std::string() : home) + "/" + setting.substr(2);
}

constexpr const char* kNoSettings = "no workgroup password and no scratch folder";

// One place a deployment file may lie.
struct Candidate {
    std::string path;
    DeploymentPlace place;
};

// Reads one file when it may be used. A file refused is named on standard
// error at once; one that is missing or cannot be read only when no other
// file is used in the end (a user of the group reading the configuration
// folder's file need not be told that the one beside the program, its
// owner's, is closed to them).
std::optional<DeploymentSettings> LoadFrom(const Candidate& c, const std::vector<uint32_t>& trusted,
                                           std::string& unreadable, bool& refused) {
    FileStatus st;
    std::string bytes;
    try {
        bytes = Files().ReadWithStatus(c.path, st);
    } catch (const RtError& e) {
        if (e.number != errFileNotFound && e.number != errPathNotFound && unreadable.empty()) unreadable = c.path;
        return std::nullopt;
    }
    DeploymentFileFacts facts;
    facts.owner = st.owner;
    facts.mode = st.mode;
    std::optional<FileStatus> folder;
    try {
        folder = Files().Status(FolderOf(c.path));
    } catch (const RtError&) {
    }
    if (folder) {
        facts.folderOwner = folder->owner;
        facts.folderMode = folder->mode;
    } else {
        facts.folderMode = 07777;  // unknown: not to be trusted
    }
    const std::string refusal = DeploymentRefusal(c.place, facts, trusted);
    if (!refusal.empty()) {
        std::fprintf(stderr, "%s: ignored, %s\n", ConsoleText(c.path).c_str(), refusal.c_str());
        refused = true;
        return std::nullopt;
    }
    const std::string text = SettingsText(bytes);
    DeploymentSettings d;
    d.present = true;
    d.file = c.path;
    d.workgroupPassword = FindIniValue(text, "Deployment", "WorkgroupPassword").value_or("");
    d.scratchFolder = UsersFolder(FindIniValue(text, "Deployment", "ScratchFolder").value_or(""));
    d.supportAddress = FindIniValue(text, "Deployment", "SupportAddress").value_or("");
    if (d.workgroupPassword.empty())
        std::fprintf(stderr, "%s: WorkgroupPassword is empty: every database of the suite is refused (3029)\n",
                     ConsoleText(c.path).c_str());
    return d;
}

DeploymentSettings LoadDeployment(const std::string& folder, const std::string& configuration) {
    std::vector<Candidate> candidates;
    const auto add = [&candidates](const std::string& dir, DeploymentPlace place) {
        if (dir.empty()) return;  // never the current directory by accident
        std::string path = dir;
        if (path.back() != '/') path += '/';
        path += kDeploymentFileName;
        for (const Candidate& c : candidates)
            if (c.path == path) return;
        candidates.push_back({path, place});
    };
    add(folder, DeploymentPlace::BesideProgram);
    add(configuration, DeploymentPlace::ConfigurationFolder);
    if (candidates.empty()) return DeploymentSettings{};
    const std::vector<uint32_t> trusted = TrustedOwners();
    std::string unreadable;
    bool refused = false;
    for (const Candidate& c : candidates)
        if (auto d = LoadFrom(c, trusted, unreadable, refused)) return *d;
    // Without a file every database of the suite is refused for want of its
    // password: say so once, rather than leave the refusals unexplained (a
    // file refused was named already).
    if (!unreadable.empty()) {
        std::fprintf(stderr, "%s: cannot be read: %s\n", ConsoleText(unreadable).c_str(), kNoSettings);
    } else if (!refused) {
        std::string where = ConsoleText(candidates[0].path) + ": not found";
        for (size_t i = 1; i < candidates.size(); ++i) where += ", nor " + ConsoleText(candidates[i].path);
        std::fprintf(stderr, "%s: %s (make it from %s)\n", where.c_str(), kNoSettings, kDeploymentExample);
    }
    return DeploymentSettings{};
}

// Why the scratch folder named by the settings cannot be used; empty when it can.
std::string ScratchProblem(const std::string& scratchFolder, bool make = true) {
    if (scratchFolder.empty()) return "is empty";
    try {
        const FileSystem& fs = Files();
        const std::string native = fs.Resolve(scratchFolder);
        if (!fs.Status(native, false)) {
            if (!make) return "names a folder that is missing";
            try {
                fs.MkPrivateDir(native);
            } catch (const RtError&) {
                return "names a folder that is missing and cannot be made";
            }
        }
        const auto st = fs.Status(native, false);
        if (!st || st->kind != FileStatus::Kind::Directory) return "names no folder (a link or a file stands there)";
        if (st->owner != ::geteuid()) return "names a folder of another user";
        if ((st->mode & 077) != 0) return "names a folder that others may enter (make it mode 0700)";
        return std::string();
    } catch (...) {
        return "names a folder that cannot be reached";
    }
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

std::string DeploymentRefusal(DeploymentPlace place, const DeploymentFileFacts& facts,
                              const std::vector<uint32_t>& trustedOwners) {
    const bool shared = place == DeploymentPlace::ConfigurationFolder;
    const char* const wanted = shared ? "0640" : "0600";
    const auto trusted = [&trustedOwners](uint32_t user) {
        return std::find(trustedOwners.begin(), trustedOwners.end(), user) != trustedOwners.end();
    };
    if (!shared && (facts.mode & 044)) return "others than its owner may read it (make it mode 0600)";
    if (shared && (facts.mode & 004)) return "others than its owner and its group may read it (make it mode 0640)";
    if (facts.mode & 022) return std::string("others than its owner may change it (make it mode ") + wanted + ")";
    if (!trusted(facts.owner)) return "it belongs neither to root nor to the owner of the program";
    if (!trusted(facts.folderOwner) || (facts.folderMode & 022))
        return "its folder may be changed by others than root or the owner of the program";
    return std::string();
}

std::string ConfigurationFolder() {
    {
        DeployState& s = DState();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.configuration.empty()) return s.configuration;
    }
    // The tree is that of the code: a library lies in the library folder, a
    // program (linked without the library) in the bin folder.
    const std::string code = CodeFile();
    const char* relative = code == ExecutableFile() ? LODRIN_CONFIG_FROM_BIN : LODRIN_CONFIG_FROM_LIB;
    std::filesystem::path p = relative[0] == '/' ? std::filesystem::path(relative)
                                                  : std::filesystem::path(FolderOf(code)) / relative;
    std::string folder = p.lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

const DeploymentSettings& Deployment() {
    std::string folder, configuration;
    {
        DeployState& s = DState();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.loaded) return s.settings;
        folder = s.folder.empty() ? Program().folder : s.folder;
    }
    configuration = ConfigurationFolder();
    DeployState& s = DState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.loaded) {
        s.settings = LoadDeployment(folder, configuration);
        s.loaded = true;
    }
    return s.settings;
}

std::string WorkgroupPassword() { return Deployment().workgroupPassword; }

std::string ScratchFolder() {
    const DeploymentSettings& d = Deployment();
    if (!d.present) return std::string();  // the want of the file was said already
    const std::string problem = ScratchProblem(d.scratchFolder);
    if (!problem.empty()) {
        DeployState& s = DState();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.scratchReported) {
            s.scratchReported = true;
            std::string setting = "ScratchFolder";
            if (!d.scratchFolder.empty()) setting += " " + NativePath(d.scratchFolder);
            std::fprintf(stderr, "%s: %s %s: no scratch folder\n", ConsoleText(d.file).c_str(),
                         ConsoleText(setting).c_str(), problem.c_str());
        }
        return std::string();
    }
    return d.scratchFolder;
}

std::string ExistingScratchFolder() {
    const DeploymentSettings& d = Deployment();
    return d.present && ScratchProblem(d.scratchFolder, false).empty() ? d.scratchFolder : std::string();
}

namespace {

// A test names another folder: the settings are read again at the next use.
void SetAndReread(std::string DeployState::*which, const std::string& folder) {
    DeployState& s = DState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.*which = folder;
    s.loaded = false;
    s.scratchReported = false;
    s.settings = DeploymentSettings{};
}

}  // namespace

void SetDeploymentFolder(const std::string& folder) { SetAndReread(&DeployState::folder, folder); }

void SetConfigurationFolder(const std::string& folder) { SetAndReread(&DeployState::configuration, folder); }

}  // namespace plat
