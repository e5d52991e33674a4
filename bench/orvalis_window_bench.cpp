// Benchmark of ORVALIS with its windows: the same check of a 50,000-record
// exchange file run silent and with the progress window, paired (the two runs
// of a pair one after the other, their order alternating), and the window
// run's time as a ratio of the silent run's. Needs a display; under a virtual
// one:
//
//   xvfb-run -a orvalis_window_bench [--orvalis PATH] [--records N] [--repeat PAIRS]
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

#include "bench_support.h"
#include "platform/progenv.h"
#include "support/sia451_samples.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One run; rc and the error file it wrote.
double TimedRun(const std::string& orvalis, const std::string& file, const std::string& folder, bool withWindow,
            int& rc, std::string& errorFileText) {
    const std::string errorFile = folder + "/errors.xml";
    std::error_code ec;
    fs::remove(errorFile, ec);  // the error file must not exist before the run
    const auto t0 = Clock::now();
    rc = plat::StartProcess({orvalis, "file=" + file, withWindow ? "dialog=de" : "dialog=de-",
                             "errorfile=" + errorFile, "catalog=" + folder},
                            true);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::ifstream f(errorFile, std::ios::binary);
    errorFileText.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return ms;
}

int Usage() {
    std::cerr << "usage: orvalis_window_bench [--orvalis PATH] [--records N] [--repeat PAIRS]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    std::string orvalis = here / "ORVALIS";
    long long records = 50000;
    int pairs = 5;
    std::vector<std::string> a(argv + 1, argv + argc);
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--orvalis" && i + 1 < a.size())
            orvalis = a[++i];
        else if (a[i] == "--records" && i + 1 < a.size())
            records = std::max(3LL, std::atoll(a[++i].c_str()));
        else if (a[i] == "--repeat" && i + 1 < a.size())
            pairs = std::max(1, std::atoi(a[++i].c_str()));
        else
            return Usage();
    }
    if (!plat::DisplayPresent()) {
        std::cerr << "no display: run it under xvfb-run -a\n";
        return 2;
    }
    const bench::WorkFolder workFolder("", "orvalis-window-bench");
    const std::string folder = workFolder.Path();
    const std::string file = folder + "/bench.01s";
    if (folder.empty()) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << sia451::JoinRecords(sia451::SampleRecords(records));
        if (!f) {
            std::cerr << "cannot make the exchange file\n";
            return 1;
        }
    }

    std::vector<double> silent, windowed, ratios;
    for (int p = 0; p < pairs; ++p) {
        int rcSilent = 0, rcWindow = 0;
        std::string outSilent, outWindow;
        double s, f;
        if (p % 2 == 0) {
            s = TimedRun(orvalis, file, folder, false, rcSilent, outSilent);
            f = TimedRun(orvalis, file, folder, true, rcWindow, outWindow);
        } else {
            f = TimedRun(orvalis, file, folder, true, rcWindow, outWindow);
            s = TimedRun(orvalis, file, folder, false, rcSilent, outSilent);
        }
        if (rcSilent != 0 || rcWindow != 0 || outSilent.empty() || outSilent != outWindow) {
            std::cerr << "the runs differ: silent " << rcSilent << ", with windows " << rcWindow
                      << " (exit status), or their error files\n";
            return 1;
        }
        silent.push_back(s);
        windowed.push_back(f);
        ratios.push_back(f / s);
    }
    const double q = bench::Median(ratios);
    std::printf("ORVALIS: %s, %lld records, %d pairs\n", orvalis.c_str(), records, pairs);
    std::printf("silent run     median %8.1f ms\n", bench::Median(silent));
    std::printf("with windows   median %8.1f ms\n", bench::Median(windowed));
    std::printf("windows / silent, median of the pairs: %.2f (goal: at most 1.5)\n", q);
    return 0;
}
