// The programs under test started as child processes, as a user starts them:
// an argument vector (no shell), no input, standard output and error to the
// files "stdout" and "stderr" of a folder, no display unless one is given, and
// the limits (ulimit -f, ulimit -v) set in the child only. A child started by
// root may run as another user (its groups dropped), as an ordinary user runs
// the program.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_files.h"

extern char** environ;

namespace testutil {

struct Child {
    std::vector<std::string> argv;  // the program first
    std::string outputDir;          // the folder of its "stdout" and "stderr"
    std::string workDir;            // its working folder; default: outputDir
    std::vector<std::string> env;   // NAME=VALUE set over what it inherits
    // Inherited names it does not get: by default the display, so that it runs
    // on the console whatever display the test run has.
    std::vector<std::string> unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    rlim_t fileSizeLimit = 0;      // a limit on the size of the files it writes (0: none)
    rlim_t addressSpaceLimit = 0;  // a limit on its address space (0: none)
    rlim_t openFilesLimit = 0;     // a limit on the files it holds open at one time (0: none)
    // The user and group it runs as (-1: those of the test); only root may give them.
    long user = -1, group = -1;
    // Its umask (-1: the test's).
    int fileModeMask = -1;
};

struct ChildExit {
    int status = -1;  // its exit status, when it exited
    int signal = 0;   // the signal that ended it, if one did
    std::string out, err;
};

namespace detail {
inline bool IsNamed(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}
}  // namespace detail

// Its process id (-1 when it could not be started).
inline pid_t StartChild(const Child& c) {
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string v = *p;
        bool dropped = false;
        for (const auto& n : c.unset) dropped = dropped || detail::IsNamed(v, n);
        for (const auto& u : c.env) dropped = dropped || detail::IsNamed(v, u.substr(0, u.find('=')));
        if (!dropped) env.push_back(v);
    }
    env.insert(env.end(), c.env.begin(), c.env.end());
    std::vector<std::string> a = c.argv;
    std::vector<char*> envp, args;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    for (auto& v : a) args.push_back(v.data());
    args.push_back(nullptr);
    const std::string out = c.outputDir + "/stdout", err = c.outputDir + "/stderr";
    const std::string dir = c.workDir.empty() ? c.outputDir : c.workDir;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
        const std::pair<int, rlim_t> limits[] = {
            {RLIMIT_FSIZE, c.fileSizeLimit}, {RLIMIT_AS, c.addressSpaceLimit}, {RLIMIT_NOFILE, c.openFilesLimit}};
        for (const auto& [resource, value] : limits) {
            const struct rlimit r {value, value};
            if (value != 0 && ::setrlimit(resource, &r) != 0) ::_exit(126);
        }
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (c.fileModeMask >= 0) ::umask(static_cast<mode_t>(c.fileModeMask));
        if (c.user >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(c.group)) != 0 ||
                            ::setuid(static_cast<uid_t>(c.user)) != 0))
            ::_exit(126);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the child started into the folder `outputDir` and reads its outputs.
inline ChildExit WaitForChild(pid_t pid, const std::string& outputDir) {
    ChildExit e;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    }
    e.out = ReadBytes(outputDir + "/stdout");
    e.err = ReadBytes(outputDir + "/stderr");
    return e;
}

inline ChildExit RunChild(const Child& c) { return WaitForChild(StartChild(c), c.outputDir); }

}  // namespace testutil
