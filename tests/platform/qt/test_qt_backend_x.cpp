// Under a real X server: the program's windows carry its own name as their
// window class, so that taskbars group each program's windows apart. The test
// program runs itself again under xvfb-run for the case inside.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/qt/qt_backend.h"
#include "support/screenshots.h"

namespace {

const char* const kChildVar = "LODRIN_QT_X_RUN";

class NoEvents : public plat::WindowEvents {
public:
    bool KeyPreview() const override { return false; }
    void KeyDown(int16_t, int16_t) override {}
    void CloseAsked(bool&) override {}
    void GeometryChanged() override {}
    void Activated() override {}
    void TimerTick(int) override {}
};

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

TEST(QtBackendOnX, WindowsCarryTheProgramsName) {
    if (std::getenv(kChildVar)) GTEST_SKIP() << "inside the run under xvfb-run";
    if (!testutil::OnPath("xvfb-run") || !testutil::OnPath("xprop"))
        GTEST_SKIP() << "xvfb-run or xprop is not installed (scripts/setup installs them)";
    EXPECT_EQ(testutil::RunUnderXvfb(kChildVar, "QtBackendOnXRun.*"), 0) << "the run under xvfb-run failed";
}

// Runs only under xvfb-run, started by the test above.
TEST(QtBackendOnXRun, WindowClassIsTheProgramsName) {
    if (!std::getenv(kChildVar)) GTEST_SKIP() << "runs only under xvfb-run, started by QtBackendOnX";
    plat::WindowModuleStart start;
    start.program = "ORVALIS";
    start.platforms = {"xcb"};
    std::string error;
    auto backend = plat::qt::QtBackend::Start(start, error);
    ASSERT_TRUE(backend) << error;
    NoEvents events;
    plat::NativeWindow* window = backend->CreateWindow("", events);
    window->SetCaption("NVK-Test: SIA451");
    window->Show(true);
    backend->DoEvents();
    const std::string id = std::to_string(plat::qt::WidgetOf(window)->winId());
    const std::string said = Output("xprop -id " + id + " WM_CLASS");
    EXPECT_NE(said.find("\"ORVALIS\", \"ORVALIS\""), std::string::npos) << said;
    window->Destroy();
}

}  // namespace
