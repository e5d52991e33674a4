// What the benchmark programs share: the CPU time of finished child processes,
// a working folder of their own, and the median of a series.
#pragma once
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// CPU time (user and system) of the waited-for children so far, in ms.
inline double KindCpu() {
    struct rusage ru {};
    ::getrusage(RUSAGE_CHILDREN, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// The folder given, or a new temporary one that is removed when this ends.
class Arbeitsordner {
public:
    Arbeitsordner(std::string gegeben, const std::string& praefix) : pfad_(std::move(gegeben)) {
        if (!pfad_.empty()) return;
        std::string muster = (std::filesystem::temp_directory_path() / (praefix + "-XXXXXX")).string();
        if (::mkdtemp(muster.data())) {
            pfad_ = muster;
            eigener_ = true;
        }
    }
    ~Arbeitsordner() {
        std::error_code ec;
        if (eigener_) std::filesystem::remove_all(pfad_, ec);
    }
    Arbeitsordner(const Arbeitsordner&) = delete;
    Arbeitsordner& operator=(const Arbeitsordner&) = delete;
    // Empty when no temporary folder could be made.
    const std::string& Pfad() const { return pfad_; }

private:
    std::string pfad_;
    bool eigener_ = false;
};

// The start of a benchmark that runs the ORVALIS program: its options
// --orvalis PATH (default: beside the benchmark), --ordner DIR (default: a
// temporary folder, removed at the end) and --wiederholungen N, and its
// working folder.
class Orvalisbench {
public:
    // 0 when the benchmark can run; otherwise the exit status: benutzung()'s
    // for an option it does not know, 1 (after saying why) when the program or
    // a working folder is missing.
    int Beginne(const std::vector<std::string>& a, const std::string& praefix, int (*benutzung)()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == "--orvalis" && i + 1 < a.size())
                orvalis = a[++i];
            else if (a[i] == "--ordner" && i + 1 < a.size())
                ordner = a[++i];
            else if (a[i] == "--wiederholungen" && i + 1 < a.size())
                wiederholungen = std::max(1, std::atoi(a[++i].c_str()));
            else
                return benutzung();
        }
        if (!std::filesystem::exists(orvalis)) {
            std::cerr << "ORVALIS not found at " << orvalis << " (use --orvalis)\n";
            return 1;
        }
        arbeitsordner_ = std::make_unique<Arbeitsordner>(ordner, praefix);
        ordner = arbeitsordner_->Pfad();
        if (ordner.empty()) {
            std::cerr << "cannot make a temporary folder\n";
            return 1;
        }
        return 0;
    }
    std::string orvalis = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ORVALIS").string();
    std::string ordner;
    int wiederholungen = 3;

private:
    std::unique_ptr<Arbeitsordner> arbeitsordner_;
};

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "min-max" of a series of ratios.
inline std::string Spanne(const std::vector<double>& v) {
    if (v.empty()) return "";
    char s[48];
    std::snprintf(s, sizeof s, "%.2f-%.2f", *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    return s;
}

// The times of paired runs of two commands (A against B, in ms, wall and CPU):
// the medians of each and of the pairs' ratios, and the span of those ratios.
struct Paarreihe {
    std::vector<double> zeitA, zeitB, verhaeltnis, cpuVerhaeltnis;
    void Paar(double ta, double tb, double cpuA, double cpuB) {
        zeitA.push_back(ta);
        zeitB.push_back(tb);
        verhaeltnis.push_back(ta / tb);
        cpuVerhaeltnis.push_back(cpuB > 0 ? cpuA / cpuB : 0);
    }
    bool Leer() const { return verhaeltnis.empty(); }
    std::string Spanne() const { return bench::Spanne(verhaeltnis); }
};

}  // namespace bench
