// What the benchmark programs share: the CPU time of finished child processes,
// a working folder of their own, and the median of a series.
#pragma once
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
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

// The options of the benchmarks that run the ORVALIS program: --orvalis PATH
// (default: beside the benchmark), --ordner DIR (default: a temporary
// folder), --wiederholungen N.
struct Orvalisoptionen {
    std::string orvalis = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ORVALIS").string();
    std::string ordner;
    int wiederholungen = 3;
};

// Reads the options; false for an option it does not know. Says so on
// standard error, and answers false, when the program is not there either.
inline bool LeseOrvalisoptionen(const std::vector<std::string>& a, Orvalisoptionen& o, bool& unbekannt) {
    unbekannt = false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--orvalis" && i + 1 < a.size()) {
            o.orvalis = a[++i];
        } else if (a[i] == "--ordner" && i + 1 < a.size()) {
            o.ordner = a[++i];
        } else if (a[i] == "--wiederholungen" && i + 1 < a.size()) {
            o.wiederholungen = std::max(1, std::atoi(a[++i].c_str()));
        } else {
            unbekannt = true;
            return false;
        }
    }
    if (!std::filesystem::exists(o.orvalis)) {
        std::cerr << "ORVALIS not found at " << o.orvalis << " (use --orvalis)\n";
        return false;
    }
    return true;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
