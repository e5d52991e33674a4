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
//   orvalis_bench [--orvalis PATH] [--ordner DIR] [--wiederholungen PAIRS]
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

#include "bench_hilfen.h"
#include "checker/Laufzustand.h"
#include "checker/TestFehler_Protokoll.h"
#include "support/sia451_samples.h"
#include "support/vzk_samples.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

bool SchreibeDatei(const std::string& pfad, const std::string& inhalt) {
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    f << inhalt;
    return static_cast<bool>(f);
}

// A file to check and the catalogue it is compared with.
struct Probe {
    std::string inhalt;
    std::vector<vzk::Kapitel> katalog;
};

// A sample file without findings and the catalogue that agrees with it.
Probe Beispiel(long long anzahl) {
    const std::vector<std::string> r = sia451::SampleRecords(anzahl);
    return {sia451::JoinRecords(r), vzk::CatalogueFor(r)};
}

Probe KostenkontenProbe(long long anzahl) {
    const std::vector<std::string> r = sia451::CostAccountRecords(anzahl);
    return {sia451::JoinRecords(r), vzk::CatalogueFor(r)};
}

// The folder of the catalogue chapters a file is checked against.
std::string Katalog(const std::string& datei) { return datei + ".kat"; }

// Makes a file and its catalogue folder in a child process: the peak memory
// the system reports for a child includes that of its parent when it was
// started, so the benchmark itself never holds a large file. Answers the
// file's size.
template <class F>
size_t ErzeugeInKind(const std::string& pfad, F&& probe) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const Probe p = probe();
        std::error_code ec;
        if (!fs::create_directories(Katalog(pfad), ec) && ec) ::_exit(1);
        vzk::WriteFolder(Katalog(pfad), p.katalog);
        ::_exit(SchreibeDatei(pfad, p.inhalt) ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot write %s\n", pfad.c_str());
        std::exit(1);
    }
    return static_cast<size_t>(fs::file_size(pfad));
}

// One finished child: wall time, peak resident memory, exit status.
struct Messung {
    double ms = 0;
    double peakMB = 0;
    int status = -1;
};

// Starts the program with no input and its output thrown away, and waits.
Messung Starte(const std::vector<std::string>& argumente) {
    std::vector<char*> argv;
    for (const std::string& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&aktionen, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&aktionen, 2, "/dev/null", O_WRONLY, 0);
    Messung m;
    pid_t pid = 0;
    const auto t0 = Uhr::now();
    if (posix_spawnp(&pid, argv[0], &aktionen, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage ru {};
        if (::wait4(pid, &status, 0, &ru) == pid) {
            m.ms = std::chrono::duration<double, std::milli>(Uhr::now() - t0).count();
            m.peakMB = static_cast<double>(ru.ru_maxrss) / 1024.0;
            m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    posix_spawn_file_actions_destroy(&aktionen);
    return m;
}

struct Umgebung {
    std::string orvalis, ordner;
    int paare = 5;
    int fehlerstatus = 0;
};

// A silent run on the file; the error file is removed before and after.
Messung Pruefe(Umgebung& u, const std::string& datei) {
    const std::string fehler = u.ordner + "/fehler.xml";
    std::error_code ec;
    fs::remove(fehler, ec);
    const Messung m = Starte({u.orvalis, "file=" + datei, "dialog=de-", "errorfile=" + fehler, "catalog=" + Katalog(datei)});
    if (m.status != 0) u.fehlerstatus = m.status;
    return m;
}

long long ZaehleBefunde(Umgebung& u, const std::string& datei) {
    const std::string fehler = u.ordner + "/fehler.xml";
    std::error_code ec;
    fs::remove(fehler, ec);
    Starte({u.orvalis, "file=" + datei, "dialog=de-", "errorfile=" + fehler, "catalog=" + Katalog(datei)});
    std::ifstream f(fehler, std::ios::binary);
    std::string puffer(1 << 20, '\0');
    long long n = 0;
    std::string rest;
    while (f) {
        f.read(puffer.data(), static_cast<std::streamsize>(puffer.size()));
        std::string stueck = rest + puffer.substr(0, static_cast<size_t>(f.gcount()));
        for (size_t p = stueck.find("<Error "); p != std::string::npos; p = stueck.find("<Error ", p + 1)) ++n;
        rest = stueck.size() > 6 ? stueck.substr(stueck.size() - 6) : stueck;
    }
    fs::remove(fehler, ec);
    return n;
}

// A and B in turn, `paare` times after one warm-up of each: the medians and
// the median of the ratios A / B of each pair.
struct Paarung {
    double a = 0, b = 0, verhaeltnis = 0, peakA = 0;
};
template <class A, class B>
Paarung Paare(int paare, A&& a, B&& b) {
    a();
    b();
    std::vector<double> za, zb, v, peak;
    for (int k = 0; k < paare; ++k) {
        const Messung x = a();
        const Messung y = b();
        za.push_back(x.ms);
        zb.push_back(y.ms);
        v.push_back(x.ms / y.ms);
        peak.push_back(x.peakMB);
    }
    return {bench::Median(za), bench::Median(zb), bench::Median(v), *std::max_element(peak.begin(), peak.end())};
}

// The file, its catalogue and what a run left.
void Entferne(const std::string& datei) {
    std::error_code ec;
    fs::remove(datei, ec);
    fs::remove_all(Katalog(datei), ec);
}

double MB(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

void GegenIconv(Umgebung& u) {
    std::printf("Whole silent run beside iconv -f CP850 -t UTF-8 of the same file (medians of %d pairs)\n", u.paare);
    std::printf("%9s %8s %11s %10s %8s %8s %9s %10s %9s\n", "records", "file MB", "ORVALIS ms", "iconv ms", "ratio",
                "x prev", "peak MB", "peak/file", "findings");
    double vorher = 0;
    for (long long anzahl : {20LL, 50000LL, 100000LL, 200000LL}) {
        const std::string datei = u.ordner + "/lv_" + std::to_string(anzahl) + ".01s";
        const size_t groesse = ErzeugeInKind(datei, [&] { return Beispiel(anzahl); });
        const int paare = anzahl < 1000 ? std::max(u.paare, 21) : u.paare;
        const Paarung p = Paare(
            paare, [&] { return Pruefe(u, datei); },
            [&] { return Starte({"iconv", "-f", "CP850", "-t", "UTF-8", datei}); });
        char faktor[16] = "-";
        if (vorher > 0 && anzahl > 50000) std::snprintf(faktor, sizeof faktor, "%.2f", p.a / vorher);
        std::printf("%9lld %8.2f %11.1f %10.1f %8.2f %8s %9.1f %10.2f %9lld\n", anzahl, MB(groesse), p.a, p.b,
                    p.verhaeltnis, faktor, p.peakA, p.peakA / MB(groesse), ZaehleBefunde(u, datei));
        vorher = p.a;
        if (anzahl == 20) {
            // A batch of small files, as tendering software runs the checker.
            const int n = 1000;
            const auto t0 = Uhr::now();
            for (int k = 0; k < n; ++k) Pruefe(u, datei);
            const double orvalisS = std::chrono::duration<double>(Uhr::now() - t0).count();
            const auto t1 = Uhr::now();
            for (int k = 0; k < n; ++k) Starte({"iconv", "-f", "CP850", "-t", "UTF-8", datei});
            const double iconvS = std::chrono::duration<double>(Uhr::now() - t1).count();
            std::printf("%9s batch of %d runs on the 20-record file: %.2f s (%.1f ms a file), iconv %.2f s, ratio %.2f\n",
                        "", n, orvalisS, orvalisS * 1000.0 / n, iconvS, orvalisS / iconvS);
        }
        Entferne(datei);
    }
}

void Kostenkonten(Umgebung& u) {
    const long long anzahl = 100000;
    const std::string konten = u.ordner + "/konten.01s", klar = u.ordner + "/klar.01s";
    ErzeugeInKind(konten, [&] { return KostenkontenProbe(anzahl); });
    ErzeugeInKind(klar, [&] { return Beispiel(anzahl); });
    const Paarung p = Paare(
        u.paare, [&] { return Pruefe(u, konten); }, [&] { return Pruefe(u, klar); });
    std::printf("\n%lld records with %lld cost accounts and their partial quantities: %.1f ms, a clean file of as many"
                " records %.1f ms, ratio %.2f (goal at most 3), findings %lld\n",
                anzahl, (anzahl - 3) / 4, p.a, p.b, p.verhaeltnis, ZaehleBefunde(u, konten));
    Entferne(konten);
    Entferne(klar);
}

void Speicher(Umgebung& u) {
    std::printf("\nPeak memory of hostile files beside 4 x the input + 40 bytes a finding\n");
    std::printf("%-36s %9s %9s %9s %9s %7s\n", "file", "input MB", "findings", "peak MB", "bound MB", "ratio");
    struct Fall {
        std::string was;
        std::function<Probe()> inhalt;
    };
    const Fall faelle[] = {
        // One U record of control bytes: each is a finding.
        {"U record of 2 MB control bytes",
         [] {
             return Probe{sia451::Kopfrecord().Text() + "\r\nU" + std::string(2u << 20, '\x01') + "\r\n" +
                              sia451::Schlussrecord(3).Text() + "\r\n",
                          {}};
         }},
        // 20 MB of lone line feeds: as many empty records, counted in the end record.
        {"20 MB of lone line feeds",
         [] {
             const size_t n = 20u << 20;
             return Probe{sia451::Kopfrecord().Text() + "\r\n" + std::string(n, '\n') +
                              sia451::Schlussrecord(static_cast<int64_t>(n) + 2).Text() + "\r\n",
                          {}};
         }},
    };
    for (const Fall& f : faelle) {
        const std::string datei = u.ordner + "/feindlich.01s";
        const size_t groesse = ErzeugeInKind(datei, f.inhalt);
        const long long befunde = ZaehleBefunde(u, datei);
        std::vector<double> peaks;
        for (int k = 0; k < std::max(1, u.paare / 2); ++k) peaks.push_back(Pruefe(u, datei).peakMB);
        const double peak = bench::Median(peaks);
        const double grenze = 4 * MB(groesse) + 40.0 * static_cast<double>(befunde) / (1024.0 * 1024.0);
        std::printf("%-36s %9.1f %9lld %9.1f %9.1f %7.2f\n", f.was.c_str(), MB(groesse), befunde, peak, grenze,
                    peak / grenze);
        Entferne(datei);
    }
}

void Sortierung(Umgebung& u) {
    // 400,000 findings as a run gives them: the technical findings of every
    // line (two on each, equal in key), then the content findings of the
    // same lines. Once with the two of a line in different columns, whose
    // order the error file shows, so the quicksort's own steps must give it;
    // once alike (no order among them to be seen), which the standard
    // library's sort may put in order.
    const int32_t zeilen = 133334;
    for (const bool gleich : {false, true}) {
        orvalis::Laufzustand lauf;
        auto fuelle = [&] {
            lauf.Fehlereintraege.clear();
            for (int32_t z = 0; z < zeilen; ++z) {
                lauf.Fehlereintraege.push_back({2031, z, 13, 0, 0});
                lauf.Fehlereintraege.push_back({2031, z, gleich ? 13 : 14, 0, 0});
            }
            for (int32_t z = 0; z < zeilen; ++z) lauf.Fehlereintraege.push_back({3001, z, 8, 0, 0});
        };
        std::vector<double> ms, std;
        std::vector<double> v;
        for (int k = 0; k < u.paare; ++k) {
            fuelle();
            auto t0 = Uhr::now();
            orvalis::SortiereFehler(lauf);
            const double a = std::chrono::duration<double, std::milli>(Uhr::now() - t0).count();
            fuelle();
            t0 = Uhr::now();
            std::stable_sort(lauf.Fehlereintraege.begin(), lauf.Fehlereintraege.end(),
                             [](const orvalis::FehlerEintrag& x, const orvalis::FehlerEintrag& y) {
                                 return x.Zeile != y.Zeile ? x.Zeile < y.Zeile : x.Nummer < y.Nummer;
                             });
            const double b = std::chrono::duration<double, std::milli>(Uhr::now() - t0).count();
            ms.push_back(a);
            std.push_back(b);
            v.push_back(a / b);
        }
        std::printf("%sSort of %zu findings (two runs by line, equal keys on every line, %s) in the error file's"
                    " order: %.1f ms, the standard library's stable sort of the same %.1f ms, ratio %.2f\n",
                    gleich ? "" : "\n", lauf.Fehlereintraege.size(),
                    gleich ? "those of a line alike" : "in different columns", bench::Median(ms), bench::Median(std),
                    bench::Median(v));
    }
}

int Benutzung() {
    std::cerr << "usage: orvalis_bench [--orvalis PATH] [--ordner DIR] [--wiederholungen PAIRS]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);

    bench::Orvalisbench start;
    start.wiederholungen = 5;  // pairs, unless --wiederholungen says otherwise
    if (const int rc = start.Beginne(a, "orvalis-bench", Benutzung)) return rc;
    Umgebung u;
    u.orvalis = start.orvalis;
    u.ordner = start.ordner;
    u.paare = start.wiederholungen;
    std::printf("ORVALIS: %s\n\n", u.orvalis.c_str());
    GegenIconv(u);
    Kostenkonten(u);
    Speicher(u);
    Sortierung(u);
    if (u.fehlerstatus != 0) {
        std::fprintf(stderr, "ORVALIS exited with status %d\n", u.fehlerstatus);
        return 1;
    }
    return 0;
}
