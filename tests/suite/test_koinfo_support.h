// Helpers of the user-interface tests of the suite classes: a fixture with the
// scripted interface and a quiet trace, the Qt interface on the offscreen
// platform, and a temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/progenv.h"
#include "platform/form.h"
#include "suite/CKoInfo.h"
#include "suite/qt/info_window.h"
#include "support/qt_windows.h"
#include "platform/ui.h"
#include "trace/failsafe.h"
#include "trace/trace.h"

#include "support/test_files.h"
#include "support/scripted_ui.h"
#include "support/scripted_report_window.h"

namespace uitest {

inline void QuietTrace(std::shared_ptr<testutil::ScriptedReportWindow>& window) {
    window = std::make_shared<testutil::ScriptedReportWindow>();
    trace::Services s;
    s.window = window;
    trace::ResetDefault(s);
}

inline void SetProgramName() {
    plat::ProgramInfo p;
    p.folder = "/tmp";
    p.name = "Lodrin4";
    plat::SetProgram(p);
}

// A loaded form at the given place and size (twips).
inline std::shared_ptr<plat::Form> MakeForm(double left, double top, double width, double height,
                                            const std::string& name = "frmTest") {
    auto f = std::make_shared<plat::Form>(name);
    f->Load();
    f->Move(left, top);
    f->SetWidth(width);
    f->SetHeight(height);
    return f;
}

// The screen of the scripted tests tells apart what a wrong factor or a wrong
// screen would mix up: the primary screen is 1024 x 768 pixels at 12 twips per
// pixel across and 10 down (12288 x 7680 twips), inside a virtual screen of
// 2304 x 1024 pixels (a larger monitor to its right). Placement on a window
// converts pixels with the fixed 15.
constexpr int32_t kTwipsX = 12, kTwipsY = 10;
constexpr double kScreenW = 1024 * kTwipsX, kScreenH = 768 * kTwipsY;       // the primary screen in twips
constexpr double kVirtualW = 2304 * kTwipsX, kVirtualH = 1024 * kTwipsY;    // the virtual screen in twips

// A loaded form whose window is the given rectangle in pixels of that screen.
inline std::shared_ptr<plat::Form> FormAtPixels(int32_t left, int32_t top, int32_t width, int32_t height,
                                                const std::string& name = "frmParent") {
    return MakeForm(double(left) * kTwipsX, double(top) * kTwipsY, double(width) * kTwipsX, double(height) * kTwipsY,
                    name);
}

// Scripted interface on the screen above.
class ScriptedFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramName();
        ui = std::make_shared<testutil::ScriptedUi>();
        ui->twipsX = kTwipsX;
        ui->twipsY = kTwipsY;
        ui->screenW = 1024 * kTwipsX;
        ui->screenH = 768 * kTwipsY;
        ui->virtualScreen = plat::Rect{0, 0, 2304, 1024};
        plat::SetUi(ui);
        QuietTrace(report);
    }
    void TearDown() override { plat::SetUi(nullptr); }
    std::shared_ptr<testutil::ScriptedUi> ui;
    std::shared_ptr<testutil::ScriptedReportWindow> report;
};

// Lets Qt events run for at least ms milliseconds.
inline void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(5000);
    }
}

// Qt interface on the offscreen platform (CTest sets QT_QPA_PLATFORM; set here
// too so that a direct run of the test program needs no display).
class QtFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        SetProgramName();
        ui = testutil::MakeQtUi(lodrin4::qt::AddInfoWindowDesign);
        plat::SetUi(ui);
        QuietTrace(report);
    }
    void TearDown() override {
        ui->SetMousePointer(plat::vbDefault);
        ui->DoEvents();
        plat::SetUi(nullptr);
    }
    static void Pump(int ms) { uitest::Pump(ms); }
    std::shared_ptr<plat::Ui> ui;
    std::shared_ptr<testutil::ScriptedReportWindow> report;
};

// Answers the next modal message box: once one is up, hands it to `act`
// (which clicks a button), polling every 20 ms; gives up after 5 seconds.
inline void AnswerNextBox(std::function<void(QMessageBox&)> act) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, started] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*box);
        } else if (started->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            if (auto* w = QApplication::activeModalWidget()) w->close();
        }
    });
    timer->start(20);
}

// The Qt window of a form, while it has one.
inline QWidget* WidgetOf(const plat::Form& f) { return plat::qt::WidgetOf(f.Window()); }
template <typename T>
T* Control(const plat::Form& f, const char* name) {
    QWidget* w = WidgetOf(f);
    return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// The holder of a CKoInfo: records its events and where they arrived.
struct Holder {
    using EventInfo = lodrin4::automation::EventInfo;
    using Args = lodrin4::automation::Args;
    using Variant = lodrin4::automation::Variant;
    std::shared_ptr<lodrin4::CKoInfo> info = std::make_shared<lodrin4::CKoInfo>();
    std::vector<std::string> events;
    bool insideCall = false;
    int abbrechenInside = 0;
    std::function<void(const std::string&)> onEvent;
    Holder() {
        info->Advise([this](const EventInfo& e, Args&) {
            events.push_back(e.name);
            if (e.name == "InfoAbbrechen" && insideCall) ++abbrechenInside;
            if (onEvent) onEvent(e.name);
        });
    }
    void infoup(const std::string& text, const Variant& caption = Variant(), const Variant& hwnd = Variant()) {
        insideCall = true;
        info->infoup(text, caption, hwnd);
        insideCall = false;
    }
};

using testutil::ReadBytes;
using testutil::TempFolder;
using testutil::WriteBytes;

}  // namespace uitest
