// What the benchmark programs share: the CPU time of finished child processes,
// a working folder of their own, and the median of a series.
#pragma once
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
