// The surroundings of the installer's tests: those of the suite's tests (a
// scripted user interface, a scripted error report window, a recorder on the
// error trace, fresh shared objects), a fixture installation with the
// deployment settings beside the program file, and fresh module state and
// database engine.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installer/Lodrin.h"
#include "platform/automation/automation.h"
#include "platform/db/dao.h"
#include "platform/numformat.h"
#include "platform/settings.h"
#include "suite/CDialog.h"
#include "suite/CKorIni.h"
#include "suite/test_korini_env.h"
#include "support/lodrin_installation.h"

namespace installer_test {

using lodrin4::gDialog;
using lodrin4::gKorIni;

class InstallerEnv : public suite_test::SuiteEnv {
public:
    InstallerEnv() {
        Fresh();
        plat::SetDeploymentFolder(ProgramFolder());
    }
    ~InstallerEnv() {
        Fresh();
        plat::SetDeploymentFolder("");
    }

    lodrinfix::Installation& Inst() { return inst_; }
    // Writes the installation and its deployment settings.
    void Write() {
        inst_.Write();
        inst_.WriteDeployment(ProgramFolder());
    }
    // The state Main leaves for the installer object: the settings of the
    // installation, its engine set-up and both directories.
    void SetUpAsAfterMain() {
        lodrin4::SetzeProgrammVerzeichnis(inst_.ProgPath());
        lodrin4::SetzeInstallationsVerzeichnis(inst_.DeliveryPath());
        gDialog().DiaGrndDbName(inst_.ProgPath("ko_grund.mdb"));
        gDialog().DiaZusDbName(inst_.ProgPath("ko_korvo.mdb"));
        gDialog().gDSprache(1);
        gKorIni().KoGlbProgrammVerzeichnis(inst_.ProgPath());
        lodrin4::iniKorvoDbEngine(inst_.ProgPath("korvo.mdw"));
    }

private:
    static void Fresh() {
        lodrin4::ResetModul();
        plat::SetUserNumberFormat(std::nullopt);
        db::Engine().Reset();
        automation::UnregisterComponent(lodrin4::kKonverterProgId);
    }

    lodrinfix::Installation inst_;
};

}  // namespace installer_test
