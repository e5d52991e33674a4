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
inline double ChildCpuMs() {
    struct rusage ru {};
    ::getrusage(RUSAGE_CHILDREN, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// The folder given, or a new temporary one that is removed when this ends.
class WorkFolder {
public:
    WorkFolder(std::string given, const std::string& prefix) : path_(std::move(given)) {
        if (!path_.empty()) return;
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
            owned_ = true;
        }
    }
    ~WorkFolder() {
        std::error_code ec;
        if (owned_) std::filesystem::remove_all(path_, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    // Empty when no temporary folder could be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool owned_ = false;
};

// The start of a benchmark that runs the ORVALIS program: its options
// --orvalis PATH (default: beside the benchmark), --folder DIR (default: a
// temporary folder, removed at the end) and --repeat N, and its
// working folder.
class OrvalisBenchStart {
public:
    // 0 when the benchmark can run; otherwise the exit status: usage()'s
    // for an option it does not know, 1 (after saying why) when the program or
    // a working folder is missing.
    int Begin(const std::vector<std::string>& a, const std::string& prefix, int (*usage)()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == "--orvalis" && i + 1 < a.size())
                orvalis = a[++i];
            else if (a[i] == "--folder" && i + 1 < a.size())
                folder = a[++i];
            else if (a[i] == "--repeat" && i + 1 < a.size())
                repeat = std::max(1, std::atoi(a[++i].c_str()));
            else
                return usage();
        }
        if (!std::filesystem::exists(orvalis)) {
            std::cerr << "ORVALIS not found at " << orvalis << " (use --orvalis)\n";
            return 1;
        }
        workFolder_ = std::make_unique<WorkFolder>(folder, prefix);
        folder = workFolder_->Path();
        if (folder.empty()) {
            std::cerr << "cannot make a temporary folder\n";
            return 1;
        }
        return 0;
    }
    std::string orvalis = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ORVALIS").string();
    std::string folder;
    int repeat = 3;

private:
    std::unique_ptr<WorkFolder> workFolder_;
};

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "min-max" of a series of ratios.
inline std::string Span(const std::vector<double>& v) {
    if (v.empty()) return "";
    char s[48];
    std::snprintf(s, sizeof s, "%.2f-%.2f", *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    return s;
}

// The times of paired runs of two commands (A against B, in ms, wall and CPU):
// the medians of each and of the pairs' ratios, and the span of those ratios.
struct PairSeries {
    std::vector<double> timeA, timeB, ratio, cpuRatio;
    void Add(double ta, double tb, double cpuA, double cpuB) {
        timeA.push_back(ta);
        timeB.push_back(tb);
        ratio.push_back(ta / tb);
        cpuRatio.push_back(cpuB > 0 ? cpuA / cpuB : 0);
    }
    bool Empty() const { return ratio.empty(); }
    std::string Span() const { return bench::Span(ratio); }
};

}  // namespace bench
