// What the tests of ORVALIS's Qt windows share: the application on the
// offscreen platform, a fixture with a scripted interface whose deployment
// texts are looked for in the case's temporary folder, and the text a control
// of a window shows.
#pragma once
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "checker/lauf/TestDaten.h"
#include "platform/ui.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace orvalis_qt_test {

inline void StelleAnwendungSicher() {
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "test_checker_qt";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A run with a scripted interface; the deployment texts are looked for in the
// case's temporary folder.
class QtFenster : public ::testing::Test {
protected:
    void SetUp() override {
        StelleAnwendungSicher();
        ui = std::make_shared<testutil::ScriptedUi>();
        plat::SetUi(ui);
        lauf.Dialog.SetzeTexteOrdner(tmp.path());
    }
    void TearDown() override { plat::SetUi(nullptr); }
    std::shared_ptr<testutil::ScriptedUi> ui;
    testutil::TempFolder tmp{"orvalis"};
    orvalis::Laufzustand lauf;
};

inline QString Text(QWidget* w, const char* name) {
    if (auto* l = w->findChild<QLabel*>(name)) return l->text();
    if (auto* b = w->findChild<QPushButton*>(name)) return b->text();
    if (auto* g = w->findChild<QGroupBox*>(name)) return g->title();
    return "<fehlt>";
}

}  // namespace orvalis_qt_test
