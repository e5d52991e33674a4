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
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_files.h"

extern char** environ;

namespace testutil {

struct Kind {
    std::vector<std::string> argv;      // the program first
    std::string ausgaben;               // the folder of its "stdout" and "stderr"
    std::string arbeitsordner;          // its working folder; default: ausgaben
    std::vector<std::string> umgebung;  // NAME=VALUE set over what it inherits
    // Inherited names it does not get: by default the display, so that it runs
    // on the console whatever display the test run has.
    std::vector<std::string> ohne = {"DISPLAY", "WAYLAND_DISPLAY"};
    rlim_t dateigroesse = 0;  // a limit on the size of the files it writes (0: none)
    rlim_t adressraum = 0;    // a limit on its address space (0: none)
    // The user and group it runs as (-1: those of the test); only root may give them.
    long benutzer = -1, gruppe = -1;
};

struct Kindende {
    int status = -1;  // its exit status, when it exited
    int signal = 0;   // the signal that ended it, if one did
    std::string aus, fehler;
};

namespace detail {
inline bool Benannt(const std::string& eintrag, const std::string& name) {
    return eintrag.size() > name.size() && eintrag.compare(0, name.size(), name) == 0 && eintrag[name.size()] == '=';
}
}  // namespace detail

// Its process id (-1 when it could not be started).
inline pid_t Starte(const Kind& k) {
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string v = *p;
        bool weg = false;
        for (const auto& n : k.ohne) weg = weg || detail::Benannt(v, n);
        for (const auto& u : k.umgebung) weg = weg || detail::Benannt(v, u.substr(0, u.find('=')));
        if (!weg) env.push_back(v);
    }
    env.insert(env.end(), k.umgebung.begin(), k.umgebung.end());
    std::vector<std::string> a = k.argv;
    std::vector<char*> envp, args;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    for (auto& v : a) args.push_back(v.data());
    args.push_back(nullptr);
    const std::string aus = k.ausgaben + "/stdout", fehler = k.ausgaben + "/stderr";
    const std::string ordner = k.arbeitsordner.empty() ? k.ausgaben : k.arbeitsordner;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int o = ::open(aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0 || ::chdir(ordner.c_str()) != 0) ::_exit(126);
        const std::pair<int, rlim_t> grenzen[] = {{RLIMIT_FSIZE, k.dateigroesse}, {RLIMIT_AS, k.adressraum}};
        for (const auto& [art, wert] : grenzen) {
            const struct rlimit r {wert, wert};
            if (wert != 0 && ::setrlimit(art, &r) != 0) ::_exit(126);
        }
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (k.benutzer >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(k.gruppe)) != 0 ||
                                ::setuid(static_cast<uid_t>(k.benutzer)) != 0))
            ::_exit(126);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the child started into the folder `ausgaben` and reads its outputs.
inline Kindende Warte(pid_t pid, const std::string& ausgaben) {
    Kindende e;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    }
    e.aus = ReadBytes(ausgaben + "/stdout");
    e.fehler = ReadBytes(ausgaben + "/stderr");
    return e;
}

inline Kindende Laufe(const Kind& k) { return Warte(Starte(k), k.ausgaben); }

}  // namespace testutil
