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

#include "support/test_files.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/ui.h"
#include "trace/failsafe.h"
#include "trace/trace.h"
#include "support/scripted_ui.h"
#include "support/fixed_clock.h"
#include "support/scripted_report_window.h"

namespace trace_test {

using testutil::Listing;
using testutil::ReadBytes;
using testutil::ScopedEnv;
using testutil::TempFolder;
using testutil::WriteBytes;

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
        ui = std::make_shared<testutil::ScriptedUi>();
        window = std::make_shared<testutil::ScriptedReportWindow>();
        plat::Err().Clear();
    }
    void TearDown() override {
        trace::ResetDefault();
        plat::Err().Clear();
    }
    // Makes a fresh process-wide trace with the fixture's services.
    void Wire() { trace::ResetDefault(Wiring()); }
    // The fixture's services, for a test that adds its own (a mailer, a file layer).
    trace::Services Wiring() {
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
        return s;
    }
    void Ini(const std::string& text) { WriteBytes(prog / "FSCLIENT.INI", text); }

    TempFolder prog;  // the program folder
    TempFolder tmp;   // private temporary folders go here
    plat::ProgramInfo program;
    testutil::FixedClock clock;
    std::shared_ptr<testutil::ScriptedUi> ui;
    std::shared_ptr<testutil::ScriptedReportWindow> window;
    std::shared_ptr<trace::MonitorLink> monitor = std::make_shared<NoMonitor>();

    struct NoMonitor : trace::MonitorLink {
        bool Find() override { return false; }
        int32_t Send(uint32_t, int32_t, const std::string&) override { return 0; }
    };
};

}  // namespace trace_test
