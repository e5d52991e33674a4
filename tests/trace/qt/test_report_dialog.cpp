// report_dialog.cpp: the report window's Qt dialog on the offscreen
// platform: its captions and fixed size, the selected trap line, the refused
// close, Esc with No, OK with its answer, the fourth tab, printing to a PDF,
// and a traced call from a timer that waits for the window without spinning.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/unicode.h"
#include "trace/report_window_fixture.h"
#include "support/qt_windows.h"
#include "trace/qt/report_dialog.h"

using namespace trace_test;

namespace {

// Runs `act` once a modal widget of the given name is up, polling every
// 20 ms; the report window counts as up once it was activated and painted
// (the focus is on OK), so `act` never runs inside the activation. After 10 s
// a report window left open is closed with OK, so a failing test never hangs.
void OnModal(const char* objectName, std::function<void(QWidget&)> act) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    const QString name = QString::fromLatin1(objectName);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        const bool ready = w && w->isVisible() && (name.isEmpty() || w->objectName() == name) &&
                           (w->objectName() != "frmFAILSAFE" ||
                            QApplication::focusWidget() == w->findChild<QPushButton*>(QStringLiteral("nsCtrlContinue")));
        if (ready) {
            timer->stop();
            timer->deleteLater();
            act(*w);
        } else if (started->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            if (w)
                if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("nsCtrlContinue"))) ok->click();
        }
    });
    timer->start(20);
}

// Runs `act` once a message box is up, polling every 20 ms for 10 s at most.
void OnBox(std::function<void(QMessageBox&)> act) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box || started->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
        }
        if (box) act(*box);
    });
    timer->start(20);
}

template <typename T>
T* Child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void ClickOk(QWidget& dialog) { Child<QPushButton>(dialog, "nsCtrlContinue")->click(); }

// A key pressed and released on the widget that has the focus (none once
// the press closed the window), with the text a keyboard gives with it: a
// text box that takes Tab as its own types the tab.
void PressKey(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QString text = (k == Qt::Key_Tab || k == Qt::Key_Backtab) ? QStringLiteral("\t")
                         : k == Qt::Key_Return                      ? QStringLiteral("\r")
                                                                    : QString();
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    if (QWidget* w = QApplication::focusWidget()) QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    if (QWidget* w = QApplication::focusWidget()) QApplication::sendEvent(w, &release);
}

// Lets Qt events run for a while.
void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double CpuSeconds() {
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class ReportDialogQt : public TraceFixture {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        TraceFixture::SetUp();
        qtUi = testutil::MakeQtUi();
        plat::SetUi(qtUi);
        trace::qt::ReportOptions options;
        options.usePrinters = false;
        options.pdfFolder = tmp.path();
        trace::Services s;
        s.clock = &clock;
        s.program = program;
        s.ui = qtUi.get();
        s.monitor = monitor;
        parts = std::make_unique<trace::qt::ReportParts>(options);
        s.window = trace::MakeReportWindow(*parts);
        trace::ResetDefault(s);
    }
    void TearDown() override {
        qtUi->SetMousePointer(plat::vbDefault);
        qtUi->DoEvents();
        plat::SetUi(nullptr);
        TraceFixture::TearDown();
    }
    // An error whose window the test drives; returns fsERROR's answer.
    std::optional<int> Error() {
        trace::Proc fs("CTest", "Sub Fehler");
        fs.at(20);
        plat::Err().Set(plat::RtError(plat::errFileNotFound), 20);
        return trace::fsERROR("CTest", "Sub Fehler");
    }

    std::shared_ptr<plat::Ui> qtUi;
    std::unique_ptr<trace::qt::ReportParts> parts;
    TempFolder config;
    ScopedEnv xdgConfig{"XDG_CONFIG_HOME", config.path()};
};

}  // namespace

TEST_F(ReportDialogQt, CaptionsSizeAndTheSelectedTrap) {
    bool seen = false;
    OnModal("frmFAILSAFE", [&](QWidget& d) {
        seen = true;
        EXPECT_EQ(d.windowTitle(), "Program Error Intercepted");
        const int tx = qtUi->TwipsPerPixelX(), ty = qtUi->TwipsPerPixelY();
        EXPECT_EQ(d.size(), QSize(int(std::lround(7830.0 / tx)), int(std::lround(4785.0 / ty))));
        EXPECT_EQ(d.minimumSize(), d.maximumSize());  // no resizing
        EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        auto* tab = Child<QTabWidget>(d, "tabErrInfo");
        ASSERT_EQ(tab->count(), 4);
        EXPECT_EQ(tab->tabText(0), "Benutzer-Info");
        EXPECT_EQ(tab->tabText(1), "Fehlerbeschreibung");
        EXPECT_EQ(tab->tabText(2), "Funktionsreihenfolge");
        EXPECT_EQ(tab->tabText(3), "Systeminformationen");
        EXPECT_EQ(tab->currentIndex(), 0);
        EXPECT_EQ(Child<QPushButton>(d, "nsCtrlContinue")->text(), "&OK");
        EXPECT_TRUE(Child<QPushButton>(d, "nsCtrlContinue")->isDefault());
        EXPECT_EQ(Child<QPushButton>(d, "fsPrint")->text(), "Drucken");
        EXPECT_EQ(Child<QPushButton>(d, "cmdEnde")->text(), "Abbruch");
        EXPECT_EQ(Child<QLabel>(d, "nsCtrlLabel7")->text(), "Category ");
        EXPECT_EQ(Child<QLabel>(d, "nsCtrlLabel4")->text(), "Line Number ");
        EXPECT_EQ(Child<QLabel>(d, "ErrModule")->text(), " CTest");
        EXPECT_EQ(Child<QLabel>(d, "ErrLine")->text(), " 20");
        EXPECT_EQ(Child<QLineEdit>(d, "errProject")->text(), "Lodrin4 (local)");
        EXPECT_TRUE(Child<QLineEdit>(d, "ErrType")->isReadOnly());
        EXPECT_TRUE(Child<QPlainTextEdit>(d, "errtext")->isReadOnly());
        EXPECT_EQ(Child<QPlainTextEdit>(d, "errtext")->toPlainText(), "Error 1 - File not found\n");
        auto* calls = Child<QListWidget>(d, "nsCtrlCalls");
        ASSERT_EQ(calls->count(), 2);
        EXPECT_EQ(calls->currentRow(), 1);
        EXPECT_EQ(calls->currentItem()->text(), "2 : Trap\tRuntime error 53, File not found on line 20");
        EXPECT_TRUE(calls->currentItem()->isSelected());
        // Opened with the preset description selected.
        auto* text1 = Child<QPlainTextEdit>(d, "Text1");
        EXPECT_EQ(text1->textCursor().selectedText(), "Bitte beschreiben Sie, was sie eben gemacht haben");
        EXPECT_EQ(QApplication::focusWidget(), Child<QPushButton>(d, "nsCtrlContinue")) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        // Centred on the screen.
        const QRect screen = d.screen()->geometry();
        EXPECT_NEAR(d.x(), (screen.width() - d.width()) / 2, 2);
        ClickOk(d);
    });
    EXPECT_EQ(Error(), 0);
    EXPECT_TRUE(seen);
}

// The close box (a close event) is refused; Esc asks the quit question, and
// No leaves everything as it was.
TEST_F(ReportDialogQt, CloseIsRefusedAndEscWithNoChangesNothing) {
    QString question;
    bool stillUp = false, unchanged = false;
    OnModal("frmFAILSAFE", [&](QWidget& d) {
        EXPECT_FALSE(d.close());
        Pump(50);
        EXPECT_TRUE(d.isVisible());
        auto* text1 = Child<QPlainTextEdit>(d, "Text1");
        auto* tab = Child<QTabWidget>(d, "tabErrInfo");
        auto* calls = Child<QListWidget>(d, "nsCtrlCalls");
        text1->setPlainText(QStringLiteral("Ich habe auf Installieren geklickt."));
        tab->setCurrentIndex(2);
        OnModal("", [&](QWidget& box) {
            auto* b = qobject_cast<QMessageBox*>(&box);
            ASSERT_NE(b, nullptr);
            question = b->text();
            b->button(QMessageBox::No)->click();
        });
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &esc);
        Pump(50);
        stillUp = d.isVisible();
        unchanged = text1->toPlainText() == "Ich habe auf Installieren geklickt." && tab->currentIndex() == 2 &&
                    calls->currentRow() == 1;
        ClickOk(d);
    });
    EXPECT_EQ(Error(), 0);
    EXPECT_EQ(question, "KORVO-Vori wirklich beenden?");
    EXPECT_TRUE(stillUp);
    EXPECT_TRUE(unchanged);
    EXPECT_EQ(trace::Default().Record().userText, "Ich habe auf Installieren geklickt.");
}

// OK answers 0 and stores the description with the window's CR LF line ends.
TEST_F(ReportDialogQt, OkReturnsZeroAndStoresTheDescription) {
    OnModal("frmFAILSAFE", [&](QWidget& d) {
        Child<QPlainTextEdit>(d, "Text1")->setPlainText(QStringLiteral("Zeile 1\nZeile 2 \u00fc"));
        ClickOk(d);
    });
    EXPECT_EQ(Error(), 0);
    EXPECT_EQ(trace::Default().Record().userText, "Zeile 1\r\nZeile 2 \xC3\xBC");
    EXPECT_EQ(trace::Default().Record().sysText, "");
    EXPECT_FALSE(trace::Default().Busy());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The fourth tab collects the system information each time it is chosen;
// what it holds at OK becomes the record's system text.
TEST_F(ReportDialogQt, FourthTabCollectsTheSystemInformation) {
    QString first;
    OnModal("frmFAILSAFE", [&](QWidget& d) {
        auto* tab = Child<QTabWidget>(d, "tabErrInfo");
        auto* args = Child<QPlainTextEdit>(d, "nsCtrlArgs");
        tab->setCurrentIndex(3);
        first = args->toPlainText();
        args->setPlainText(QStringLiteral("edited"));
        tab->setCurrentIndex(1);
        tab->setCurrentIndex(3);
        ClickOk(d);
    });
    EXPECT_EQ(Error(), 0);
    EXPECT_TRUE(first.startsWith("Application")) << first.toStdString();
    const std::string sys = trace::Default().Record().sysText;
    EXPECT_EQ(sys.rfind("Application", 0), 0u);  // collected again, the edit replaced
    EXPECT_NE(sys.find("\r\nOperating System\r\n"), std::string::npos);
}

// Without a printer the page goes to a PDF file.
TEST_F(ReportDialogQt, PrintWithoutAPrinterWritesAPdf) {
    OnModal("frmFAILSAFE", [&](QWidget& d) {
        Child<QPushButton>(d, "fsPrint")->click();
        EXPECT_TRUE(d.isVisible());
        ClickOk(d);
    });
    Error();
    const auto files = Listing(tmp.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("Lodrin4-Fehlerbericht-", 0), 0u) << files[0];
    const std::string pdf = ReadBytes(tmp / files[0]);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("%%EOF", pdf.size() > 16 ? pdf.size() - 16 : 0), std::string::npos);  // whole
}

namespace {

// The lines of a printed PDF as a reader sees them (pdftotext -layout), page
// breaks dropped.
std::vector<std::string> PdfLines(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    EXPECT_EQ(plat::StartProcess({"pdftotext", "-layout", pdf, txt}, true), 0)
        << "pdftotext (poppler-utils, installed by scripts/setup)";
    std::vector<std::string> lines;
    std::string line;
    for (char ch : ReadBytes(txt) + "\n") {
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (ch != '\f' && ch != '\r') {
            line += ch;
        }
    }
    return lines;
}

// A line with its blanks trimmed and each run of blanks made one; the
// ligatures a PDF reader reports ("\xEF\xAC\x81" for "fi") as their letters.
std::string Collapsed(std::string s) {
    const std::pair<const char*, const char*> ligatures[] = {
        {"\xEF\xAC\x80", "ff"}, {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}, {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"}};
    for (const auto& [glyph, letters] : ligatures)
        for (size_t at; (at = s.find(glyph)) != std::string::npos;) s.replace(at, 3, letters);
    std::string out;
    for (char ch : s) {
        if (ch == ' ' || ch == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += ch;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::vector<std::string> NonEmptyCollapsed(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (!Collapsed(l).empty()) out.push_back(Collapsed(l));
    return out;
}

// The PDF the print button wrote: the one file in the folder that was not
// there before.
std::string NewFile(const std::string& folder, std::vector<std::string>& seen) {
    std::string added;
    for (const auto& f : Listing(folder))
        if (std::find(seen.begin(), seen.end(), f) == seen.end()) added = f;
    seen = Listing(folder);
    return added.empty() ? std::string() : folder + "/" + added;
}

}  // namespace

// The printed pages as a reader sees them: every call line of a call list
// three levels deep with its module and procedure, each level one print zone
// further in, the trap at the depth of its call; and the system information
// line by line as the fourth tab held it.
TEST_F(ReportDialogQt, PrintedPagesReadAsTheWindowShowsThem) {
    std::vector<std::string> seen = Listing(tmp.path());
    std::string errorPdf, sysPdf;
    std::string sysText;
    OnModal("frmFAILSAFE", [&](QWidget& d) {
        auto* tab = Child<QTabWidget>(d, "tabErrInfo");
        tab->setCurrentIndex(2);
        Child<QPushButton>(d, "fsPrint")->click();
        errorPdf = NewFile(tmp.path(), seen);
        tab->setCurrentIndex(3);
        Child<QPushButton>(d, "fsPrint")->click();
        sysPdf = NewFile(tmp.path(), seen);
        ClickOk(d);
    });
    EXPECT_EQ(FailingTop(30), 0);
    sysText = trace::Default().Record().sysText;
    ASSERT_FALSE(errorPdf.empty());
    ASSERT_FALSE(sysPdf.empty());

    const std::vector<std::string> page = PdfLines(errorPdf);
    const std::vector<std::string> expected = {
        "Bitte beschreiben Sie, was sie eben gemacht haben",
        "Category File System (disk, directory or file) access error",
        "Source Lodrin4 (local)",
        "Module CKorIni",
        "Procedure Property (Get) gStammDir",
        "Line Number 30",
        "Error No. 53",
        "KORVO Version",
        "Description Error 1 - File not found",
        "1 : Call lodrin : Sub Main :",
        "2 : Call CLodrin : Function KapKopieren :",
        "3 : Call CKorIni : Property (Get) gStammDir :",
        "4 : Trap Runtime error 53, File not found on line 30",
    };
    EXPECT_EQ(NonEmptyCollapsed(page), expected);
    // Where each call line's text starts on the page: one zone further per level.
    std::vector<size_t> starts;
    for (const char* text : {"lodrin : Sub Main", "CLodrin : Function", "CKorIni : Property", "Runtime error 53"}) {
        size_t at = std::string::npos;
        for (const auto& l : page)
            if (l.find(text) != std::string::npos && l.find(" : ") < l.find(text)) at = l.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        starts.push_back(at);
    }
    EXPECT_LT(starts[0], starts[1]);
    EXPECT_LT(starts[1], starts[2]);
    EXPECT_EQ(starts[2], starts[3]);  // the trap at the depth of its call
    EXPECT_NEAR(double(starts[2] - starts[1]), double(starts[1] - starts[0]), 1.0);

    ASSERT_FALSE(sysText.empty());
    std::vector<std::string> sysLines;
    size_t from = 0;
    for (size_t brk; (brk = sysText.find("\r\n", from)) != std::string::npos; from = brk + 2)
        sysLines.push_back(sysText.substr(from, brk - from));
    sysLines.push_back(sysText.substr(from));
    EXPECT_EQ(NonEmptyCollapsed(PdfLines(sysPdf)), NonEmptyCollapsed(sysLines));
}

// A traced procedure that a timer starts while the window is up waits until
// OK, sleeping rather than spinning.
TEST_F(ReportDialogQt, TracedCallFromATimerWaitsWithoutSpinning) {
    bool ran = false, ranBeforeOk = true;
    double cpu = -1, wall = 0;
    OnModal("frmFAILSAFE", [&](QWidget& d) {
        QTimer::singleShot(20, [&] {
            trace::Proc fs("CKoInfo", "Sub tmrpic_Timer");
            ran = true;
        });
        const double cpuStart = CpuSeconds();
        QElapsedTimer t;
        t.start();
        QTimer::singleShot(500, &d, [&, cpuStart, t] {
            ranBeforeOk = ran;
            cpu = CpuSeconds() - cpuStart;
            wall = double(t.elapsed()) / 1000.0;
            ClickOk(d);
        });
    });
    EXPECT_EQ(Error(), 0);
    EXPECT_FALSE(ranBeforeOk);
    EXPECT_TRUE(ran);
    // Waiting costs a small part of the time waited (a spin would take all of it).
    EXPECT_LT(cpu, 0.5 * wall) << "cpu " << cpu << " s in " << wall << " s";
}

// Enter goes to the button that has the focus: Tab from OK to "Abbruch" and
// Enter asks the quit question, Shift+Tab to "Drucken" and Enter prints; the
// window stays up either way. Where no button has the focus (the call list),
// Enter is OK.
TEST_F(ReportDialogQt, EnterIsTakenByTheFocusedButtonElseItIsOk) {
    struct Case {
        const char* name;
        std::function<void(QWidget&)> moveFocus;
        const char* focused;
        bool asks, prints, closes;
    };
    const std::vector<Case> cases = {
        {"Tab to Abbruch", [&](QWidget&) { PressKey(Qt::Key_Tab); }, "cmdEnde", true, false, false},
        {"Shift+Tab to Drucken", [&](QWidget&) { PressKey(Qt::Key_Backtab, Qt::ShiftModifier); }, "fsPrint", false, true,
         false},
        {"the call list",
         [&](QWidget& d) {
             Child<QTabWidget>(d, "tabErrInfo")->setCurrentIndex(2);
             Child<QListWidget>(d, "nsCtrlCalls")->setFocus();
         },
         "nsCtrlCalls", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t pdfsBefore = Listing(tmp.path()).size();
        QString focused, question;
        bool upAfterEnter = false;
        OnModal("frmFAILSAFE", [&](QWidget& d) {
            c.moveFocus(d);
            Pump(20);
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            if (c.asks)
                OnBox([&](QMessageBox& b) {
                    question = b.text();
                    b.button(QMessageBox::No)->click();
                });
            PressKey(Qt::Key_Return);
            Pump(50);
            upAfterEnter = d.isVisible();
            if (upAfterEnter) ClickOk(d);
        });
        EXPECT_EQ(Error(), 0);
        EXPECT_EQ(focused.toStdString(), c.focused);
        EXPECT_EQ(question, c.asks ? "KORVO-Vori wirklich beenden?" : "");
        EXPECT_EQ(Listing(tmp.path()).size(), pdfsBefore + (c.prints ? 1 : 0));
        EXPECT_EQ(upAfterEnter, !c.closes);
    }
}

// Tab and Shift+Tab move the focus in every box of the window, and never type
// a tab into the description, the system information or the mail.
TEST_F(ReportDialogQt, TabAndShiftTabMoveTheFocusInEveryBox) {
    struct Box {
        const char* name;
        int tab;
    };
    const Box boxes[] = {{"Text1", 0},      {"ErrType", 1},     {"errProject", 1},
                         {"errtext", 1},    {"nsCtrlCalls", 2}, {"nsCtrlArgs", 3}};
    std::vector<std::string> stayed;
    std::string typed;
    OnModal("frmFAILSAFE", [&](QWidget& d) {
        auto* tab = Child<QTabWidget>(d, "tabErrInfo");
        for (const Box& b : boxes) {
            for (const bool back : {false, true}) {
                tab->setCurrentIndex(b.tab);
                Pump(20);
                QWidget* box = d.findChild<QWidget*>(QString::fromLatin1(b.name));
                if (!box) continue;
                box->setFocus(Qt::OtherFocusReason);
                Pump(20);
                if (QApplication::focusWidget() != box) {
                    stayed.push_back(std::string(b.name) + " took no focus");
                    continue;
                }
                PressKey(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
                Pump(20);
                if (QApplication::focusWidget() == box)
                    stayed.push_back(std::string(b.name) + (back ? " Shift+Tab" : " Tab"));
            }
        }
        for (const char* name : {"Text1", "errtext", "nsCtrlArgs"})
            if (Child<QPlainTextEdit>(d, name)->toPlainText().contains(QChar('\t'))) typed += name;
        ClickOk(d);
    });
    EXPECT_EQ(Error(), 0);
    EXPECT_EQ(stayed, std::vector<std::string>{});
    EXPECT_EQ(typed, "");
    EXPECT_EQ(trace::Default().Record().userText.find('\t'), std::string::npos);
    EXPECT_EQ(trace::Default().Record().sysText.find('\t'), std::string::npos);
}

namespace {

// The width a list of the same font needs to show the line whole, measured
// on a list of its own, as the list draws it (its tabs expanded).
int NaturalWidth(const QListWidget& like, const QString& line) {
    QListWidget alone;
    alone.setFont(like.font());
    alone.addItem(line);
    return alone.sizeHintForColumn(0);
}

}  // namespace

// Every line of a deep call list can be read whole: scrolled fully right, the
// list reaches the end of its longest line, and no line is cut short.
TEST_F(ReportDialogQt, DeepCallLinesCanBeScrolledToTheirEnd) {
    for (const int depth : {20, 200}) {
        SCOPED_TRACE(depth);
        int longest = 0, reach = 0, lines = 0;
        std::vector<int> cut;
        OnModal("frmFAILSAFE", [&](QWidget& d) {
            Child<QTabWidget>(d, "tabErrInfo")->setCurrentIndex(2);
            Pump(30);
            auto* calls = Child<QListWidget>(d, "nsCtrlCalls");
            lines = calls->count();
            for (int i = 0; i < calls->count(); ++i) {
                const int need = NaturalWidth(*calls, calls->item(i)->text());
                longest = std::max(longest, need);
                if (calls->visualItemRect(calls->item(i)).width() < need) cut.push_back(i + 1);
            }
            QScrollBar* bar = calls->horizontalScrollBar();
            bar->setValue(bar->maximum());
            Pump(20);
            reach = bar->maximum() + calls->viewport()->width();
            ClickOk(d);
        });
        FailingChain(depth);
        EXPECT_EQ(lines, depth + 1);  // the calls and the trap
        EXPECT_EQ(cut, std::vector<int>{});
        EXPECT_GE(reach, longest);
    }
}

namespace {

// The words of a printed PDF with their right edges, and the pages' width
// (pdftotext -bbox).
struct PdfWords {
    double pageWidth = 0;
    std::vector<std::pair<std::string, double>> words;  // word, its right edge
};
PdfWords WordBoxes(const std::string& pdf) {
    const std::string html = pdf + ".bbox.html";
    PdfWords out;
    EXPECT_EQ(plat::StartProcess({"pdftotext", "-bbox", pdf, html}, true), 0);
    const std::string text = ReadBytes(html);
    auto attribute = [&](size_t at, const char* name) {
        const size_t p = text.find(std::string(name) + "=\"", at);
        return p == std::string::npos ? 0.0 : std::atof(text.c_str() + p + std::strlen(name) + 2);
    };
    for (size_t at = text.find("<page "); at != std::string::npos; at = text.find("<page ", at + 1))
        out.pageWidth = attribute(at, "width");
    for (size_t at = text.find("<word "); at != std::string::npos; at = text.find("<word ", at + 1)) {
        const size_t open = text.find('>', at), close = text.find("</word>", at);
        out.words.emplace_back(text.substr(open + 1, close - open - 1), attribute(at, "xMax"));
    }
    return out;
}

// The printed text without blanks and line breaks, ligatures as their letters.
std::string PrintedLetters(const std::string& pdf) {
    std::string all;
    for (const auto& l : PdfLines(pdf)) all += Collapsed(l);
    std::string out;
    for (char c : all)
        if (c != ' ') out += c;
    return out;
}

std::string WithoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

}  // namespace

// The printout is the paper copy of the report: a description of 190
// characters, a procedure name of 3,000 and a call list 200 levels deep are
// printed whole, every word within the page, wrapped where a line does not
// fit.
TEST_F(ReportDialogQt, PrintoutKeepsEveryCharacterOnThePage) {
    const std::string description =
        "Ich habe den Katalog 2026 installiert, das Kapitel 241 Mauerwerk gew\xC3\xA4hlt und auf Kopieren "
        "geklickt; dann erschien diese Meldung mit einer sehr langen Beschreibung des Ablaufs bis zum Fehler.";
    ASSERT_EQ(plat::Utf8Length(description), 190u);
    std::string longName = "Sub ";
    for (int i = 1; longName.size() < 3000; ++i) longName += "Teil" + std::to_string(i) + "_";
    longName.resize(3000);
    std::vector<std::string> seen = Listing(tmp.path());
    std::string pdf;
    OnModal("frmFAILSAFE", [&](QWidget& d) {
        Child<QPlainTextEdit>(d, "Text1")->setPlainText(QString::fromStdString(description));
        Child<QPushButton>(d, "fsPrint")->click();
        pdf = NewFile(tmp.path(), seen);
        ClickOk(d);
    });
    FailingChain(200, longName);
    ASSERT_FALSE(pdf.empty());

    const std::string printed = PrintedLetters(pdf);
    EXPECT_NE(printed.find(WithoutBlanks(description)), std::string::npos) << "the description";
    // The name twice: as the procedure of the error and in its call line.
    const std::string name = WithoutBlanks(longName);
    const size_t first = printed.find(name);
    EXPECT_NE(first, std::string::npos) << "the long procedure name";
    EXPECT_NE(printed.find(name, first + 1), std::string::npos) << "the long name in its call line";
    for (int level = 1; level < 200; ++level) {
        const std::string call = WithoutBlanks(std::to_string(level) + " : Call" + ChainModule(level) + " : " +
                                               ChainLabel(level) + " :");
        EXPECT_NE(printed.find(call), std::string::npos) << "level " << level;
    }
    EXPECT_NE(printed.find(WithoutBlanks("200 : Call" + ChainModule(200) + " : ")), std::string::npos);
    EXPECT_NE(printed.find(WithoutBlanks("201 : Trap Runtime error 53, File not found on line 30")), std::string::npos)
        << "the trap's error text";

    const PdfWords boxes = WordBoxes(pdf);
    ASSERT_GT(boxes.pageWidth, 0);
    ASSERT_FALSE(boxes.words.empty());
    for (const auto& [word, right] : boxes.words) EXPECT_LE(right, boxes.pageWidth) << word;
}
