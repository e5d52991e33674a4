// Screenshots of the report window under a virtual X server: the window on
// each of its four tabs, and the screen picture that OK mails through the
// shipped converter, saved in the build folder and checked not to be blank;
// and the frame lines of the large boxes at the fractional scales of
// high-density screens (1.25 and 1.5).
// The test program runs itself under xvfb-run (the capture cases below).
#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cmath>
#include <filesystem>

#include "components/ckomail.h"
#include "support/mail_text.h"
#include "support/qt_windows.h"
#include "support/screenshots.h"
#include "trace/qt/report_dialog.h"
#include "trace/trace_test_util.h"

using namespace trace_test;

namespace {

const char* const kChildVar = "LODRIN_REPORT_SCREENSHOT_DIR";

std::string TabPicture(const std::string& dir, int tab) {
    return dir + "/screenshot_report_tab" + std::to_string(tab) + ".png";
}

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(ReportWindowScreenshot, EveryTabAndTheMailedScreenUnderXvfb) {
    if (std::getenv(kChildVar)) GTEST_SKIP() << "inside the capture run";
    if (!testutil::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const std::string dir = testutil::BuildFolder();
    for (int tab = 0; tab < 4; ++tab) std::filesystem::remove(TabPicture(dir, tab));
    std::filesystem::remove(dir + "/screenshot_suite_mail.jpg");
    std::filesystem::remove(dir + "/screenshot_suite_mail.png");
    ASSERT_EQ(testutil::RunUnderXvfb(kChildVar, "ReportWindowScreenshotCapture.*"), 0)
        << "the capture run under xvfb-run failed";
    for (int tab = 0; tab < 4; ++tab) testutil::ExpectNotBlank(TabPicture(dir, tab));
    testutil::ExpectNotBlank(dir + "/screenshot_suite_mail.jpg", 4);
}

// Runs only under xvfb-run, started by the test above.
class ReportWindowScreenshotCapture : public TraceFixture {};

TEST_F(ReportWindowScreenshotCapture, SavesPictures) {
    const char* dirEnv = std::getenv(kChildVar);
    if (!dirEnv) GTEST_SKIP() << "runs only under xvfb-run, started by ReportWindowScreenshot";
    const std::string dir = dirEnv;
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path());
    WriteBytes(prog / "korvo.ini", "[Version]\r\nKORVO-VodaVersion=4.2.0 Build 201\r\n");
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(::symlink((std::string(bin) + "/bmp2jpg").c_str(), (prog / "bmp2jpg").c_str()), 0);
    components::RegisterMailComponent();
    trace::SetProgrammVerzeichnis(prog.path());

    auto qtUi = testutil::MakeQtUi();
    plat::SetUi(qtUi);
    // A window of the program behind the report: what the mailed screen shows.
    QLabel behind(QStringLiteral("Lodrin4 \u2013 Kataloge 2026 werden installiert\n\nKapitel 241 wird kopiert"));
    behind.setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    behind.setStyleSheet(QStringLiteral("background: #405a78; color: #ffffff; font-size: 22px;"));
    behind.setGeometry(60, 60, 900, 640);
    behind.show();
    Pump(300);

    trace::qt::ReportOptions options;
    options.usePrinters = false;
    options.pdfFolder = tmp.path();
    trace::Services s;
    s.program = program;
    s.ui = qtUi.get();
    s.monitor = monitor;
    trace::qt::ReportParts parts(options);
    s.window = trace::MakeReportWindow(parts);
    trace::ResetDefault(s);
    trace::SetProgrammVerzeichnis(prog.path());

    bool saved[4] = {};
    QRect dialogOnScreen;
    QTimer::singleShot(800, [&] {
        auto* d = qobject_cast<QWidget*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        dialogOnScreen = d->frameGeometry();
        auto* tab = d->findChild<QTabWidget*>(QStringLiteral("tabErrInfo"));
        ASSERT_NE(tab, nullptr);
        for (int i = 0; i < 4; ++i) {
            tab->setCurrentIndex(i);
            Pump(400);
            saved[i] = testutil::CaptureWidget(d).save(QString::fromStdString(TabPicture(dir, i)));
        }
        tab->setCurrentIndex(0);
        Pump(100);
        d->findChild<QPushButton*>(QStringLiteral("nsCtrlContinue"))->click();
    });
    {
        trace::Proc fs("CLodrin", "Function KapKopieren");
        fs.at(40);
        plat::Err().Set(plat::RtError(plat::errPathNotFound), 40);
        EXPECT_EQ(trace::fsERROR("CLodrin", "Function KapKopieren"), 0);
    }
    for (bool b : saved) EXPECT_TRUE(b);
    EXPECT_TRUE(qtUi->Kind() == "qt");

    // The mail in the outbox carries the JPEG of the screen.
    const auto files = Listing(data / "lodrin4/outbox");
    ASSERT_EQ(files.size(), 1u);
    const std::string mail = ReadBytes(data / ("lodrin4/outbox/" + files[0]));
    const std::string jpeg =
        testutil::Base64Decode(testutil::PartBody(mail, "Content-Type: image/jpeg; name=\"PS.jpg\""));
    ASSERT_GT(jpeg.size(), 100u);
    WriteBytes(dir + "/screenshot_suite_mail.jpg", jpeg);
    // Where the report window stood, the picture shows the window behind it:
    // the hide reached the screen, and the window behind repainted, before
    // the capture.
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()), "JPG"));
    picture.save(QString::fromStdString(dir + "/screenshot_suite_mail.png"));  // for the reviewer's eyes
    const QRect covered = dialogOnScreen.adjusted(4, 4, -4, -4);
    ASSERT_TRUE(behind.geometry().contains(covered)) << "the report window lies over the window behind";
    // The picture is grey (the converter's -G): the window behind is a dark
    // grey there, unlike anything of the report window's light face.
    const int background = qGray(qRgb(0x40, 0x5a, 0x78));
    int like = 0, all = 0;
    for (int y = covered.top(); y <= covered.bottom(); y += 3)
        for (int x = covered.left(); x <= covered.right(); x += 3) {
            ++all;
            if (std::abs(qGray(picture.pixel(x, y)) - background) <= 16) ++like;
        }
    EXPECT_GT(double(like) / all, 0.95) << like << " of " << all << " pixels show the window behind";
    EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
    trace::SetProgrammVerzeichnis("");
    plat::SetUi(nullptr);
}

namespace {

const char* const kFramesVar = "LODRIN_REPORT_FRAMES_DIR";

// The boxes that fill their page, and the tab of each.
struct FramedBox {
    int tab;
    const char* name;
};
const FramedBox kFramedBoxes[] = {
    {0, "Text1"}, {1, "errtext"}, {2, "nsCtrlCalls"}, {3, "nsCtrlArgs"}, {0, "txtErrInfo"}};

// The scales the frames are looked at: 120 and 144 dots per inch.
const char* const kFrameScales[] = {"1.25", "1.5"};

std::string FramePicture(const std::string& dir, const std::string& scale, const char* box) {
    return dir + "/screenshot_report_frame_" + scale + "_" + box + ".png";
}

// The sides of the box whose frame line the picture of the dialog does not
// show ("" when it shows all four). A side shows its line when, within two
// pixels of the box's edge, one row or column of pixels is darker than the
// window's face and the box's white inside along nine tenths of the side.
std::string MissingFrameLines(const QImage& shot, const QWidget& dialog, const QWidget& box) {
    const double ratio = double(shot.width()) / dialog.width();
    const QRect logical(box.mapTo(&dialog, QPoint(0, 0)), box.size());
    const int left = int(std::floor(logical.left() * ratio)), top = int(std::floor(logical.top() * ratio));
    const int right = int(std::ceil((logical.right() + 1) * ratio)) - 1;
    const int bottom = int(std::ceil((logical.bottom() + 1) * ratio)) - 1;
    auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shot.width() && y < shot.height() && qGray(shot.pixel(x, y)) < 215;
    };
    // A line at `at` across the side from `from` to `to` (x when vertical).
    auto line = [&](bool vertical, int at, int from, int to) {
        const int margin = (to - from) / 20;
        int count = 0, all = 0;
        for (int i = from + margin; i <= to - margin; ++i, ++all) count += vertical ? dark(at, i) : dark(i, at);
        return all > 0 && count * 10 >= all * 9;
    };
    auto side = [&](bool vertical, int edge, int inward, int from, int to) {
        for (int d = -1; d <= 2; ++d)
            if (line(vertical, edge + d * inward, from, to)) return true;
        return false;
    };
    std::string missing;
    if (!side(true, left, 1, top, bottom)) missing += " left";
    if (!side(true, right, -1, top, bottom)) missing += " right";
    if (!side(false, top, 1, left, right)) missing += " top";
    if (!side(false, bottom, -1, left, right)) missing += " bottom";
    return missing;
}

}  // namespace

// At the scale factors 1.25 and 1.5 of high-density screens (120 and 144
// dots per inch), where a box's edge falls between two device pixels, the
// boxes that fill their tab's page, and the message box above the tabs, keep
// all four frame lines.
TEST(ReportWindowScreenshot, FrameLinesAtFractionalScalesUnderXvfb) {
    if (std::getenv(kFramesVar)) GTEST_SKIP() << "inside the capture run";
    if (!testutil::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const std::string dir = testutil::BuildFolder();
    for (const std::string scale : kFrameScales) {
        SCOPED_TRACE("QT_SCALE_FACTOR=" + scale);
        const std::string started = dir + "/screenshot_report_frames.started";
        std::filesystem::remove(started);
        for (const FramedBox& b : kFramedBoxes) std::filesystem::remove(FramePicture(dir, scale, b.name));
        const int status =
            testutil::RunUnderXvfb(kFramesVar, "ReportWindowFrameLinesCapture.*", {"QT_SCALE_FACTOR=" + scale});
        if (status != 0 && !std::filesystem::exists(started)) GTEST_SKIP() << "no X server could be started";
        std::filesystem::remove(started);
        EXPECT_EQ(status, 0) << "the capture run found frame lines missing (its output above)";
        for (const FramedBox& b : kFramedBoxes) testutil::ExpectNotBlank(FramePicture(dir, scale, b.name), 4);
    }
}

// Runs only under xvfb-run, started by the test above.
class ReportWindowFrameLinesCapture : public TraceFixture {};

TEST_F(ReportWindowFrameLinesCapture, BoxesShowTheirFrames) {
    const char* dirEnv = std::getenv(kFramesVar);
    if (!dirEnv) GTEST_SKIP() << "runs only under xvfb-run, started by ReportWindowScreenshot";
    const std::string dir = dirEnv;
    auto qtUi = testutil::MakeQtUi();
    plat::SetUi(qtUi);
    ASSERT_EQ(qtUi->Kind(), "qt");
    WriteBytes(dir + "/screenshot_report_frames.started", "");  // the X server is there
    const char* scaleEnv = std::getenv("QT_SCALE_FACTOR");
    ASSERT_NE(scaleEnv, nullptr);
    const std::string scale = scaleEnv;
    ASSERT_NEAR(qApp->devicePixelRatio(), QByteArray(scaleEnv).toDouble(), 0.01);
    trace::qt::ReportParts parts;
    trace::Services s;
    s.program = program;
    s.ui = qtUi.get();
    s.monitor = monitor;
    s.window = trace::MakeReportWindow(parts);
    trace::ResetDefault(s);
    trace::SetProgrammVerzeichnis("");  // no suite mail

    std::string missing[std::size(kFramedBoxes)];
    bool saved[std::size(kFramedBoxes)] = {};
    QTimer::singleShot(800, [&] {
        auto* d = qobject_cast<QWidget*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto* tab = d->findChild<QTabWidget*>(QStringLiteral("tabErrInfo"));
        ASSERT_NE(tab, nullptr);
        for (size_t i = 0; i < std::size(kFramedBoxes); ++i) {
            tab->setCurrentIndex(kFramedBoxes[i].tab);
            Pump(400);
            const QImage shot = testutil::CaptureWidget(d).toImage();
            saved[i] = shot.save(QString::fromStdString(FramePicture(dir, scale, kFramedBoxes[i].name)));
            auto* box = d->findChild<QWidget*>(QString::fromLatin1(kFramedBoxes[i].name));
            missing[i] = box ? MissingFrameLines(shot, *d, *box) : "the box itself";
        }
        d->findChild<QPushButton*>(QStringLiteral("nsCtrlContinue"))->click();
    });
    {
        trace::Proc fs("CLodrin", "Function KapKopieren");
        fs.at(40);
        plat::Err().Set(plat::RtError(plat::errPathNotFound), 40);
        EXPECT_EQ(trace::fsERROR("CLodrin", "Function KapKopieren"), 0);
    }
    for (size_t i = 0; i < std::size(kFramedBoxes); ++i) {
        EXPECT_TRUE(saved[i]) << kFramedBoxes[i].name;
        EXPECT_EQ(missing[i], "") << kFramedBoxes[i].name << " lacks these frame lines";
    }
    plat::SetUi(nullptr);
}
