// Program information, the clock, process start and the shell.
#include "platform/progenv.h"

#include "platform/consoletext.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/text.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plat {

namespace {

// Function-local, so it is ready for code that runs while static objects are constructed.
struct ProgramState {
    std::mutex mutex;
    bool set = false;
    ProgramInfo info;
};
ProgramState& PState() {
    static ProgramState s;
    return s;
}

std::string ExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

ProgramInfo FromExecutable(const std::string& name, int major, int minor, int revision) {
    ProgramInfo p;
    std::string exe = ExecutablePath();
    auto slash = exe.find_last_of('/');
    if (slash != std::string::npos) {
        p.folder = slash == 0 ? "/" : exe.substr(0, slash);
        p.name = name.empty() ? exe.substr(slash + 1) : name;
    } else {
        p.name = name;
    }
    p.major = major;
    p.minor = minor;
    p.revision = revision;
    return p;
}

std::atomic<const Clock*> gClock{nullptr};

}  // namespace

std::string CodeFile() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&CodeFile), &info) && info.dli_fname && *info.dli_fname) {
        // The main program shows under the name it was started by; a library
        // under the path it was loaded from.
        if (std::strcmp(info.dli_fname, program_invocation_name) != 0 && std::strchr(info.dli_fname, '/')) {
            char real[PATH_MAX];
            if (::realpath(info.dli_fname, real)) return real;
            return info.dli_fname;
        }
    }
    return ExecutablePath();
}

const ProgramInfo& Program() {
    ProgramState& s = PState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.set) {
        // Not initialised by main(): the executable's own folder and file name.
        s.info = FromExecutable("", 4, 0, 0);
        s.set = true;
    }
    return s.info;
}

void SetProgram(const ProgramInfo& info) {
    ProgramState& s = PState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.info = info;
    s.set = true;
}

void InitProgram(const std::string& name, int major, int minor, int revision) {
    SetProgram(FromExecutable(name, major, minor, revision));
}

uint32_t Clock::TickCount() const {
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps after 49.7 days, as the original's tick did
}

LocalTime Clock::Now() const {
    std::time_t t = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&t, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    return lt;
}

const Clock& CurrentClock() {
    static const Clock real;
    const Clock* c = gClock.load();
    return c ? *c : real;
}

void SetClock(const Clock* c) { gClock.store(c); }

bool ProcessRuns(long pid) {
    if (pid <= 0 || pid > INT_MAX) return false;
    // Signal 0 asks whether the process could be signalled: only "no such
    // process" means it has ended (one of another user answers EPERM).
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

int StartProcess(const std::vector<std::string>& argv, bool wait) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    auto reap = [pid]() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
    };
    if (wait) return reap();
    // Reap it in the background so no zombie is left behind.
    std::thread([reap]() { reap(); }).detach();
    return 0;
}

bool DisplayPresent() { return !ReachableDisplayPlatforms().empty(); }

std::string UserLanguage() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value && *value) break;
    }
    if (!value) return std::string();
    std::string_view v(value);
    std::string lang = LowerAscii(v.substr(0, v.find_first_of("_.@")));
    if (lang == "c" || lang == "posix") return std::string();
    return lang;
}

namespace {
std::function<bool(const std::string&)>& ShellOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}
}  // namespace

void SetShellOpener(std::function<bool(const std::string&)> opener) { ShellOpener() = std::move(opener); }

bool ShellOpen(const std::string& path) {
    if (ShellOpener()) return ShellOpener()(path);
    if (path.empty()) return false;
    std::string target;
    bool isUri = path.find("://") != std::string::npos || path.rfind("mailto:", 0) == 0;
    if (isUri) {
        target = path;
    } else {
        try {
            target = Files().Resolve(path);
        } catch (...) {
            return false;
        }
    }
    if (DisplayPresent()) return StartProcess({"xdg-open", target}, false) == 0;
    // The path may come from data: printed as plain text, never as terminal controls.
    std::printf("%s\n", ConsoleText(isUri ? target : NativePath(path)).c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace plat
