// Program information, the clock, process start and the shell.
#include "platform/progenv.h"

#include "platform/consoletext.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/text.h"
#include "platform/threads.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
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
        p.folder = DirName(exe);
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

std::vector<std::string> FoldersBesideCode(const std::vector<std::string>& relatives) {
    const std::string own = DirName(CodeFile());
    std::vector<std::string> folders{own};
    for (const std::string& r : relatives) {
        const std::string f = own + "/" + r;
        if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
    }
    return folders;
}

std::optional<std::string> FindInFolders(const std::vector<std::string>& folders, const std::string& name,
                                         bool runnable) {
    const FileSystem& files = Files();
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + name;
        std::optional<FileStatus> st;
        try {
            st = files.Status(path);
        } catch (const RtError&) {
        }
        if (!st || st->kind != FileStatus::Kind::Regular) continue;
        // The execute bit of the class this user is in (root: any of them).
        const uid_t me = ::geteuid();
        const uint32_t bits = me == 0 ? 0111 : st->owner == me ? 0100 : 0011;
        if (!runnable || (st->mode & bits) != 0) return path;
    }
    return std::nullopt;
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

namespace {

// posix_spawn's actions and attributes, released however the start ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    bool ready = false;
    SpawnSetup() {
        if (::posix_spawn_file_actions_init(&actions) != 0) return;
        if (::posix_spawnattr_init(&attributes) != 0) {
            ::posix_spawn_file_actions_destroy(&actions);
            return;
        }
        ready = true;
    }
    ~SpawnSetup() {
        if (!ready) return;
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child's stream `target` (0, 1, 2) as `given` says.
    int Stream(int target, int given) {
        if (given == kInheritStream) return 0;
        if (given == kNoStream)
            return ::posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
        return ::posix_spawn_file_actions_adddup2(&actions, given, target);
    }
};

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

pid_t SpawnChild(const ChildStart& start, int* failure) {
    int dummy = 0;
    int& error = failure ? *failure : dummy;
    error = EINVAL;
    if (start.argv.empty() || start.argv[0].empty()) return -1;
    SpawnSetup setup;
    if (!setup.ready) {
        error = ENOMEM;
        return -1;
    }
    int rc = setup.Stream(0, start.input);
    if (rc == 0) rc = setup.Stream(1, start.output);
    if (rc == 0) rc = setup.Stream(2, start.error);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Whatever else this process holds open stays here, close-on-exec or not.
    if (rc == 0) rc = ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
#endif
    short flags = 0;
    if (start.ownGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        if (rc == 0) rc = ::posix_spawnattr_setpgroup(&setup.attributes, 0);
    }
    if (start.freshSignals) {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (rc == 0) rc = ::posix_spawnattr_setsigmask(&setup.attributes, &none);
        if (rc == 0) rc = ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
    }
    if (rc == 0) rc = ::posix_spawnattr_setflags(&setup.attributes, flags);
    if (rc != 0) {
        error = rc;
        return -1;
    }
    std::vector<std::string> argv = start.argv;
    std::vector<std::string> env = start.environment.value_or(std::vector<std::string>());
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(env);
    char* const* environment = start.environment ? envp.data() : environ;
    pid_t pid = -1;
    rc = start.searchPath ? ::posix_spawnp(&pid, args[0], &setup.actions, &setup.attributes, args.data(), environment)
                          : ::posix_spawn(&pid, args[0], &setup.actions, &setup.attributes, args.data(), environment);
    if (rc != 0) {
        error = rc;
        return -1;
    }
    error = 0;
    return pid;
}

int StartProcess(const std::vector<std::string>& argv, bool wait) {
    ChildStart start;
    start.argv = argv;
    const pid_t pid = SpawnChild(start);
    if (pid < 0) return -1;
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
    StartThread([reap]() { reap(); }).detach();
    return 0;
}

namespace {

// A child started by RunProcessWithin: waited for while what it writes to its
// standard error is read, so that a program with much to say never blocks on
// a full pipe.
class LimitedChild {
public:
    LimitedChild(pid_t pid, int errorFd, std::string* errorOutput)
        : pid_(pid), errorFd_(errorFd), errorOutput_(errorOutput) {}
    ~LimitedChild() { CloseErrors(); }
    LimitedChild(const LimitedChild&) = delete;
    LimitedChild& operator=(const LimitedChild&) = delete;

    // Waits for the program up to the deadline; true when it ended (its
    // status kept), or when there is nothing left to wait for.
    bool EndsBefore(std::chrono::steady_clock::time_point deadline) {
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            if (reaped_) return true;
            const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
            if (r == pid_ || (r < 0 && errno != EINTR)) {
                if (r != pid_) status_ = -1;
                reaped_ = true;
                // What it wrote before it ended; a process it left behind
                // keeps its copy of the pipe, but not our attention.
                ReadErrors();
                CloseErrors();
                return true;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return false;
            Pause(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }

    // Waits until the deadline, or until no process of its group is left.
    void GroupEndsBefore(std::chrono::steady_clock::time_point deadline) {
        EndsBefore(deadline);
        while (::kill(-pid_, 0) == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return;
            Pause(std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(10), deadline - now));
        }
    }

    void Reap() {
        while (!reaped_ && ::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
    }

    // The exit status as StartProcess gives it; -1 when it neither exited nor was signalled.
    int ExitStatus() const {
        if (status_ == -1) return -1;
        if (WIFEXITED(status_)) return WEXITSTATUS(status_);
        if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
        return -1;
    }

private:
    // Waits a while, reading its standard error meanwhile.
    void Pause(std::chrono::steady_clock::duration d) {
        const int ms = int(std::max<int64_t>(
            1, int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(d).count())));
        if (errorFd_ < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        pollfd p{errorFd_, POLLIN, 0};
        if (::poll(&p, 1, ms) > 0) ReadErrors();
    }

    // Reads what is there; the first kKeptErrorOutput bytes are kept.
    void ReadErrors() {
        char buf[4096];
        while (errorFd_ >= 0) {
            const ssize_t n = ::read(errorFd_, buf, sizeof buf);
            if (n > 0) {
                if (errorOutput_ && errorOutput_->size() < kKeptErrorOutput)
                    errorOutput_->append(buf, std::min(size_t(n), kKeptErrorOutput - errorOutput_->size()));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) CloseErrors();  // every writer has gone
            return;
        }
    }

    void CloseErrors() {
        if (errorFd_ >= 0) ::close(errorFd_);
        errorFd_ = -1;
    }

    pid_t pid_;
    int errorFd_;
    std::string* errorOutput_;
    int status_ = 0;
    bool reaped_ = false;
};

}  // namespace

namespace {

// The bytes as a file of memory with no name, read from its start: a
// program's standard input that it may read as a file.
int InputFile(const std::string& bytes) {
    const int fd = ::memfd_create("lodrin4-input", MFD_CLOEXEC);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<size_t>(w);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int RunProcessWithin(const std::vector<std::string>& argv, int32_t limitMs, const std::string* input,
                     std::string* errorOutput) {
    if (argv.empty() || argv[0].empty()) return -1;
    // Its standard error into a pipe of ours, when wanted.
    int errorPipe[2] = {-1, -1};
    if (errorOutput) {
        errorOutput->clear();
        if (::pipe2(errorPipe, O_CLOEXEC) != 0) return -1;
        // Ours only is not blocking: the program writes as to any pipe.
        ::fcntl(errorPipe[0], F_SETFL, ::fcntl(errorPipe[0], F_GETFL) | O_NONBLOCK);
    }
    const int inputFd = input ? InputFile(*input) : -1;
    ChildStart start;
    start.argv = argv;
    start.input = input ? inputFd : kInheritStream;
    // Never this process's own outputs: a process it leaves behind would hold
    // them open, and whoever reads them would wait for it.
    start.output = kNoStream;
    start.error = errorOutput ? errorPipe[1] : kNoStream;
    // Its own process group, so that what it starts can be ended with it.
    start.ownGroup = true;
    const pid_t pid = input && inputFd < 0 ? -1 : SpawnChild(start);
    if (inputFd >= 0) ::close(inputFd);
    if (errorPipe[1] >= 0) ::close(errorPipe[1]);
    if (pid < 0) {
        if (errorPipe[0] >= 0) ::close(errorPipe[0]);
        return -1;
    }
    LimitedChild child(pid, errorPipe[0], errorOutput);
    const auto now = [] { return std::chrono::steady_clock::now(); };
    if (child.EndsBefore(now() + std::chrono::milliseconds(std::max<int32_t>(limitMs, 0)))) return child.ExitStatus();
    // Past the limit: the whole group is asked to end, and after the grace
    // made to, whatever the program itself did meanwhile: a process that
    // ignores the request must not outlive it.
    ::kill(-pid, SIGTERM);
    child.GroupEndsBefore(now() + std::chrono::milliseconds(kProcessEndGraceMs));
    ::kill(-pid, SIGKILL);
    child.Reap();
    return kProcessTimedOut;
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
