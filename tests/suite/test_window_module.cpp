// liblodrin4's windows come from its window module, opened only with a
// display: the interface is then the module's, with the info window's
// controls and the report window; without a display it is the console.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "lodrin4/CKoInfo.h"
#include "platform/form.h"
#include "platform/window_module.h"
#include "platform/window_ui.h"
#include "suite/frmInfo.h"
#include "support/test_files.h"
#include "test_koinfo_support.h"
#include "trace/report_window.h"

namespace {

using testutil::ScopedEnv;

bool ModuleMapped() { return testutil::ReadBytes("/proc/self/maps").find("lodrin4-qt.so") != std::string::npos; }

class WindowModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::SetProgramName();
        registered_ = plat::RegisteredWindowModuleFactory();
        plat::SetWindowModule("lodrin4-qt.so");
    }
    void TearDown() override {
        plat::SetUi(nullptr);
        plat::RegisterWindowModuleFactory(registered_);
    }
    ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
    std::function<std::shared_ptr<plat::Ui>()> registered_;
};

TEST_F(WindowModuleTest, TheConsoleWithoutADisplay) {
    ScopedEnv d("DISPLAY", nullptr);
    ScopedEnv w("WAYLAND_DISPLAY", nullptr);
    plat::SetUi(nullptr);
    EXPECT_EQ(plat::CurrentUi().Kind(), "console");
    EXPECT_EQ(plat::CurrentWindowBackend(), nullptr);
}

TEST_F(WindowModuleTest, TheModulesWindowsWithADisplay) {
    ScopedEnv d("DISPLAY", ":0");
    plat::SetUi(nullptr);
    EXPECT_EQ(plat::CurrentUi().Kind(), "qt");
    plat::WindowBackend* backend = plat::CurrentWindowBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_NE(backend->Extension(trace::kReportWindowExtension), nullptr);
    EXPECT_NE(trace::ReportWindowOfBackend(backend), nullptr);
    EXPECT_EQ(backend->Extension("no such part"), nullptr);
    // The info window's design is built in the module's window.
    auto f = std::make_shared<lodrin4::frmInfo>();
    f->Load();
    EXPECT_NE(f->Window(), nullptr);
    f->SetInfoText("Kapitel 3");
    f->Unload();
    EXPECT_EQ(f->Window(), nullptr);
}

TEST_F(WindowModuleTest, AMissingModuleLeavesTheConsole) {
    ScopedEnv d("DISPLAY", ":0");
    plat::SetWindowModule("no-such-module.so");
    plat::SetUi(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::CurrentUi().Kind(), "console");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no windows (no-such-module.so not found)"), std::string::npos) << said;
}

// DISPLAY naming a display that does not exist (a stale value over ssh, cron
// or sudo) is no display: the box goes to the console, it does not end the
// program, and the module stays closed.
TEST_F(WindowModuleTest, AnUnreachableDisplayIsNoDisplay) {
    ScopedEnv d("DISPLAY", ":987");
    ScopedEnv w("WAYLAND_DISPLAY", nullptr);
    ScopedEnv q("QT_QPA_PLATFORM", nullptr);
    const bool mappedBefore = ModuleMapped();
    plat::SetUi(nullptr);
    // Nobody at a terminal: the question takes its default.
    const int saved = ::dup(STDIN_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::close(null);
    testing::internal::CaptureStderr();
    lodrin4::CKoInfo info;
    const bool yes = info.QBox("Katalog ersetzen?", "Lodrin4", true);
    const std::string said = testing::internal::GetCapturedStderr();
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_FALSE(yes);
    EXPECT_EQ(plat::CurrentUi().Kind(), "console");
    EXPECT_NE(said.find("Katalog ersetzen?"), std::string::npos) << said;
    EXPECT_EQ(said.find("no windows"), std::string::npos) << said;  // nothing to explain: there is no display
    if (!mappedBefore) {
        EXPECT_FALSE(ModuleMapped());
    }
}

}  // namespace
