// The conversion of a database from Windows against reading it with mdbtools:
// the whole run of Kv4_1dbc on a copy of nwind.mdb (Jet 3, 9 tables, about
// 4,000 rows; read by its reader program under limits, as always), against
// mdb-export of each of its tables to /dev/null, the two
// run in pairs one after the other (the order changing from pair to pair).
// Prints each pair's ratio of wall time and of CPU time and their medians.
//
//   dbconv_bench [--paare N] [--datei nwind.mdb] [--ordner DIR]
//
// The file defaults to the project's Jet test databases (LODRIN_JET_FIXTURES
// of the build, ../shared/fixtures/jet beside the clone).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_hilfen.h"

namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

// Runs a program (looked up in PATH when the name has no "/") with its output
// to /dev/null, or to `aus` when given; the exit status, -1 when it did not end.
int Starte(const std::vector<std::string>& argv, const std::string& aus = "") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = aus.empty() ? ::open("/dev/null", O_WRONLY) : ::open(aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int leer = ::open("/dev/null", O_RDWR);
        if (o < 0 || leer < 0) ::_exit(126);
        ::dup2(leer, 0);
        ::dup2(o, 1);
        ::dup2(leer, 2);
        std::vector<char*> a;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execvp(a[0], a.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Zeit {
    double wand = 0, cpu = 0;
};

template <typename F>
Zeit Miss(F&& f) {
    const double cpu0 = bench::KindCpu();
    const auto t0 = Uhr::now();
    f();
    return {std::chrono::duration<double, std::milli>(Uhr::now() - t0).count(), bench::KindCpu() - cpu0};
}

int Benutzung() {
    std::cerr << "usage: dbconv_bench [--paare N] [--datei FILE] [--ordner DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    int paare = 9;
    std::string datei = std::string(LODRIN_JET_FIXTURES_DIR) + "/nwind.mdb", ordner;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--paare" && i + 1 < a.size())
            paare = std::max(1, std::atoi(a[++i].c_str()));
        else if (a[i] == "--datei" && i + 1 < a.size())
            datei = a[++i];
        else if (a[i] == "--ordner" && i + 1 < a.size())
            ordner = a[++i];
        else
            return Benutzung();
    }
    if (!fs::is_regular_file(datei)) {
        std::cerr << "no database at " << datei << " (use --datei)\n";
        return 1;
    }
    const bench::Arbeitsordner arbeitsordner(ordner, "dbconv-bench");
    ordner = arbeitsordner.Pfad();
    if (ordner.empty()) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    // The program as deployed: beside its deployment settings, so that the new
    // database gets its password as in a real run, and its reader of Jet files.
    const std::string selbst = fs::read_symlink("/proc/self/exe").parent_path().string();
    const std::string programm = ordner + "/Kv4_1dbc";
    fs::copy_file(selbst + "/Kv4_1dbc", programm, fs::copy_options::overwrite_existing);
    fs::copy_file(selbst + "/lodrin4-jetreader", ordner + "/lodrin4-jetreader", fs::copy_options::overwrite_existing);
    {
        std::ofstream d(ordner + "/lodrin4.deploy");
        d << "[Deployment]\r\nWorkgroupPassword=Kv4pw\r\n";
    }
    ::chmod((ordner + "/lodrin4.deploy").c_str(), 0600);

    // The tables, as mdb-tables lists them.
    const std::string liste = ordner + "/tabellen.txt";
    if (Starte({"mdb-tables", "-1", datei}, liste) != 0) {
        std::cerr << "mdb-tables failed (is mdbtools installed?)\n";
        return 1;
    }
    std::vector<std::string> tabellen;
    {
        std::ifstream l(liste);
        for (std::string t; std::getline(l, t);)
            if (!t.empty()) tabellen.push_back(t);
    }

    const std::string kopie = ordner + "/daten/" + fs::path(datei).filename().string();
    std::vector<double> wand, cpu;
    std::printf("%s: %zu tables, %.1f MB; Kv4_1dbc (whole run) vs mdb-export of every table to /dev/null\n",
                fs::path(datei).filename().c_str(), tabellen.size(), fs::file_size(datei) / (1024.0 * 1024.0));
    std::printf("%5s %12s %12s %8s %8s\n", "pair", "Kv4_1dbc ms", "export ms", "wall", "cpu");
    for (int p = 0; p < paare; ++p) {
        fs::remove_all(ordner + "/daten");
        fs::create_directories(ordner + "/daten");
        fs::copy_file(datei, kopie);
        int rc = 0;
        auto wandeln = [&] { return Miss([&] { rc |= Starte({programm, kopie}); }); };
        auto exportieren = [&] {
            return Miss([&] {
                for (const auto& t : tabellen) rc |= Starte({"mdb-export", datei, t});
            });
        };
        Zeit k, e;
        if (p % 2 == 0) {
            k = wandeln();
            e = exportieren();
        } else {
            e = exportieren();
            k = wandeln();
        }
        if (rc != 0) {
            std::cerr << "a run failed\n";
            return 1;
        }
        wand.push_back(k.wand / e.wand);
        cpu.push_back(k.cpu / e.cpu);
        std::printf("%5d %12.1f %12.1f %8.2f %8.2f\n", p + 1, k.wand, e.wand, wand.back(), cpu.back());
    }
    std::printf("median ratio Kv4_1dbc / mdb-export: wall %.2f, cpu %.2f (goal: within 2)\n", bench::Median(wand),
                bench::Median(cpu));
    return 0;
}
