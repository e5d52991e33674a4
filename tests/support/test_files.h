// Small helpers shared by the tests: a temporary folder removed afterwards
// (read-only entries included), an environment variable set for one scope,
// files written and read as raw bytes, a sorted listing of a folder, and the
// golden files of the source tree.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace testutil {

class TempFolder {
public:
    explicit TempFolder(const char* prefix = "lodrintest") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (char* p = ::mkdtemp(tmpl.data())) path_ = p;
    }
    ~TempFolder() {
        std::error_code ec;
        // Read-only entries must not stop the clean-up.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Names in a folder, sorted (relative paths of everything below it when recursive).
inline std::vector<std::string> Listing(const std::string& folder, bool recursive = false) {
    std::vector<std::string> out;
    std::error_code ec;
    if (recursive) {
        for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
            out.push_back(std::filesystem::relative(e.path(), folder).string());
    } else {
        for (auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Whether a program of that name can be run from a folder of PATH.
inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Sets (or, with nullptr / nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value)
        : ScopedEnv(name, value ? std::optional<std::string>(value) : std::nullopt) {}
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A golden file of the source tree (tests/golden/<relative>). With
// LODRIN_UPDATE_GOLDEN set in the environment it is first written anew from
// `actual`, for a change that is to be reviewed in the diff.
inline std::string GoldenFile(const std::string& relative, const std::string& actual) {
    // Every test program sets LODRIN_SOURCE_DIR at its start (tests/env).
    std::string source;
    if (const char* s = std::getenv("LODRIN_SOURCE_DIR")) source = s;
    const std::string path = source + "/tests/golden/" + relative;
    if (std::getenv("LODRIN_UPDATE_GOLDEN")) WriteBytes(path, actual);
    return ReadBytes(path);
}

}  // namespace testutil
