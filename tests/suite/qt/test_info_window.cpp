// info_window.cpp: the info window on the Qt interface, offscreen: on top,
// its picture changing with the timer, Esc, Infodown and the user's close.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "suite/CKoInfo.h"
#include "suite/frmInfo.h"
#include "suite/test_koinfo_support.h"

using namespace lodrin4;

using uitest::Holder;

namespace {

class InfoQtTest : public uitest::QtFixture {};

TEST_F(InfoQtTest, OpensOnTopAndThePictureChangesAfterATick) {
    Holder h;
    // Started before infoup, so the check below that at least 450 ms passed covers the whole time
    // from loading the window to its first frame change. That leaves a 50 ms margin under the 500
    // ms timer.
    QElapsedTimer sinceLoad;
    sinceLoad.start();
    h.infoup("Kapitel 12 wird kopiert");
    auto f = InfoFormOf(*h.info);
    QWidget* w = uitest::WidgetOf(*f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowTitle(), "Info");
    ASSERT_NE(uitest::Control<QLabel>(*f, "lblInfo"), nullptr);
    EXPECT_EQ(uitest::Control<QLabel>(*f, "lblInfo")->text(), "Kapitel 12 wird kopiert");
    ASSERT_NE(uitest::Control<QLabel>(*f, "picInfo"), nullptr);
    // The two frames are compared as images, so pixels are compared rather than pixmap handles. If
    // the frames were equal, the check that the picture changed after a tick could not fail.
    QImage frame0 = lodrin4::qt::InfoFramePixmap(0).toImage();
    QImage frame1 = lodrin4::qt::InfoFramePixmap(1).toImage();
    ASSERT_NE(frame0, frame1);
    EXPECT_EQ(uitest::Control<QLabel>(*f, "picInfo")->pixmap().toImage(), frame0);
    // The first tick of the 500 ms timer shows frame 1.
    QElapsedTimer waited;
    waited.start();
    while (f->ShownFrame() == 0 && waited.elapsed() < 5000) Pump(5);
    EXPECT_EQ(f->ShownFrame(), 1);
    EXPECT_GE(sinceLoad.elapsed(), 450);
    EXPECT_EQ(uitest::Control<QLabel>(*f, "picInfo")->pixmap().toImage(), frame1);
    // The form's scale height and the widget's pixel height times twips per pixel must both give
    // 1395. The window's size in twips and its real size therefore agree.
    EXPECT_DOUBLE_EQ(f->ScaleHeight(), 1395);  // whatever frame the window got
    EXPECT_EQ(w->height() * ui->TwipsPerPixelY(), 1395);
    // Closes the info window so that no later test starts with it open.
    h.info->Infodown();
}

TEST_F(InfoQtTest, EscRaisesInfoAbbrechenInsideInfoup) {
    Holder h;
    h.infoup("a");
    auto f = InfoFormOf(*h.info);
    QWidget* w = uitest::WidgetOf(*f);
    ASSERT_NE(w, nullptr);
    // Esc to the window, then Esc to the label (key preview): one event each.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    h.infoup("b");
    // The holder counts the InfoAbbrechen raised while infoup runs; one Esc gives exactly one.
    EXPECT_EQ(h.abbrechenInside, 1);
    EXPECT_TRUE(h.info->InfoAbbrechen());
    QCoreApplication::postEvent(uitest::Control<QLabel>(*f, "lblInfo"), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    h.infoup("c");
    EXPECT_EQ(h.abbrechenInside, 2);
    // A key other than Esc raises nothing and leaves the window shown, so the count stays at 2.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
    h.infoup("d");
    EXPECT_EQ(h.abbrechenInside, 2);
    EXPECT_TRUE(w->isVisible());
    h.info->Infodown();
}

TEST_F(InfoQtTest, InfodownClosesInOrder) {
    Holder h;
    h.infoup("a");
    auto f = InfoFormOf(*h.info);
    // A QPointer turns null when the widget is deleted, so the final check can see the window's
    // destruction without touching a dangling pointer.
    QPointer<QWidget> w = uitest::WidgetOf(*f);
    ASSERT_TRUE(w);
    bool hiddenAtEvent = false, loadedAtEvent = false;
    // Records the state at the moment IfoEnde fires. By then the window must already be hidden,
    // but the form is still loaded; it is unloaded only after the event.
    h.onEvent = [&](const std::string& name) {
        if (name == "IfoEnde") {
            hiddenAtEvent = w && !w->isVisible();
            loadedAtEvent = f->IsLoaded();
        }
    };
    h.info->Infodown();
    EXPECT_EQ(h.events, (std::vector<std::string>{"IfoEnde"}));
    EXPECT_TRUE(hiddenAtEvent);
    EXPECT_TRUE(loadedAtEvent);
    EXPECT_FALSE(f->IsLoaded());
    EXPECT_EQ(InfoFormOf(*h.info), nullptr);
    // The widget is only gone after events are processed, so DoEvents comes before the null check.
    ui->DoEvents();
    EXPECT_TRUE(w.isNull());  // the window is gone
}

TEST_F(InfoQtTest, NotTopMostAndClosedByTheUser) {
    Holder h;
    h.infoup("a");
    auto f = InfoFormOf(*h.info);
    // InfoNotTopMost drops the stay-on-top flag but keeps the window shown.
    h.info->InfoNotTopMost();
    ASSERT_NE(uitest::WidgetOf(*f), nullptr);
    EXPECT_FALSE(uitest::WidgetOf(*f)->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(uitest::WidgetOf(*f)->isVisible());
    // Closing the window the way the user would unloads the form. The next infoup loads it again,
    // and on top again, so the flag does not survive the close.
    uitest::WidgetOf(*f)->close();  // the window's close command
    EXPECT_FALSE(f->IsLoaded());
    h.infoup("b");
    ASSERT_NE(uitest::WidgetOf(*f), nullptr);
    EXPECT_TRUE(uitest::WidgetOf(*f)->isVisible());
    EXPECT_TRUE(uitest::WidgetOf(*f)->windowFlags() & Qt::WindowStaysOnTopHint);
    h.info->Infodown();
}

}  // namespace
