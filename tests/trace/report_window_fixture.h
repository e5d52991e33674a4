// Helpers of the report window tests: a view that records what the form asks
// of it and plays the user from a script, a user interface whose waits move a
// fixed clock, a mail component that records its properties, and a fixture
// that wires the process-wide trace to the form with these fakes.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/automation.h"
#include "trace/report_window.h"
#include "trace_test_util.h"
#include "support/scripted_ui.h"
#include "support/fixed_clock.h"

namespace trace_test {

// What a fake view saw, shared with the test (the view itself lives only
// while its window is up).
struct ViewLog {
    std::vector<std::string> events;                    // "Load", "ShowModal", "Hide", "Print", "Unload", ...
    std::vector<trace::PrintDocument> printed;
    std::vector<int> pointerAtPrint;                    // the form's pointer while it printed
    std::function<void(trace::frmFAILSAFE&)> whileShown;  // the user, while the window is up
    trace::Printout printout = [] {                       // what a print gives
        trace::Printout p;
        p.printed = true;
        return p;
    }();
};

class FakeView : public trace::ReportView {
public:
    explicit FakeView(std::shared_ptr<ViewLog> log) : log_(std::move(log)) {}
    void Load(trace::frmFAILSAFE& form, trace::ReportFormEvents&) override {
        form_ = &form;
        log_->events.push_back("Load");
    }
    // The window system activates and paints a shown window, then the user acts.
    void ShowModal() override {
        log_->events.push_back("ShowModal");
        form_->Form_Activate();
        form_->Form_Paint();
        if (log_->whileShown) log_->whileShown(*form_);
    }
    void Hide() override { log_->events.push_back("Hide"); }
    void Sync() override {}
    trace::Printout Print(const trace::PrintDocument& doc) override {
        log_->events.push_back("Print");
        log_->printed.push_back(doc);
        log_->pointerAtPrint.push_back(form_->MousePointer);
        return log_->printout;
    }
    void Unload() override { log_->events.push_back("Unload"); }

private:
    std::shared_ptr<ViewLog> log_;
    trace::frmFAILSAFE* form_ = nullptr;
};

// Each wait lets the fixed clock run on by the time asked, so a wait on the
// clock ends without real time passing; the waits are counted.
class ClockUi : public testutil::ScriptedUi {
public:
    explicit ClockUi(testutil::FixedClock& clock) : clock_(clock) {}
    void WaitEvents(int32_t ms) override {
        waits.push_back(ms);
        clock_.ticks += uint32_t(ms);
        if (onWait) onWait(ms);
        DoEvents();
    }
    std::vector<int32_t> waits;
    std::function<void(int32_t)> onWait;

private:
    testutil::FixedClock& clock_;
};

// A mail component that records the members it is given, in order.
class RecordingMail : public automation::Dispatchable {
public:
    struct Log {
        std::vector<std::pair<std::string, std::string>> calls;  // member, value ("" for the method)
        std::function<void()> onSend;
    };
    explicit RecordingMail(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    const automation::ClassInfo& Class() const override {
        static const automation::ClassInfo info = [] {
            automation::ClassInfo c;
            c.name = "ckomail";
            int32_t dispid = 1;
            for (const char* n : {"ProgrammVerzeichnis", "EMailAn", "EMailBetreff", "EMailText", "EMailAnhangDateiName"})
                c.members.push_back({n, dispid++, automation::MemberKind::PropertyLet, automation::VarType::String, {}, "",
                                     [name = std::string(n)](automation::Dispatchable& o, automation::Args& a) {
                                         static_cast<RecordingMail&>(o).log_->calls.emplace_back(name, a.back().AsString());
                                         return automation::Variant();
                                     }});
            c.members.push_back({"EMailClientAufrufen", dispid, automation::MemberKind::Method, automation::VarType::Boolean,
                                 {}, "", [](automation::Dispatchable& o, automation::Args&) {
                                     auto& self = static_cast<RecordingMail&>(o);
                                     self.log_->calls.emplace_back("EMailClientAufrufen", "");
                                     if (self.log_->onSend) self.log_->onSend();
                                     return automation::Variant(true);
                                 }});
            c.defined = true;
            return c;
        }();
        return info;
    }

private:
    std::shared_ptr<Log> log_;
};

// Three nested traced procedures; the innermost fails in statement `line`
// (0: before any statement is marked) with error 53.
inline int FailingInner(int line) {
    int r = 0;
    trace::Proc fs("CKorIni", "Property (Get) gStammDir");
    try {
        if (line) fs.at(line);
        plat::Raise(plat::errFileNotFound);
    } catch (...) {
        fs.fail();
    }
    return r;
}
inline int FailingMid(int line) {
    trace::Proc fs("CLodrin", "Function KapKopieren");
    int r = 0;
    try {
        fs.at(10);
        r = FailingInner(line);
    } catch (...) {
        fs.fail();
    }
    return r;
}
inline int FailingTop(int line = 30) {
    trace::Proc fs("lodrin", "Sub Main");
    int r = 0;
    try {
        fs.at(10);
        r = FailingMid(line);
    } catch (...) {
        fs.fail();
    }
    return r;
}

// A chain of `depth` nested traced procedures, level k being "Modul<k>" and
// "Sub Prozedur<k>" (three digits); the innermost, labelled `innermostLabel`
// when one is given, fails in statement 30 with error 53.
inline std::string ChainModule(int level) {
    char b[16];
    std::snprintf(b, sizeof b, "Modul%03d", level);
    return b;
}
inline std::string ChainLabel(int level) {
    char b[24];
    std::snprintf(b, sizeof b, "Sub Prozedur%03d", level);
    return b;
}
inline void FailingChain(int depth, const std::string& innermostLabel = "", int level = 1) {
    const bool innermost = level >= depth;
    const std::string module = ChainModule(level);
    trace::Proc fs(module.c_str(), innermost && !innermostLabel.empty() ? innermostLabel : ChainLabel(level));
    try {
        fs.at(innermost ? 30 : 10);
        if (innermost) plat::Raise(plat::errFileNotFound);
        FailingChain(depth, innermostLabel, level + 1);
    } catch (...) {
        fs.fail();
    }
}

// A small grab of the screen: 4 x 2 pixels of four colours.
inline trace::ScreenGrab SmallGrab() {
    trace::ScreenGrab g;
    g.width = 4;
    g.height = 2;
    g.rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080, 0xFFFF00, 0x00FFFF};
    return g;
}

// The process-wide trace with the form over a fake view, a program directory
// and a fake of everything the suite mail reaches.
class ReportWindowFixture : public TraceFixture {
protected:
    void SetUp() override {
        TraceFixture::SetUp();
        clockUi = std::make_shared<ClockUi>(clock);
        ui = clockUi;
        log = std::make_shared<ViewLog>();
        mailLog = std::make_shared<RecordingMail::Log>();
        services.ui = clockUi.get();
        services.clock = &clock;
        services.collectSysInfo = [this] { return "Systeminfo " + std::to_string(++sysInfoCalls) + "\r\n"; };
        services.suiteVersion = [] { return std::string("2026.1"); };
        services.supportAddress = [] { return std::string("support@example.com"); };
        services.programDirectory = [this] { return programDirectory; };
        services.grabScreen = [this](int32_t w, int32_t h) -> std::optional<trace::ScreenGrab> {
            grabs.emplace_back(w, h);
            if (!screenCanBeCaptured) return std::nullopt;
            return SmallGrab();
        };
        // The converter: records its arguments and writes the JPEG at once
        // (unless told not to).
        services.startProcess = [this](const std::vector<std::string>& argv) {
            converterCalls.push_back(argv);
            if (converterWrites && argv.size() == 5) WriteBytes(argv[4], "\xFF\xD8 jpeg \xFF\xD9");
            return converterStarts ? 0 : -1;
        };
        services.tempFolder = tmp.path();
        programDirectory = prog.path();
        sysInfoCalls = 0;
        screenCanBeCaptured = converterWrites = converterStarts = true;
        grabs.clear();
        converterCalls.clear();
        automation::RegisterComponent(trace::frmFAILSAFE::kMailProgId,
                                      [this] { return std::make_shared<RecordingMail>(mailLog); });
    }
    void TearDown() override {
        automation::UnregisterComponent(trace::frmFAILSAFE::kMailProgId);
        automation::UnregisterComponent(trace::frmFAILSAFE::kQuitProgId);
        TraceFixture::TearDown();
    }
    // The process-wide trace, whose errors open the form over a fake view.
    void WireForm() {
        trace::Services s = Wiring();
        auto viewLog = log;
        s.window = std::make_shared<trace::FormReportWindow>(
            [viewLog] { return std::make_unique<FakeView>(viewLog); }, services);
        trace::ResetDefault(s);
    }
    // The form of an error in statement `line` of the third of three traced
    // procedures (the trace's own window is a scripted one), loaded and filled.
    std::unique_ptr<trace::frmFAILSAFE> FormOfError(int line = 30) {
        Wire();
        FailingTop(line);
        return FilledForm();
    }
    // A form of the process-wide trace's current error record, loaded and filled.
    std::unique_ptr<trace::frmFAILSAFE> FilledForm() {
        auto f = std::make_unique<trace::frmFAILSAFE>(trace::Default(), services, &view);
        f->Form_Load();
        f->Fill();
        return f;
    }

    std::shared_ptr<ClockUi> clockUi;
    std::shared_ptr<ViewLog> log;
    FakeView view{std::make_shared<ViewLog>()};
    std::shared_ptr<RecordingMail::Log> mailLog;
    trace::ReportServices services;
    std::string programDirectory;
    int sysInfoCalls = 0;
    bool screenCanBeCaptured = true;
    bool converterWrites = true;
    bool converterStarts = true;
    std::vector<std::pair<int32_t, int32_t>> grabs;
    std::vector<std::vector<std::string>> converterCalls;
};

}  // namespace trace_test
