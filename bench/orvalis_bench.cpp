// Benchmark of the checker. Each figure is set beside a yardstick measured on
// the same input in the same go, runs paired A B A B, so that a machine that
// speeds up or slows down during the run moves both alike. Each sample file is
// compared with the catalogue that agrees with it, as a real run is:
//
// - a whole silent run of ORVALIS on clean exchange files of 20, 50,000,
//   100,000 and 200,000 records beside `iconv -f CP850 -t UTF-8` of the same
//   file (the least any program that reads the file must pay), with the time
//   of each doubling and the peak resident memory beside the file's size;
// - a batch of 1,000 runs on the 20-record file, beside 1,000 runs of iconv;
// - 100,000 records that lean on the cost accounts beside a clean file of
//   the same number of records;
// - the peak memory of two hostile files, a U record of control bytes (one
//   finding per byte) and 20 MB of lone line feeds, beside the bound of four
//   times the input and 40 bytes a finding;
// - the sort of 400,000 findings in the order of the error file, beside a
//   sort of the same entries by the standard library: with equal keys whose
//   entries differ (the checker's quicksort decides their order) and with
//   equal keys whose entries are alike.
//
//   orvalis_bench [--orvalis PATH] [--folder DIR] [--repeat PAIRS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "checker/lauf/TestDaten.h"
#include "checker/protokoll/TestFehler_Protokoll.h"
#include "support/sia451_samples.h"
#include "support/vzk_samples.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return static_cast<bool>(f);
}

// A file to check and the catalogue it is compared with.
struct CheckInput {
    std::string text;
    std::vector<vzk::Kapitel> catalogue;
};

// A sample file without findings and the catalogue that agrees with it.
CheckInput CleanInput(long long count) {
    const std::vector<std::string> r = sia451::SampleRecords(count);
    return {sia451::JoinRecords(r), vzk::CatalogueFor(r)};
}

CheckInput CostAccountInput(long long count) {
    const std::vector<std::string> r = sia451::CostAccountRecords(count);
    return {sia451::JoinRecords(r), vzk::CatalogueFor(r)};
}

// The folder of the catalogue chapters a file is checked against.
std::string CatalogueFolder(const std::string& file) { return file + ".kat"; }

// Makes a file and its catalogue folder in a child process: the peak memory
// the system reports for a child includes that of its parent when it was
// started, so the benchmark itself never holds a large file. Answers the
// file's size.
template <class F>
size_t MakeInChild(const std::string& path, F&& make) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const CheckInput p = make();
        std::error_code ec;
        if (!fs::create_directories(CatalogueFolder(path), ec) && ec) ::_exit(1);
        vzk::WriteFolder(CatalogueFolder(path), p.catalogue);
        ::_exit(WriteTextFile(path, p.text) ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return static_cast<size_t>(fs::file_size(path));
}

// One finished child: wall time, peak resident memory, exit status.
struct Measurement {
    double ms = 0;
    double peakMB = 0;
    int status = -1;
};

// Starts the program with no input and its output thrown away, and waits.
Measurement Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Measurement m;
    pid_t pid = 0;
    const auto t0 = Clock::now();
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage ru {};
        if (::wait4(pid, &status, 0, &ru) == pid) {
            m.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            m.peakMB = static_cast<double>(ru.ru_maxrss) / 1024.0;
            m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return m;
}

struct Setup {
    std::string orvalis, folder;
    int pairs = 5;
    int failedStatus = 0;
};

// A silent run on the file; the error file is removed before and after.
Measurement Check(Setup& u, const std::string& file) {
    const std::string errorFile = u.folder + "/errors.xml";
    std::error_code ec;
    fs::remove(errorFile, ec);
    const Measurement m = Run({u.orvalis, "file=" + file, "dialog=de-", "errorfile=" + errorFile, "catalog=" + CatalogueFolder(file)});
    if (m.status != 0) u.failedStatus = m.status;
    return m;
}

long long CountFindings(Setup& u, const std::string& file) {
    const std::string errorFile = u.folder + "/errors.xml";
    std::error_code ec;
    fs::remove(errorFile, ec);
    Run({u.orvalis, "file=" + file, "dialog=de-", "errorfile=" + errorFile, "catalog=" + CatalogueFolder(file)});
    std::ifstream f(errorFile, std::ios::binary);
    std::string buffer(1 << 20, '\0');
    long long n = 0;
    std::string rest;
    while (f) {
        f.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::string chunk = rest + buffer.substr(0, static_cast<size_t>(f.gcount()));
        for (size_t p = chunk.find("<Error "); p != std::string::npos; p = chunk.find("<Error ", p + 1)) ++n;
        rest = chunk.size() > 6 ? chunk.substr(chunk.size() - 6) : chunk;
    }
    fs::remove(errorFile, ec);
    return n;
}

// A and B in turn, `pairs` times after one warm-up of each: the medians and
// the median of the ratios A / B of each pair.
struct Paired {
    double a = 0, b = 0, ratio = 0, peakA = 0;
};
template <class A, class B>
Paired RunPairs(int pairs, A&& a, B&& b) {
    a();
    b();
    std::vector<double> za, zb, v, peak;
    for (int k = 0; k < pairs; ++k) {
        const Measurement x = a();
        const Measurement y = b();
        za.push_back(x.ms);
        zb.push_back(y.ms);
        v.push_back(x.ms / y.ms);
        peak.push_back(x.peakMB);
    }
    return {bench::Median(za), bench::Median(zb), bench::Median(v), *std::max_element(peak.begin(), peak.end())};
}

// The file, its catalogue and what a run left.
void Remove(const std::string& file) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove_all(CatalogueFolder(file), ec);
}

double MB(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void AgainstIconv(Setup& u) {
    std::printf("Whole silent run beside iconv -f CP850 -t UTF-8 of the same file (medians of %d pairs)\n", u.pairs);
    std::printf("%9s %8s %11s %10s %8s %8s %9s %10s %9s\n", "records", "file MB", "ORVALIS ms", "iconv ms", "ratio",
                "x prev", "peak MB", "peak/file", "findings");
    double previous = 0;
    for (long long count : {20LL, 50000LL, 100000LL, 200000LL}) {
        const std::string file = u.folder + "/lv_" + std::to_string(count) + ".01s";
        const size_t size = MakeInChild(file, [&] { return CleanInput(count); });
        const int pairs = count < 1000 ? std::max(u.pairs, 21) : u.pairs;
        const Paired p = RunPairs(
            pairs, [&] { return Check(u, file); },
            [&] { return Run({"iconv", "-f", "CP850", "-t", "UTF-8", file}); });
        char factor[16] = "-";
        if (previous > 0 && count > 50000) std::snprintf(factor, sizeof factor, "%.2f", p.a / previous);
        std::printf("%9lld %8.2f %11.1f %10.1f %8.2f %8s %9.1f %10.2f %9lld\n", count, MB(size), p.a, p.b,
                    p.ratio, factor, p.peakA, p.peakA / MB(size), CountFindings(u, file));
        previous = p.a;
        if (count == 20) {
            // A batch of small files, as tendering software runs the checker.
            const int n = 1000;
            const auto t0 = Clock::now();
            for (int k = 0; k < n; ++k) Check(u, file);
            const double orvalisS = std::chrono::duration<double>(Clock::now() - t0).count();
            const auto t1 = Clock::now();
            for (int k = 0; k < n; ++k) Run({"iconv", "-f", "CP850", "-t", "UTF-8", file});
            const double iconvS = std::chrono::duration<double>(Clock::now() - t1).count();
            std::printf("%9s batch of %d runs on the 20-record file: %.2f s (%.1f ms a file), iconv %.2f s, ratio %.2f\n",
                        "", n, orvalisS, orvalisS * 1000.0 / n, iconvS, orvalisS / iconvS);
        }
        Remove(file);
    }
}

void CostAccounts(Setup& u) {
    const long long count = 100000;
    const std::string accounts = u.folder + "/accounts.01s", clean = u.folder + "/clean.01s";
    MakeInChild(accounts, [&] { return CostAccountInput(count); });
    MakeInChild(clean, [&] { return CleanInput(count); });
    const Paired p = RunPairs(
        u.pairs, [&] { return Check(u, accounts); }, [&] { return Check(u, clean); });
    std::printf("\n%lld records with %lld cost accounts and their partial quantities: %.1f ms, a clean file of as many"
                " records %.1f ms, ratio %.2f (goal at most 3), findings %lld\n",
                count, (count - 3) / 4, p.a, p.b, p.ratio, CountFindings(u, accounts));
    Remove(accounts);
    Remove(clean);
}

void HostileMemory(Setup& u) {
    std::printf("\nPeak memory of hostile files beside 4 x the input + 40 bytes a finding\n");
    std::printf("%-36s %9s %9s %9s %9s %7s\n", "file", "input MB", "findings", "peak MB", "bound MB", "ratio");
    struct Case {
        std::string what;
        std::function<CheckInput()> text;
    };
    const Case cases[] = {
        // One U record of control bytes: each is a finding.
        {"U record of 2 MB control bytes",
         [] {
             return CheckInput{sia451::Kopfrecord().Text() + "\r\nU" + std::string(2u << 20, '\x01') + "\r\n" +
                              sia451::Schlussrecord(3).Text() + "\r\n",
                          {}};
         }},
        // 20 MB of lone line feeds: as many empty records, counted in the end record.
        {"20 MB of lone line feeds",
         [] {
             const size_t n = 20u << 20;
             return CheckInput{sia451::Kopfrecord().Text() + "\r\n" + std::string(n, '\n') +
                              sia451::Schlussrecord(static_cast<int64_t>(n) + 2).Text() + "\r\n",
                          {}};
         }},
    };
    for (const Case& f : cases) {
        const std::string file = u.folder + "/hostile.01s";
        const size_t size = MakeInChild(file, f.text);
        const long long findings = CountFindings(u, file);
        std::vector<double> peaks;
        for (int k = 0; k < std::max(1, u.pairs / 2); ++k) peaks.push_back(Check(u, file).peakMB);
        const double peak = bench::Median(peaks);
        const double bound = 4 * MB(size) + 40.0 * static_cast<double>(findings) / (1024.0 * 1024.0);
        std::printf("%-36s %9.1f %9lld %9.1f %9.1f %7.2f\n", f.what.c_str(), MB(size), findings, peak, bound,
                    peak / bound);
        Remove(file);
    }
}

void Sorting(Setup& u) {
    // 400,000 findings as a run gives them: the technical findings of every
    // line (two on each, equal in key), then the content findings of the
    // same lines. Once with the two of a line in different columns, whose
    // order the error file shows, so the quicksort's own steps must give it;
    // once alike (no order among them to be seen), which the standard
    // library's sort may put in order.
    const int32_t lines = 133334;
    for (const bool alike : {false, true}) {
        orvalis::Laufzustand run;
        auto fill = [&] {
            run.Fehlereintraege.clear();
            for (int32_t z = 0; z < lines; ++z) {
                run.Fehlereintraege.push_back({2031, z, 13, 0, 0});
                run.Fehlereintraege.push_back({2031, z, alike ? 13 : 14, 0, 0});
            }
            for (int32_t z = 0; z < lines; ++z) run.Fehlereintraege.push_back({3001, z, 8, 0, 0});
        };
        std::vector<double> ms, std;
        std::vector<double> v;
        for (int k = 0; k < u.pairs; ++k) {
            fill();
            auto t0 = Clock::now();
            orvalis::SortiereFehler(run);
            const double a = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            fill();
            t0 = Clock::now();
            std::stable_sort(run.Fehlereintraege.begin(), run.Fehlereintraege.end(),
                             [](const orvalis::FehlerEintrag& x, const orvalis::FehlerEintrag& y) {
                                 return x.Zeile != y.Zeile ? x.Zeile < y.Zeile : x.Nummer < y.Nummer;
                             });
            const double b = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            ms.push_back(a);
            std.push_back(b);
            v.push_back(a / b);
        }
        std::printf("%sSort of %zu findings (two runs by line, equal keys on every line, %s) in the error file's"
                    " order: %.1f ms, the standard library's stable sort of the same %.1f ms, ratio %.2f\n",
                    alike ? "" : "\n", run.Fehlereintraege.size(),
                    alike ? "those of a line alike" : "in different columns", bench::Median(ms), bench::Median(std),
                    bench::Median(v));
    }
}

int Usage() {
    std::cerr << "usage: orvalis_bench [--orvalis PATH] [--folder DIR] [--repeat PAIRS]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);

    bench::OrvalisBenchStart start;
    start.repeat = 5;  // pairs, unless --repeat says otherwise
    if (const int rc = start.Begin(a, "orvalis-bench", Usage)) return rc;
    Setup u;
    u.orvalis = start.orvalis;
    u.folder = start.folder;
    u.pairs = start.repeat;
    std::printf("ORVALIS: %s\n\n", u.orvalis.c_str());
    AgainstIconv(u);
    CostAccounts(u);
    HostileMemory(u);
    Sorting(u);
    if (u.failedStatus != 0) {
        std::fprintf(stderr, "ORVALIS exited with status %d\n", u.failedStatus);
        return 1;
    }
    return 0;
}
