// Helpers of the trace tests: temporary folders, environment for one scope,
// raw file access, and a fixture that gives the process-wide trace a program
// in a temporary folder, a fixed clock, a scripted UI and report window.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/ui.h"
#include "trace/failsafe.h"
#include "trace/trace.h"

namespace trace_test {

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tracetest-XXXXXX").string();
        if (char* p = ::mkdtemp(tmpl.data())) path_ = p;
    }
    ~TempFolder() {
        std::error_code ec;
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
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Names in a folder, sorted (recursively when asked).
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

class ScopedEnv {
public:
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

// The process-wide trace wired to a program in a temporary folder.
class TraceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        program.folder = prog.path();
        program.name = "Lodrin4";
        program.major = 4;
        program.minor = 10;
        program.revision = 19;
        clock.now = {2026, 12, 14, 10, 20, 30};
        clock.ticks = 5000;
        ui = std::make_shared<plat::ScriptedUi>();
        window = std::make_shared<trace::ScriptedReportWindow>();
        plat::Err().Clear();
    }
    void TearDown() override {
        trace::ResetDefault();
        plat::Err().Clear();
    }
    // Makes a fresh process-wide trace with the fixture's services.
    void Wire() {
        trace::Services s;
        s.clock = &clock;
        s.program = program;
        s.ui = ui.get();
        s.window = window;
        s.monitor = monitor;
        s.memory = [] {
            trace::MemoryStatus m;
            m.loadPercent = 42;
            m.availPhys = 5000000000ULL;  // above 32 bits on purpose
            m.totalPhys = 8000000000ULL;
            return m;
        };
        s.tempFolder = tmp.path();
        trace::ResetDefault(s);
    }
    void Ini(const std::string& text) { WriteBytes(prog / "FSCLIENT.INI", text); }

    TempFolder prog;  // the program folder
    TempFolder tmp;   // private temporary folders go here
    plat::ProgramInfo program;
    plat::FixedClock clock;
    std::shared_ptr<plat::ScriptedUi> ui;
    std::shared_ptr<trace::ScriptedReportWindow> window;
    std::shared_ptr<trace::MonitorLink> monitor = std::make_shared<NoMonitor>();

    struct NoMonitor : trace::MonitorLink {
        bool Find() override { return false; }
        int32_t Send(uint32_t, int32_t, const std::string&) override { return 0; }
    };
};

}  // namespace trace_test
