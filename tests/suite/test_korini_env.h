// The surroundings of the settings, connection-string and dialog-text tests:
// a temporary folder with a program folder and a per-user settings folder, a
// scripted user interface that records every message box, a scripted error
// report window, a recorder on the error trace, and fresh shared instances.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/ui.h"
#include "platform/platform_test_util.h"
#include "support/dbfixture.h"
#include "suite/CDialog.h"
#include "suite/CKorIni.h"
#include "trace/failsafe.h"
#include "trace/trace.h"
#include "support/scripted_ui.h"
#include "support/scripted_report_window.h"

namespace suite_test {

using namespace lodrin4;

class SuiteEnv {
public:
    SuiteEnv()
        : ui_(std::make_shared<testutil::ScriptedUi>()),
          window_(std::make_shared<testutil::ScriptedReportWindow>()),
          oldProgram_(plat::Program()) {
        std::filesystem::create_directories(ProgramFolder());
        std::filesystem::create_directories(dir_ / "config");
        xdg_.emplace("XDG_CONFIG_HOME", (dir_ / "config").c_str());
        plat::ProgramInfo p = oldProgram_;
        p.folder = ProgramFolder();
        p.name = "Lodrin4";
        plat::SetProgram(p);
        plat::SetUi(ui_);
        trace::Services svc;
        svc.program = p;
        svc.window = window_;
        trace::ResetDefault(svc);
        ResetgKorIni();
        ResetgDialog();
        automation::UnregisterComponent(CKorIni::kConnStrClsid);
        automation::ResetPredeclared();
        recorder_ = std::make_unique<trace::Recorder>();
    }
    ~SuiteEnv() {
        ResetgDialog();
        ResetgKorIni();
        automation::UnregisterComponent(CKorIni::kConnStrClsid);
        automation::ResetPredeclared();
        recorder_.reset();
        trace::ResetDefault();
        plat::SetUi(nullptr);
        plat::SetProgram(oldProgram_);
    }
    SuiteEnv(const SuiteEnv&) = delete;
    SuiteEnv& operator=(const SuiteEnv&) = delete;

    const std::string& Dir() const { return dir_.Path(); }
    std::string Path(const std::string& rel) const { return dir_ / rel; }
    // The folder of the program file (holds FSCLIENT.INI when a test wants a trace file).
    std::string ProgramFolder() const { return dir_ / "bin"; }

    testutil::ScriptedUi& Ui() { return *ui_; }
    testutil::ScriptedReportWindow& Window() { return *window_; }
    trace::Recorder& Rec() { return *recorder_; }

    std::vector<std::string> Prompts() const {
        std::vector<std::string> out;
        for (const auto& b : ui_->boxes) out.push_back(b.prompt);
        return out;
    }
    // The error records of the trace ("ERROR <number> <module> : <label> : Line <n>").
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& l : recorder_->Lines())
            if (l.rfind("ERROR", 0) == 0) out.push_back(l);
        return out;
    }
    // The per-user setting "VENTEKSoftware" / "Dialog" / "Verzeichnis".
    void SetDialogSetting(const std::string& folder) const {
        platform_test::WriteBytes(dir_ / "config/VENTEKSoftware.ini", "[Dialog]\r\nVerzeichnis=" + folder + "\r\n");
    }

private:
    dbfix::TempDir dir_;
    std::shared_ptr<testutil::ScriptedUi> ui_;
    std::shared_ptr<testutil::ScriptedReportWindow> window_;
    plat::ProgramInfo oldProgram_;
    std::optional<platform_test::ScopedEnv> xdg_;
    std::unique_ptr<trace::Recorder> recorder_;
};

// An ini file from lines (written as the suite writes it: CP1252 bytes, CR LF).
inline void WriteIni(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    platform_test::WriteBytes(path, bytes);
}

}  // namespace suite_test
