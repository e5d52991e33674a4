// Screenshots under a virtual X server: a CKoInfo question box titled "KORVO"
// and the info window, saved as PNG files in the build folder and checked not
// to be blank. The test program runs itself under xvfb-run (the capture case
// below), so the test process itself needs no display.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <unistd.h>

#include "platform/progenv.h"
#include "suite/CKoInfo.h"
#include "suite/frmInfo.h"
#include "test_koinfo_support.h"

namespace {

const char* const kChildVar = "LODRIN_SCREENSHOT_DIR";

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string BuildFolder() {
    if (const char* bin = std::getenv("LODRIN_TEST_BIN"))
        return std::filesystem::path(bin).parent_path().string();
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return std::filesystem::path(buf).parent_path().parent_path().string();
}

// Not blank: several colours, and no single colour covers nearly everything.
void ExpectNotBlank(const std::string& file) {
    QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull()) << file;
    EXPECT_GT(img.width(), 40);
    EXPECT_GT(img.height(), 40);
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) counts[img.pixel(x, y)]++;
    int most = 0;
    for (int c : counts) most = std::max(most, c);
    EXPECT_GE(counts.size(), 8) << file;
    EXPECT_LT(double(most) / (img.width() * img.height()), 0.97) << file;
}

QPixmap Capture(QWidget* w) {
    // What the X server shows of the window; the widget's own rendering if that fails.
    if (QScreen* s = w->screen()) {
        QPixmap p = s->grabWindow(w->winId());
        if (!p.isNull() && p.width() > 1) return p;
    }
    return w->grab();
}

TEST(KoInfoScreenshot, QuestionBoxAndInfoWindowUnderXvfb) {
    if (std::getenv(kChildVar)) GTEST_SKIP() << "inside the capture run";
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    std::string dir = BuildFolder();
    std::string box = dir + "/screenshot_koinfo_question.png";
    std::string info = dir + "/screenshot_frminfo.png";
    std::filesystem::remove(box);
    std::filesystem::remove(info);

    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    int rc = plat::StartProcess({"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "env", "QT_QPA_PLATFORM=xcb",
                                 std::string(kChildVar) + "=" + dir, exe,
                                 "--gtest_filter=KoInfoScreenshotCapture.*"},
                                true);
    ASSERT_EQ(rc, 0) << "the capture run under xvfb-run failed";
    ExpectNotBlank(box);
    ExpectNotBlank(info);
}

// Runs only under xvfb-run, started by the test above.
TEST(KoInfoScreenshotCapture, SavesPictures) {
    const char* dirEnv = std::getenv(kChildVar);
    if (!dirEnv) GTEST_SKIP() << "runs only under xvfb-run, started by KoInfoScreenshot";
    std::string dir = dirEnv;
    uitest::SetProgramName();
    std::shared_ptr<trace::ScriptedReportWindow> report;
    uitest::QuietTrace(report);
    auto ui = plat::MakeQtUi();
    plat::SetUi(ui);

    CKoInfo info;
    bool saved = false;
    QString title;
    uitest::AnswerNextBox([&](QMessageBox& box) {
        title = box.windowTitle();
        // Let the box paint on the X server before it is captured.
        QTimer::singleShot(400, &box, [&] {
            saved = Capture(&box).save(QString::fromStdString(dir + "/screenshot_koinfo_question.png"));
            box.button(QMessageBox::Yes)->click();
        });
    });
    EXPECT_TRUE(info.QBox("Soll die Installation abgebrochen werden?", ""));
    EXPECT_TRUE(saved);
    EXPECT_EQ(title, "KORVO");

    info.infoup("Kapitel 241 wird kopiert: C:\\KORVO\\Stamm\\ka_16\\N241.ka1");
    auto f = info.InfoForm();
    ASSERT_TRUE(f && f->Widget());
    uitest::Pump(700);
    EXPECT_TRUE(Capture(f->Widget()).save(QString::fromStdString(dir + "/screenshot_frminfo.png")));
    info.Infodown();
    ui->DoEvents();
    plat::SetUi(nullptr);
}

}  // namespace
