// The error report window of the tests: records each call (a copy of the
// error record) and answers from its fields. ResetDefaultForTests puts a
// fresh process-wide trace in place with such a window:
//
//   auto window = testutil::ResetDefaultForTests();
//   ... a traced call that fails ...
//   EXPECT_EQ(window->shown.at(0).number[0], 53);
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "trace/failsafe.h"

namespace testutil {

class ScriptedReportWindow : public trace::ReportWindow {
public:
    std::vector<trace::ErrorRecord> shown;
    int answer = 0;
    std::string userText = trace::kPresetUserText;
    std::string sysText;
    std::function<void(trace::Trace&)> whileShown;  // runs while the window is "up" (busy)
    int ShowError(trace::Trace& trace) override {
        trace.SetBusy(true);
        shown.push_back(trace.Record());
        if (whileShown) whileShown(trace);
        trace.Record().userText = userText;
        trace.Record().sysText = sysText;
        trace.SetBusy(false);
        return answer;
    }
};

// A fresh process-wide trace whose report window is a scripted one
// (returned) and whose monitor link is switched off; everything else as in
// production (no settings file in the test program's folder: no file written).
inline std::shared_ptr<ScriptedReportWindow> ResetDefaultForTests() {
    struct NoMonitor : trace::MonitorLink {
        bool Find() override { return false; }
        int32_t Send(uint32_t, int32_t, const std::string&) override { return 0; }
    };
    trace::Services s;
    auto window = std::make_shared<ScriptedReportWindow>();
    s.window = window;
    s.monitor = std::make_shared<NoMonitor>();
    trace::ResetDefault(s);
    return window;
}

}  // namespace testutil
