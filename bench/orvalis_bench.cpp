// Benchmark of the checker: generates exchange files of 50,000, 100,000 and
// 200,000 records, times a whole run of the ORVALIS program on each, and, for
// comparison, the time it takes to plainly read the same file. Prints a table.
//
//   orvalis_bench [--orvalis PATH] [--ordner DIR] [--wiederholungen N]
//
// It also makes sample files for the demo:
//
//   orvalis_bench --beispiel FILE [RECORDS] [--mit-befunden]
//
// writes an exchange file of RECORDS records (default 20) that passes the
// technical test, or, with --mit-befunden, one with a few findings in it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench_hilfen.h"
#include "support/sia451_beispiel.h"
#include "platform/progenv.h"

namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

bool SchreibeDatei(const std::string& pfad, const std::string& inhalt) {
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    f << inhalt;
    return static_cast<bool>(f);
}

std::string Beispiel(long long anzahl, bool mitBefunden) {
    std::vector<std::string> r = sia451::Beispielrecords(anzahl);
    if (mitBefunden && r.size() >= 5) {
        // A character outside the allowed set in a text (byte 176, a box
        // drawing character in code page 850), a tab between two fields, and a
        // record type no layout knows.
        r[2] = sia451::Record::Roh(r[2]).Setze(100, "\xB0");
        r[3] = sia451::Record::Roh(r[3]).Setze(50, "\t");
        r[4] = sia451::Record::Roh(r[4]).Setze(42, "7");
    }
    return sia451::Datei(r);
}

// Reads the whole file and counts its line ends: what any program that looks
// at every byte of the file has to pay.
double LeseZeit(const std::string& pfad, long long& zeilen) {
    const auto t0 = Uhr::now();
    std::ifstream f(pfad, std::ios::binary);
    std::string puffer(1 << 16, '\0');
    zeilen = 0;
    while (f) {
        f.read(puffer.data(), static_cast<std::streamsize>(puffer.size()));
        const std::streamsize n = f.gcount();
        zeilen += std::count(puffer.begin(), puffer.begin() + n, '\n');
    }
    return std::chrono::duration<double, std::milli>(Uhr::now() - t0).count();
}

// Wall time of one run; cpu gets its CPU time, which a busy machine disturbs
// less than the wall time.
double OrvalisZeit(const std::string& orvalis, const std::string& datei, const std::string& fehler,
                   const std::string& katalog, int& rc, double& cpu) {
    std::error_code ec;
    fs::remove(fehler, ec);  // the error file must not exist before the run
    const double cpu0 = bench::KindCpu();
    const auto t0 = Uhr::now();
    rc = plat::StartProcess({orvalis, "file=" + datei, "dialog=de-", "errorfile=" + fehler, "catalog=" + katalog}, true);
    const double wand = std::chrono::duration<double, std::milli>(Uhr::now() - t0).count();
    cpu = bench::KindCpu() - cpu0;
    return wand;
}

long long ZaehleBefunde(const std::string& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    long long n = 0;
    for (size_t p = s.find("<Error "); p != std::string::npos; p = s.find("<Error ", p + 1)) ++n;
    return s.empty() ? -1 : n;
}

int Benutzung() {
    std::cerr << "usage: orvalis_bench [--orvalis PATH] [--ordner DIR] [--wiederholungen N]\n"
                 "       orvalis_bench --beispiel FILE [RECORDS] [--mit-befunden]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);

    if (!a.empty() && a[0] == "--beispiel") {
        if (a.size() < 2) return Benutzung();
        long long anzahl = 20;
        bool mitBefunden = false;
        for (size_t i = 2; i < a.size(); ++i) {
            if (a[i] == "--mit-befunden")
                mitBefunden = true;
            else
                anzahl = std::atoll(a[i].c_str());
        }
        if (anzahl < 3) anzahl = 3;
        if (!SchreibeDatei(a[1], Beispiel(anzahl, mitBefunden))) {
            std::cerr << "cannot write " << a[1] << "\n";
            return 1;
        }
        return 0;
    }

    bench::Orvalisbench start;
    if (const int rc = start.Beginne(a, "orvalis-bench", Benutzung)) return rc;
    const std::string orvalis = start.orvalis, ordner = start.ordner;
    const int wiederholungen = start.wiederholungen;

    std::printf("ORVALIS: %s\nbest of %d runs each, times in milliseconds\n\n", orvalis.c_str(), wiederholungen);
    std::printf("%9s %7s %9s %12s %9s %10s %9s %9s\n", "records", "MB", "read ms", "ORVALIS ms", "x prev",
                "cpu ms", "x prev", "findings");
    double vorher = 0, vorherCpu = 0;
    int fehlerstatus = 0;
    for (long long anzahl : {50000LL, 100000LL, 200000LL}) {
        const std::string datei = ordner + "/bench_" + std::to_string(anzahl) + ".01s";
        const std::string fehler = ordner + "/bench_" + std::to_string(anzahl) + ".xml";
        const std::string inhalt = Beispiel(anzahl, false);
        if (!SchreibeDatei(datei, inhalt)) {
            std::cerr << "cannot write " << datei << "\n";
            return 1;
        }
        double lesen = 1e300, lauf = 1e300, cpu = 1e300;
        long long zeilen = 0;
        int rc = 0;
        for (int w = 0; w < wiederholungen; ++w) {
            lesen = std::min(lesen, LeseZeit(datei, zeilen));
            double c = 0;
            lauf = std::min(lauf, OrvalisZeit(orvalis, datei, fehler, ordner, rc, c));
            cpu = std::min(cpu, c);
            if (rc != 0) fehlerstatus = rc;
        }
        const long long befunde = ZaehleBefunde(fehler);
        auto faktor = [](double jetzt, double davor) {
            char b[16];
            if (davor > 0)
                std::snprintf(b, sizeof b, "%.2f", jetzt / davor);
            else
                std::snprintf(b, sizeof b, "-");
            return std::string(b);
        };
        std::printf("%9lld %7.1f %9.1f %12.1f %9s %10.1f %9s %9lld\n", anzahl,
                    static_cast<double>(inhalt.size()) / (1024.0 * 1024.0), lesen, lauf, faktor(lauf, vorher).c_str(),
                    cpu, faktor(cpu, vorherCpu).c_str(), befunde);
        vorherCpu = cpu;
        vorher = lauf;
        std::error_code ec;
        fs::remove(datei, ec);
        fs::remove(fehler, ec);
    }
    if (fehlerstatus != 0) {
        std::fprintf(stderr, "ORVALIS exited with status %d\n", fehlerstatus);
        return 1;
    }
    return 0;
}
