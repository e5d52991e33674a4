// The conversion of a database from Windows against reading it with mdbtools:
// the whole run of Kv4_1dbc on a copy of nwind.mdb (Jet 3, 9 tables, about
// 4,000 rows; read by its reader program under limits, as always), against
// mdb-export of each of its tables to /dev/null, the two
// run in pairs one after the other (the order changing from pair to pair).
// Prints each pair's ratio of wall time and of CPU time and their medians.
//
//   dbconv_bench [--repeat PAIRS] [--file nwind.mdb] [--folder DIR]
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

#include "bench_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs a program (looked up in PATH when the name has no "/") with its output
// to /dev/null, or to `output` when given; the exit status, -1 when it did not end.
int Run(const std::vector<std::string>& argv, const std::string& output = "") {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = output.empty() ? ::open("/dev/null", O_WRONLY) : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (o < 0 || devNull < 0) ::_exit(126);
        ::dup2(devNull, 0);
        ::dup2(o, 1);
        ::dup2(devNull, 2);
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

struct Times {
    double wall = 0, cpu = 0;
};

template <typename F>
Times Measure(F&& f) {
    const double cpu0 = bench::ChildCpuMs();
    const auto t0 = Clock::now();
    f();
    return {std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), bench::ChildCpuMs() - cpu0};
}

int Usage() {
    std::cerr << "usage: dbconv_bench [--repeat PAIRS] [--file FILE] [--folder DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    int pairs = 9;
    std::string file = std::string(LODRIN_JET_FIXTURES_DIR) + "/nwind.mdb", folder;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--repeat" && i + 1 < a.size())
            pairs = std::max(1, std::atoi(a[++i].c_str()));
        else if (a[i] == "--file" && i + 1 < a.size())
            file = a[++i];
        else if (a[i] == "--folder" && i + 1 < a.size())
            folder = a[++i];
        else
            return Usage();
    }
    if (!fs::is_regular_file(file)) {
        std::cerr << "no database at " << file << " (use --file)\n";
        return 1;
    }
    const bench::WorkFolder workFolder(folder, "dbconv-bench");
    folder = workFolder.Path();
    if (folder.empty()) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    // The program as deployed: beside its deployment settings, so that the new
    // database gets its password as in a real run, and its reader of Jet files.
    const std::string binDir = fs::read_symlink("/proc/self/exe").parent_path().string();
    const std::string program = folder + "/Kv4_1dbc";
    fs::copy_file(binDir + "/Kv4_1dbc", program, fs::copy_options::overwrite_existing);
    fs::copy_file(binDir + "/lodrin4-jetreader", folder + "/lodrin4-jetreader", fs::copy_options::overwrite_existing);
    {
        std::ofstream d(folder + "/lodrin4.deploy");
        d << "[Deployment]\r\nWorkgroupPassword=Kv4pw\r\n";
    }
    ::chmod((folder + "/lodrin4.deploy").c_str(), 0600);

    // The tables, as mdb-tables lists them.
    const std::string tableList = folder + "/tables.txt";
    if (Run({"mdb-tables", "-1", file}, tableList) != 0) {
        std::cerr << "mdb-tables failed (is mdbtools installed?)\n";
        return 1;
    }
    std::vector<std::string> tables;
    {
        std::ifstream l(tableList);
        for (std::string t; std::getline(l, t);)
            if (!t.empty()) tables.push_back(t);
    }

    const std::string copied = folder + "/data/" + fs::path(file).filename().string();
    std::vector<double> wall, cpu;
    std::printf("%s: %zu tables, %.1f MB; Kv4_1dbc (whole run) vs mdb-export of every table to /dev/null\n",
                fs::path(file).filename().c_str(), tables.size(), fs::file_size(file) / (1024.0 * 1024.0));
    std::printf("%5s %12s %12s %8s %8s\n", "pair", "Kv4_1dbc ms", "export ms", "wall", "cpu");
    for (int p = 0; p < pairs; ++p) {
        fs::remove_all(folder + "/data");
        fs::create_directories(folder + "/data");
        fs::copy_file(file, copied);
        int rc = 0;
        auto convert = [&] { return Measure([&] { rc |= Run({program, copied}); }); };
        auto exportAll = [&] {
            return Measure([&] {
                for (const auto& t : tables) rc |= Run({"mdb-export", file, t});
            });
        };
        Times k, e;
        if (p % 2 == 0) {
            k = convert();
            e = exportAll();
        } else {
            e = exportAll();
            k = convert();
        }
        if (rc != 0) {
            std::cerr << "a run failed\n";
            return 1;
        }
        wall.push_back(k.wall / e.wall);
        cpu.push_back(k.cpu / e.cpu);
        std::printf("%5d %12.1f %12.1f %8.2f %8.2f\n", p + 1, k.wall, e.wall, wall.back(), cpu.back());
    }
    std::printf("median ratio Kv4_1dbc / mdb-export: wall %.2f, cpu %.2f (goal: within 2)\n", bench::Median(wall),
                bench::Median(cpu));
    return 0;
}
