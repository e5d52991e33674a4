// The surroundings of the installer's tests: a fixture installation, a
// scripted user interface that records every box and pointer change, a
// scripted error report window, a recorder on the error trace, the deployment
// settings of the installation, and fresh shared objects and module state.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "installer/Lodrin.h"
#include "platform/automation/automation.h"
#include "platform/db/dao.h"
#include "platform/progenv.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "suite/CDialog.h"
#include "suite/CKorIni.h"
#include "support/lodrin_installation.h"
#include "trace/failsafe.h"
#include "trace/trace.h"

namespace installer_test {

class InstallerEnv {
public:
    InstallerEnv()
        : ui_(std::make_shared<plat::ScriptedUi>()),
          window_(std::make_shared<trace::ScriptedReportWindow>()),
          oldProgram_(plat::Program()) {
        plat::ProgramInfo p = oldProgram_;
        p.folder = inst_.Wurzel();   // the folder of the program file: deployment settings, trace settings
        p.name = "Lodrin4";
        plat::SetProgram(p);
        plat::SetUi(ui_);
        trace::Services svc;
        svc.program = p;
        svc.window = window_;
        trace::ResetDefault(svc);
        Fresh();
        plat::SetDeploymentFolder(inst_.Wurzel());
        recorder_ = std::make_unique<trace::Recorder>();
    }
    ~InstallerEnv() {
        recorder_.reset();
        Fresh();
        plat::SetDeploymentFolder("");
        trace::ResetDefault();
        plat::SetUi(nullptr);
        plat::SetProgram(oldProgram_);
    }
    InstallerEnv(const InstallerEnv&) = delete;
    InstallerEnv& operator=(const InstallerEnv&) = delete;

    lodrinfix::Installation& Inst() { return inst_; }
    // Writes the installation and its deployment settings.
    void Schreiben() {
        inst_.Schreiben();
        inst_.SchreibeDeployment(inst_.Wurzel());
    }
    // The state Main leaves for the installer object: the settings of the
    // installation, its engine set-up and both directories.
    void WieNachMain() {
        lodrin::SetzeProgrammVerzeichnis(inst_.Programm());
        lodrin::SetzeInstallationsVerzeichnis(inst_.Lieferung());
        gDialog().DiaGrndDbName(inst_.Programm("ko_grund.mdb"));
        gDialog().DiaZusDbName(inst_.Programm("ko_korvo.mdb"));
        gDialog().gDSprache(1);
        gKorIni().KoGlbProgrammVerzeichnis(inst_.Programm());
        lodrin::iniKorvoDbEngine(inst_.Programm("korvo.mdw"));
    }

    plat::ScriptedUi& Ui() { return *ui_; }
    trace::ScriptedReportWindow& Window() { return *window_; }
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

private:
    static void Fresh() {
        ResetgDialog();
        ResetgKorIni();
        lodrin::ResetModul();
        db::Engine().Reset();
        automation::UnregisterComponent(lodrin::kKonverterProgId);
        automation::UnregisterComponent(CKorIni::kConnStrClsid);
        automation::ResetPredeclared();
    }

    lodrinfix::Installation inst_;
    std::shared_ptr<plat::ScriptedUi> ui_;
    std::shared_ptr<trace::ScriptedReportWindow> window_;
    plat::ProgramInfo oldProgram_;
    std::unique_ptr<trace::Recorder> recorder_;
};

}  // namespace installer_test
