// frmORVALIS.cpp: the progress window on Qt, offscreen, its captions
// translated and fitting their labels in each language (the about box's too),
// the bar inside its track, and the abort question answered through the
// scripted interface.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

#include "checker/fenster/DialogDeFrIt.h"
#include "checker/fenster/qt/frmInfo.h"
#include "checker/fenster/qt/frmORVALIS.h"
#include "checker/fenster/qt/qt_fenster_test.h"
#include "checker/lauf/Fortschritt.h"
#include "platform/progenv.h"

using namespace orvalis;
using namespace orvalis_qt_test;
using orvalis::qt::FrmInfo;
using orvalis::qt::FrmORVALIS;

namespace {

TEST_F(QtFenster, FortschrittsfensterAufFranzoesisch) {
    lauf.Dialog.SetzeSprache(2);
    FrmORVALIS f(TexteFuerFenster(lauf.Dialog, false), Knoepfe(lauf));
    f.Laden();
    QWidget* w = f.Widget();
    EXPECT_EQ(w->windowTitle(), "NVK-Test: SIA451");
    EXPECT_EQ(Text(w, "Frame1"), "Progression");
    EXPECT_EQ(Text(w, "cmdAbbrechen"), "Interrompre");
    EXPECT_EQ(Text(w, "cmdInfo"), "Info");
    EXPECT_EQ(Text(w, "Label1"), "Fichier de transfert");
    EXPECT_EQ(Text(w, "Label2"), "Projet");
    EXPECT_EQ(Text(w, "Label4"), "Document");
    EXPECT_EQ(Text(w, "lblAustauschdatei"), "");
    // Geometry in twips at 15 twips per pixel.
    EXPECT_EQ(w->size(), QSize(520, 177));
    EXPECT_EQ(w->findChild<QPushButton*>("cmdAbbrechen")->geometry(), QRect(434, 42, 78, 22));
    EXPECT_EQ(f.Balkenspurbreite(), 7155 - 60);

    f.SetzeText(Anzeigefeld::Austauschdatei, "/a b/x.01s");
    EXPECT_EQ(Text(w, "lblAustauschdatei"), "/a b/x.01s");
    f.SetzeBalken(true, 3000);
    EXPECT_EQ(w->findChild<QLabel*>("picFSBalken")->width(), 200);
}

// Every caption fits its label in each language: a single-line label is as
// wide as its text at least, a wrapping one as high as its lines.
TEST_F(QtFenster, BeschriftungenPassenInJederSprache) {
    testutil::WriteBytes(tmp / kTexteDateiname, "[Hersteller]\nName=VENTEK Software AG, Bern\n");
    auto passt = [](QWidget* fenster, int32_t sprache) {
        for (QLabel* l : fenster->findChildren<QLabel*>()) {
            if (l->text().isEmpty()) continue;
            if (l->wordWrap())
                EXPECT_LE(l->heightForWidth(l->width()), l->height())
                    << sprache << " " << l->objectName().toStdString() << ": " << l->text().toStdString();
            else
                EXPECT_LE(l->sizeHint().width(), l->width())
                    << sprache << " " << l->objectName().toStdString() << ": " << l->text().toStdString();
        }
    };
    for (int32_t sprache : {1, 2, 3}) {
        lauf.Dialog.SetzeSprache(sprache);
        FrmORVALIS f(TexteFuerFenster(lauf.Dialog, false), Knoepfe(lauf));
        f.Laden();
        passt(f.Widget(), sprache);
        // The value labels start after the captions and still end where they did.
        auto* beschriftung = f.Widget()->findChild<QLabel*>("Label1");
        auto* wert = f.Widget()->findChild<QLabel*>("lblAustauschdatei");
        EXPECT_GT(wert->x(), beschriftung->geometry().right()) << sprache;
        EXPECT_EQ(wert->geometry().right(), QRect(126, 14, 302, 15).right()) << sprache;
        FrmInfo box(TexteFuerFenster(lauf.Dialog, true));
        box.Laden();
        passt(box.Dialog(), sprache);
    }
}

// The bar lies inside its track's sunken border, at every width.
TEST_F(QtFenster, BalkenInnerhalbDerSpur) {
    lauf.Dialog.SetzeSprache(1);
    FrmORVALIS f(TexteFuerFenster(lauf.Dialog, false), Knoepfe(lauf));
    f.Laden();
    auto* spur = f.Widget()->findChild<QFrame*>("picFS");
    auto* balken = f.Widget()->findChild<QLabel*>("picFSBalken");
    ASSERT_TRUE(spur && balken);
    for (int32_t breite : {15, 3000, f.Balkenspurbreite() - 6, f.Balkenspurbreite(), f.Balkenspurbreite() + 600}) {
        f.SetzeBalken(true, breite);
        EXPECT_TRUE(spur->contentsRect().contains(balken->geometry())) << breite;
    }
}

TEST_F(QtFenster, AbbrechenJaSetztAbbruch) {
    lauf.Dialog.SetzeSprache(2);
    FrmORVALIS f(TexteFuerFenster(lauf.Dialog, false), Knoepfe(lauf));
    f.Laden();
    auto* knopf = f.Widget()->findChild<QPushButton*>("cmdAbbrechen");
    ASSERT_NE(knopf, nullptr);

    ui->answers = {plat::vbNo};
    knopf->click();
    EXPECT_FALSE(lauf.Abbruch);
    ui->answers = {plat::vbYes};
    knopf->click();
    EXPECT_TRUE(lauf.Abbruch);
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[1].prompt, "Le test doit-il être interrompu?");
    EXPECT_EQ(ui->boxes[1].style, plat::vbYesNo | plat::vbDefaultButton2);

    // The close box asks the same question and keeps the window.
    lauf.Abbruch = false;
    f.Zeigen();
    ui->answers = {plat::vbYes};
    EXPECT_FALSE(f.Widget()->close());
    EXPECT_TRUE(lauf.Abbruch);
    EXPECT_TRUE(f.Widget()->isVisible());
    f.Schliessen();
    EXPECT_FALSE(f.Widget()->isVisible());
}

}  // namespace
