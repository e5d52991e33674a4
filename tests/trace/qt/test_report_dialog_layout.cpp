// The report window's texts fit their controls on three screens: 96, 120 and
// 144 dots per inch (15, 12 and 10 twips per pixel) at three sizes. Each
// screen is one run of this test program on the offscreen platform with that
// screen configured; inside, every label, button, tab caption and one-line box
// of each tab is measured against its control, the version label with a
// version text as long as a real build's.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <cmath>
#include <sstream>

#include "trace/report_window_fixture.h"
#include "support/qt_windows.h"
#include "trace/qt/report_dialog.h"

using namespace trace_test;

namespace {

const char* const kChildVar = "LODRIN_REPORT_LAYOUT_SCREEN";
const char* const kVersion = "4.2.0 Build 201";

struct Screen {
    const char* name;
    int width, height, dpi;
};
const Screen kScreens[] = {
    {"1024x768 at 96 dpi", 1024, 768, 96},
    {"1280x1024 at 120 dpi", 1280, 1024, 120},
    {"1920x1080 at 144 dpi", 1920, 1080, 144},
};

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What does not fit, one line per control ("" when everything fits).
std::string Clipped(QWidget& dialog) {
    std::ostringstream out;
    auto report = [&](QWidget* w, const QString& text, int need, int room) {
        if (need > room)
            out << w->objectName().toStdString() << " \"" << text.toStdString() << "\": needs " << need << ", has "
                << room << "\n";
    };
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
        if (!l->isVisibleTo(&dialog) || l->text().isEmpty() || !l->isVisible()) continue;
        report(l, l->text(), l->sizeHint().width(), l->width());
        report(l, l->text(), l->fontMetrics().height(), l->contentsRect().height());
    }
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        QString text = b->text();
        text.remove(QChar('&'));
        // The button's own frame and a little air on either side.
        report(b, text, b->fontMetrics().horizontalAdvance(text) + 8, b->width());
    }
    for (QLineEdit* e : dialog.findChildren<QLineEdit*>()) {
        if (!e->isVisible()) continue;
        report(e, e->text(), e->fontMetrics().horizontalAdvance(e->text()) + 8, e->width());
    }
    for (QPlainTextEdit* e : dialog.findChildren<QPlainTextEdit*>()) {
        // The message box shows all its lines without scrolling; the others scroll.
        if (!e->isVisible() || e->objectName() != "txtErrInfo") continue;
        const QStringList lines = e->toPlainText().split(QChar('\n'));
        for (const QString& line : lines)
            report(e, line, e->fontMetrics().horizontalAdvance(line) + 2 * int(e->document()->documentMargin()),
                   e->viewport()->width());
        report(e, e->toPlainText(),
               int(lines.size()) * e->fontMetrics().lineSpacing() + 2 * int(e->document()->documentMargin()),
               e->viewport()->height());
    }
    for (QTabWidget* t : dialog.findChildren<QTabWidget*>()) {
        QTabBar* bar = t->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            report(bar, bar->tabText(i), bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + 8,
                   bar->tabRect(i).width());
            report(bar, bar->tabText(i), bar->tabRect(i).right() + 1, t->width());
        }
    }
    return out.str();
}

}  // namespace

TEST(ReportDialogLayout, TextsFitOnThreeScreens) {
    if (std::getenv(kChildVar)) GTEST_SKIP() << "inside the run of one screen";
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    TempFolder configs;
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        const std::string config = configs / (std::to_string(s.dpi) + ".json");
        WriteBytes(config, "{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": " +
                               std::to_string(s.width) + ", \"height\": " + std::to_string(s.height) +
                               ", \"logicalDpi\": " + std::to_string(s.dpi) + "}]}");
        EXPECT_EQ(plat::StartProcess({"env", "QT_QPA_PLATFORM=offscreen:configfile=" + config,
                                      "QT_ENABLE_HIGHDPI_SCALING=0", std::string(kChildVar) + "=" + s.name, exe,
                                      "--gtest_filter=ReportDialogLayoutOnScreen.*"},
                                     true),
                  0)
            << "the run on this screen found texts that do not fit (its output above)";
    }
}

// Runs only inside a run of one screen, started by the test above.
class ReportDialogLayoutOnScreen : public TraceFixture {};

TEST_F(ReportDialogLayoutOnScreen, EveryTabShowsItsTextsWhole) {
    const char* screenName = std::getenv(kChildVar);
    if (!screenName) GTEST_SKIP() << "runs only inside a run of one screen, started by ReportDialogLayout";
    const Screen* screen = nullptr;
    for (const Screen& s : kScreens)
        if (std::string(s.name) == screenName) screen = &s;
    ASSERT_NE(screen, nullptr);

    TempFolder config;
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path());
    // The suite version comes from the dialog folder's settings file.
    WriteBytes(prog / "korvo.ini", std::string("[Version]\r\nKORVO-VodaVersion=") + kVersion + "\r\n");
    WriteBytes(config / "VENTEKSoftware.ini", "[Dialog]\r\nVerzeichnis=" + prog.path() + "\r\n");

    auto qtUi = testutil::MakeQtUi();
    plat::SetUi(qtUi);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, screen->width, screen->height));
    EXPECT_EQ(qtUi->TwipsPerPixelX(), int(std::lround(1440.0 / screen->dpi)));

    trace::qt::ReportParts parts;
    trace::Services s;
    s.clock = &clock;
    s.program = program;
    s.ui = qtUi.get();
    s.monitor = monitor;
    s.window = trace::MakeReportWindow(parts);
    trace::ResetDefault(s);

    std::string clipped[4];
    QString version;
    QRect versionBox, messageBox;
    QTimer::singleShot(300, [&] {
        auto* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        auto* tab = d->findChild<QTabWidget*>(QStringLiteral("tabErrInfo"));
        ASSERT_NE(tab, nullptr);
        for (int i = 0; i < 4; ++i) {
            tab->setCurrentIndex(i);
            Pump(50);
            clipped[i] = Clipped(*d);
        }
        auto* label = d->findChild<QLabel*>(QStringLiteral("lblKorvoVersion"));
        version = label->text();
        versionBox = label->geometry();
        messageBox = d->findChild<QPlainTextEdit*>(QStringLiteral("txtErrInfo"))->geometry();
        d->findChild<QPushButton*>(QStringLiteral("nsCtrlContinue"))->click();
    });
    EXPECT_EQ(FailingTop(30), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(clipped[i], "") << "tab " << i;
    EXPECT_EQ(version.toStdString(), std::string("V ") + kVersion);
    // It still ends at the window's right edge as designed, beside the message.
    const int tpp = qtUi->TwipsPerPixelX();
    EXPECT_NEAR(versionBox.right() + 1, std::lround((6390.0 + 1365.0) / tpp), 1);
    EXPECT_FALSE(versionBox.intersects(messageBox));
    plat::SetUi(nullptr);
}
