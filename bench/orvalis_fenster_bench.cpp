// Benchmark of ORVALIS with its windows: the same check of a 50,000-record
// exchange file run silent and with the progress window, paired (the two runs
// of a pair one after the other, their order alternating), and the window
// run's time as a ratio of the silent run's. Needs a display; under a virtual
// one:
//
//   xvfb-run -a orvalis_fenster_bench [--orvalis PATH] [--records N] [--paare N]
//
// The file is the tests' sample of that size without findings, checked against
// an empty catalogue folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>
#include <vector>

#include "bench_hilfen.h"
#include "platform/progenv.h"
#include "support/sia451_samples.h"

namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

// One run; rc and the error file it wrote.
double Lauf(const std::string& orvalis, const std::string& datei, const std::string& ordner, bool mitFenster,
            int& rc, std::string& ausgabe) {
    const std::string fehler = ordner + "/fehler.xml";
    std::error_code ec;
    fs::remove(fehler, ec);  // the error file must not exist before the run
    const auto t0 = Uhr::now();
    rc = plat::StartProcess({orvalis, "file=" + datei, mitFenster ? "dialog=de" : "dialog=de-",
                             "errorfile=" + fehler, "catalog=" + ordner},
                            true);
    const double ms = std::chrono::duration<double, std::milli>(Uhr::now() - t0).count();
    std::ifstream f(fehler, std::ios::binary);
    ausgabe.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return ms;
}

int Benutzung() {
    std::cerr << "usage: orvalis_fenster_bench [--orvalis PATH] [--records N] [--paare N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path hier = fs::read_symlink("/proc/self/exe").parent_path();
    std::string orvalis = hier / "ORVALIS";
    long long records = 50000;
    int paare = 5;
    std::vector<std::string> a(argv + 1, argv + argc);
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--orvalis" && i + 1 < a.size())
            orvalis = a[++i];
        else if (a[i] == "--records" && i + 1 < a.size())
            records = std::max(3LL, std::atoll(a[++i].c_str()));
        else if (a[i] == "--paare" && i + 1 < a.size())
            paare = std::max(1, std::atoi(a[++i].c_str()));
        else
            return Benutzung();
    }
    if (!plat::DisplayPresent()) {
        std::cerr << "no display: run it under xvfb-run -a\n";
        return 2;
    }
    const bench::Arbeitsordner arbeitsordner("", "orvalis-fenster-bench");
    const std::string ordner = arbeitsordner.Pfad();
    const std::string datei = ordner + "/bench.01s";
    if (ordner.empty()) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    {
        std::ofstream f(datei, std::ios::binary | std::ios::trunc);
        f << sia451::JoinRecords(sia451::SampleRecords(records));
        if (!f) {
            std::cerr << "cannot make the exchange file\n";
            return 1;
        }
    }

    std::vector<double> still, fenster, quotient;
    for (int p = 0; p < paare; ++p) {
        int rcStill = 0, rcFenster = 0;
        std::string ausStill, ausFenster;
        double s, f;
        if (p % 2 == 0) {
            s = Lauf(orvalis, datei, ordner, false, rcStill, ausStill);
            f = Lauf(orvalis, datei, ordner, true, rcFenster, ausFenster);
        } else {
            f = Lauf(orvalis, datei, ordner, true, rcFenster, ausFenster);
            s = Lauf(orvalis, datei, ordner, false, rcStill, ausStill);
        }
        if (rcStill != 0 || rcFenster != 0 || ausStill.empty() || ausStill != ausFenster) {
            std::cerr << "the runs differ: silent " << rcStill << ", with windows " << rcFenster
                      << " (exit status), or their error files\n";
            return 1;
        }
        still.push_back(s);
        fenster.push_back(f);
        quotient.push_back(f / s);
    }
    const double q = bench::Median(quotient);
    std::printf("ORVALIS: %s, %lld records, %d pairs\n", orvalis.c_str(), records, paare);
    std::printf("silent run     median %8.1f ms\n", bench::Median(still));
    std::printf("with windows   median %8.1f ms\n", bench::Median(fenster));
    std::printf("windows / silent, median of the pairs: %.2f (goal: at most 1.5)\n", q);
    return 0;
}
