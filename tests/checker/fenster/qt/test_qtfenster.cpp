// QtFenster.cpp: what ORVALIS's window module offers the run, its Qt progress
// window and about box, found by the run under kFensterteile.
#include <gtest/gtest.h>

#include <memory>

#include "checker/fenster/Fenster.h"
#include "checker/fenster/qt/QtFenster.h"
#include "checker/fenster/qt/frmInfo.h"
#include "checker/fenster/qt/frmORVALIS.h"
#include "checker/fenster/qt/qt_fenster_test.h"
#include "checker/lauf/Fortschritt.h"
#include "support/qt_windows.h"

using namespace orvalis;
using namespace orvalis_qt_test;

namespace {

TEST_F(QtFenster, DasModulBietetDieQtFensterUnterIhremNamen) {
    auto backend = testutil::MakeQtBackend([](plat::qt::QtBackend& b) { orvalis::qt::AddFensterteile(b); });
    ASSERT_TRUE(backend);
    auto* teile = static_cast<Fensterteile*>(backend->Extension(kFensterteile));
    ASSERT_NE(teile, nullptr);
    std::unique_ptr<Fortschrittsanzeige> fortschritt = teile->Fortschritt(TexteFuerFenster(lauf.Dialog, false), Knoepfe(lauf));
    EXPECT_NE(dynamic_cast<orvalis::qt::FrmORVALIS*>(fortschritt.get()), nullptr);
    std::unique_ptr<Infoanzeige> info = teile->Info(TexteFuerFenster(lauf.Dialog, true));
    EXPECT_NE(dynamic_cast<orvalis::qt::FrmInfo*>(info.get()), nullptr);
    // A backend without the module's parts offers none.
    EXPECT_EQ(testutil::MakeQtBackend()->Extension(kFensterteile), nullptr);
}

}  // namespace
