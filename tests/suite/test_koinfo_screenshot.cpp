// Screenshots under a virtual X server: a CKoInfo question box titled "KORVO"
// and the info window, saved as PNG files in the build folder and checked not
// to be blank. The test program runs itself under xvfb-run (the capture case
// below), so the test process itself needs no display.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <unistd.h>

#include "platform/progenv.h"
#include "suite/CKoInfo.h"
#include "suite/frmInfo.h"
#include "support/screenshots.h"
#include "test_koinfo_support.h"
#include "support/scripted_report_window.h"

using namespace lodrin4;

namespace {

const char* const kChildVar = "LODRIN_SCREENSHOT_DIR";

using testutil::CaptureWidget;
using testutil::ExpectNotBlank;

TEST(KoInfoScreenshot, QuestionBoxAndInfoWindowUnderXvfb) {
    if (std::getenv(kChildVar)) GTEST_SKIP() << "inside the capture run";
    if (!testutil::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    std::string dir = testutil::BuildFolder();
    std::string box = dir + "/screenshot_koinfo_question.png";
    std::string info = dir + "/screenshot_frminfo.png";
    std::filesystem::remove(box);
    std::filesystem::remove(info);
    ASSERT_EQ(testutil::RunUnderXvfb(kChildVar, "KoInfoScreenshotCapture.*"), 0) << "the capture run under xvfb-run failed";
    ExpectNotBlank(box);
    ExpectNotBlank(info);
}

// Runs only under xvfb-run, started by the test above.
TEST(KoInfoScreenshotCapture, SavesPictures) {
    const char* dirEnv = std::getenv(kChildVar);
    if (!dirEnv) GTEST_SKIP() << "runs only under xvfb-run, started by KoInfoScreenshot";
    std::string dir = dirEnv;
    uitest::SetProgramName();
    std::shared_ptr<testutil::ScriptedReportWindow> report;
    uitest::QuietTrace(report);
    auto ui = testutil::MakeQtUi(lodrin4::qt::AddInfoWindowDesign);
    plat::SetUi(ui);

    CKoInfo info;
    bool saved = false;
    QString title;
    uitest::AnswerNextBox([&](QMessageBox& box) {
        title = box.windowTitle();
        // Let the box paint on the X server before it is captured.
        QTimer::singleShot(400, &box, [&] {
            saved = CaptureWidget(&box).save(QString::fromStdString(dir + "/screenshot_koinfo_question.png"));
            box.button(QMessageBox::Yes)->click();
        });
    });
    EXPECT_TRUE(info.QBox("Soll die Installation abgebrochen werden?", ""));
    EXPECT_TRUE(saved);
    EXPECT_EQ(title, "KORVO");

    info.infoup("Kapitel 241 wird kopiert: C:\\KORVO\\Stamm\\ka_16\\N241.ka1");
    auto f = InfoFormOf(info);
    ASSERT_TRUE(f && uitest::WidgetOf(*f));
    uitest::Pump(700);
    EXPECT_TRUE(CaptureWidget(uitest::WidgetOf(*f)).save(QString::fromStdString(dir + "/screenshot_frminfo.png")));
    info.Infodown();
    ui->DoEvents();
    plat::SetUi(nullptr);
}

}  // namespace
