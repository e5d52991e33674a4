#include "platform/window_module.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/display.h"
#include "platform/progenv.h"
#include "platform/window_ui.h"

namespace plat {

namespace {

// The library folder of an installed tree as seen from its bin folder.
#ifdef LODRIN_LIB_FROM_BIN
constexpr const char* kLibFromBin = LODRIN_LIB_FROM_BIN;
#else
constexpr const char* kLibFromBin = "../lib";
#endif

struct Opened {
    void* handle = nullptr;
    WindowBackend* backend = nullptr;
};

std::mutex& ModuleMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, Opened>& OpenedModules() {
    static std::map<std::string, Opened> m;
    return m;
}

}  // namespace

std::vector<std::string> WindowModuleFolders() {
    // The private folder of an installed tree: below the library, or below the
    // library folder of the tree whose bin folder holds the program. Beside it
    // the build tree's places: beside the library or program, and the lib
    // folder beside the program's folder.
    return FoldersBesideCode({"lodrin4", std::string(kLibFromBin) + "/lodrin4", "../lib"});
}

WindowBackend* OpenWindowModule(const std::string& fileName, const WindowModuleStart& start, std::string& error) {
    std::lock_guard<std::mutex> lock(ModuleMutex());
    Opened& m = OpenedModules()[fileName];
    if (m.backend) return m.backend;
    if (!m.handle) {
        const std::optional<std::string> found = FindInFolders(WindowModuleFolders(), fileName, false);
        if (!found) {
            error = fileName + " not found";
            return nullptr;
        }
        const std::string& path = *found;
        // Kept open for the rest of the run: a toolkit cannot be unloaded.
        m.handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m.handle) {
            const char* why = ::dlerror();
            error = why ? why : path + " cannot be opened";
            return nullptr;
        }
    }
    auto entry = reinterpret_cast<WindowModuleEntry>(::dlsym(m.handle, kWindowModuleEntry));
    if (!entry) {
        error = fileName + " is no window module";
        return nullptr;
    }
    m.backend = entry(kWindowModuleVersion, start, error);
    if (!m.backend && error.empty()) error = fileName + " could not start";
    return m.backend;
}

std::shared_ptr<Ui> MakeDisplayUi(const std::string& moduleFile) {
    WindowModuleStart start;
    start.program = Program().name;
    start.platforms = ReachableDisplayPlatforms();
    start.language = UiLanguage();
    if (start.platforms.empty()) return std::make_shared<ConsoleUi>();
    std::string error;
    WindowBackend* backend = OpenWindowModule(moduleFile, start, error);
    if (!backend) {
        std::fprintf(stderr, "%s: no windows (%s); messages go to the console\n", Program().name.c_str(),
                     error.c_str());
        std::fflush(stderr);
        return std::make_shared<ConsoleUi>();
    }
    // The module owns its backend for the rest of the run.
    return std::make_shared<WindowUi>(std::shared_ptr<WindowBackend>(backend, [](WindowBackend*) {}));
}

void SetWindowModule(const std::string& fileName) {
    RegisterWindowModuleFactory([fileName] { return MakeDisplayUi(fileName); });
}

}  // namespace plat
