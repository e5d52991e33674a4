// frmInfo.cpp: the about box on Qt, offscreen, with its notice and maker in
// the dialog language.
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include "checker/fenster/qt/frmInfo.h"
#include "checker/fenster/qt/qt_fenster_test.h"
#include "checker/fenster/DialogDeFrIt.h"
#include "checker/fenster/Fenster.h"

using namespace orvalis;
using namespace orvalis_qt_test;
using orvalis::qt::FrmInfo;

namespace {

TEST_F(QtFenster, InfoboxAufItalienisch) {
    testutil::WriteBytes(tmp / kTexteDateiname, "[Hersteller]\nName=Muster AG, Bern\n[it]\nCopyright=(c) Editore\n");
    lauf.Dialog.SetzeSprache(3);
    FrmInfo box(TexteFuerFenster(lauf.Dialog, true));
    box.Laden();
    QDialog* d = box.Dialog();
    // The title stays untranslated.
    EXPECT_EQ(d->windowTitle(), "NVK-Test: SIA451");
    EXPECT_EQ(Text(d, "Label1"), "Questo programma esegue il test secondo Ifa'92");
    // Three blanks join the translated caption and the maker from the file.
    EXPECT_EQ(Text(d, "lblProgrammhersteller"), "Produttore del programma:   Muster AG, Bern");
    EXPECT_EQ(Text(d, "cmdOK"), "OK");
    EXPECT_TRUE(Text(d, "lblCopyright").startsWith("(c) Editore\n\nQuesto programma e i dati"));
    // OK closes the box.
    d->show();
    d->findChild<QPushButton*>("cmdOK")->click();
    EXPECT_FALSE(d->isVisible());
}

}  // namespace
