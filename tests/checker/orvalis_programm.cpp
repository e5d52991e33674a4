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

namespace {

// Runs the command (its program first) in the folder.
Ergebnis Ausfuehren(const std::string& ordner, const std::vector<std::string>& befehl,
                    const std::vector<std::string>& zusatz, std::size_t adressraum) {
    Ergebnis e;
    const std::string prog = befehl.at(0);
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
    std::vector<std::string> args = befehl;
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
        if (adressraum != 0) {
            const struct rlimit grenze {static_cast<rlim_t>(adressraum), static_cast<rlim_t>(adressraum)};
            if (::setrlimit(RLIMIT_AS, &grenze) != 0) ::_exit(126);
        }
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(prog.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) e.status = WEXITSTATUS(status);
    e.aus = testutil::ReadBytes(ausPfad);
    e.fehler = testutil::ReadBytes(fehlerPfad);
    return e;
}

}  // namespace

bool MitAdressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

Ergebnis Starte(const std::string& ordner, const std::vector<std::string>& argumente,
                const std::vector<std::string>& zusatz, std::size_t adressraum) {
    std::vector<std::string> befehl = {Programm()};
    befehl.insert(befehl.end(), argumente.begin(), argumente.end());
    return Ausfuehren(ordner, befehl, zusatz, adressraum);
}

Ergebnis StarteGemessen(const std::string& ordner, const std::vector<std::string>& argumente) {
    testutil::TempFolder messung;
    const std::string spitze = messung / "spitze";
    const std::string programm = Programm();
    std::vector<std::string> befehl = {
        (std::filesystem::path(programm).parent_path() / "speicherspitze").string(), spitze, programm};
    befehl.insert(befehl.end(), argumente.begin(), argumente.end());
    Ergebnis e = Ausfuehren(ordner, befehl, {}, 0);
    const std::string wert = testutil::ReadBytes(spitze);
    if (!wert.empty()) e.maxRssKiB = std::stol(wert);
    return e;
}

}  // namespace orvalis_test
