#include "orvalis_programm.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_files.h"

extern char** environ;

namespace orvalis_test {

std::string Programm() {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    if (bin && *bin) return std::string(bin) + "/ORVALIS";
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ORVALIS").string();
}

Ergebnis Starte(const std::string& ordner, const std::vector<std::string>& argumente,
                const std::vector<std::string>& zusatz) {
    Ergebnis e;
    const std::string prog = Programm();
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string v = *p;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
        if (!zusatz.empty() && v.rfind("QT_QPA_PLATFORM=", 0) == 0) continue;
        env.push_back(v);
    }
    env.insert(env.end(), zusatz.begin(), zusatz.end());
    std::vector<char*> envp, argv;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {prog};
    args.insert(args.end(), argumente.begin(), argumente.end());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    testutil::TempFolder ausgaben;
    const std::string ausPfad = ausgaben / "stdout", fehlerPfad = ausgaben / "stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(ausPfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(fehlerPfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::chdir(ordner.c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(prog.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage verbrauch {};
    if (pid > 0 && ::wait4(pid, &status, 0, &verbrauch) == pid) {
        if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
        e.maxRssKiB = verbrauch.ru_maxrss;
    }
    e.aus = testutil::ReadBytes(ausPfad);
    e.fehler = testutil::ReadBytes(fehlerPfad);
    return e;
}

}  // namespace orvalis_test
