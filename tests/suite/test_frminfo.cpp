// frmInfo.cpp: the info window, infoup, Infodown, InfoNotTopMost, the
// animation and the cancel path with its events, with the scripted and the
// console interface (the Qt one in qt/test_info_window.cpp).
#include <gtest/gtest.h>

#include <csignal>

#include "suite/CKoInfo.h"
#include "suite/frmInfo.h"
#include "test_koinfo_support.h"
#include "support/scripted_report_window.h"

using namespace lodrin4;

using automation::Variant;
using uitest::Holder;

namespace {

// Keeps each line that contains " <module> : " for a listed module, in input order. For
// {"CKoInfo"}, "PUSH 1 CKoInfo : Sub infoup" is kept. A line matching two listed modules would be
// pushed twice.
std::vector<std::string> Only(const std::vector<std::string>& lines, std::initializer_list<const char*> modules) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        for (const char* m : modules)
            if (l.find(std::string(" ") + m + " : ") != std::string::npos) out.push_back(l);
    return out;
}

class InfoTest : public uitest::ScriptedFixture {};

TEST_F(InfoTest, FirstInfoupShowsTheWindowCentredAtAThirdOfTheScreen) {
    Holder h;
    h.infoup("Kapitel 1");
    auto f = InfoFormOf(*h.info);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Visible());
    EXPECT_TRUE(f->TopMost());
    EXPECT_EQ(f->Caption(), "Info");
    EXPECT_EQ(f->InfoText(), "Kapitel 1");
    EXPECT_DOUBLE_EQ(f->ScaleHeight(), 1395);
    EXPECT_DOUBLE_EQ(f->Width(), 5580);
    // Centres the 5580-wide window on a 1024-pixel screen at 15 per pixel: (15360 - 5580) / 2 =
    // 4890.
    EXPECT_DOUBLE_EQ(f->Left(), (1024 * 15 - 5580) / 2.0);     // the screen's pixels placed with 15
    // The top sits half the 1395 height (697.5) above a third of the screen height, so the
    // window's middle lies at that third.
    EXPECT_DOUBLE_EQ(f->Top(), uitest::kScreenH / 3.0 - 697.5);  // a third of the screen in its own twips
    EXPECT_EQ(plat::Form::ActiveForm(), f.get());
    // Each infoup runs the message loop once.
    EXPECT_EQ(ui->doEventsCount, 1);
    EXPECT_EQ(f->ShownFrame(), 0);
    // The animation timer runs every 500 and is enabled on the first infoup.
    EXPECT_EQ(f->TimerInterval(f->TimerId()), 500);
    EXPECT_TRUE(f->TimerEnabled(f->TimerId()));
    EXPECT_TRUE(report->shown.empty());
    h.info->Infodown();
}

TEST_F(InfoTest, SecondInfoupOnlyReplacesTheText) {
    auto parent = std::make_shared<plat::Form>("frmParent");
    parent->Move(1500, 750);
    Holder h;
    h.infoup("a");
    auto f = InfoFormOf(*h.info);
    double left = f->Left(), top = f->Top();
    // The caption and parent given on the second call are ignored. Text and message loop are
    // handled, but the position stays as it was.
    h.infoup("b", Variant("Neu"), Variant(parent->hWnd()));
    EXPECT_EQ(f, InfoFormOf(*h.info));
    EXPECT_EQ(f->InfoText(), "b");
    EXPECT_EQ(f->Caption(), "Info");
    EXPECT_DOUBLE_EQ(f->Left(), left);
    EXPECT_DOUBLE_EQ(f->Top(), top);
    EXPECT_EQ(ui->doEventsCount, 2);
    h.info->Infodown();
}

TEST_F(InfoTest, CaptionAndParentHandle) {
    auto parent = uitest::FormAtPixels(100, 50, 400, 300);  // 100, 50, 500, 350 pixels
    Holder h;
    h.infoup("x", Variant("Kopieren"), Variant(parent->hWnd()));
    auto f = InfoFormOf(*h.info);
    EXPECT_EQ(f->Caption(), "Kopieren");
    // Centred over the parent: 400 px at 15 is 6000 wide and 100 px is 1500, so the left is (6000
    // - 5580) / 2 + 1500 = 1710.
    EXPECT_DOUBLE_EQ(f->Left(), (6000 - 5580) / 2.0 + 1500);
    // (4500 - 1395) / 2 + 750 = 2302.5, the parent's centre, instead of a third of the screen.
    EXPECT_DOUBLE_EQ(f->Top(), (4500 - 1395) / 2.0 + 750);  // Top not changed afterwards
    h.info->Infodown();
}

TEST_F(InfoTest, HandleThatIsNoNumberEndsBeforeShowing) {
    Holder h;
    // A handle given as text reports error 13. The window is loaded but never shown.
    h.infoup("x", Variant(), Variant("kein Fenster"));
    ASSERT_EQ(report->shown.size(), 1u);
    EXPECT_EQ(report->shown[0].number[0], 13);
    ASSERT_TRUE(InfoFormOf(*h.info));
    EXPECT_FALSE(InfoFormOf(*h.info)->Visible());
    h.infoup("y");  // the next call tries again
    EXPECT_TRUE(InfoFormOf(*h.info)->Visible());
    h.info->Infodown();
}

TEST_F(InfoTest, EscRaisesInfoAbbrechenInsideInfoup) {
    Holder h;
    h.infoup("a");
    // Esc is pressed on the window during infoup's message loop, so the event arises inside
    // infoup.
    ui->onDoEvents = [&](int) {
        if (auto f = InfoFormOf(*h.info)) f->PressKey(27);
    };
    trace::Recorder rec;
    h.infoup("b");
    std::vector<std::string> lines = rec.Lines();
    EXPECT_EQ(h.abbrechenInside, 1);
    EXPECT_TRUE(h.info->InfoAbbrechen());
    // The trace shows the key handler and the event nested inside infoup.
    EXPECT_EQ(Only(lines, {"CKoInfo", "Info"}),
              (std::vector<std::string>{"PUSH 1 CKoInfo : Sub infoup", "PUSH 2 Info : Sub Form_KeyDown",
                                        "PUSH 3 CKoInfo : Sub m_InfoForm_InfoAbbrechen",
                                        "PUSH 4 CKoInfo : Property (Let) InfoAbbrechen",
                                        "POP 4 CKoInfo : Property (Let) InfoAbbrechen",
                                        "POP 3 CKoInfo : Sub m_InfoForm_InfoAbbrechen",
                                        "POP 2 Info : Sub Form_KeyDown", "POP 1 CKoInfo : Sub infoup"}));
    // A second Esc: raised again, the flag stays set; the window stays open.
    h.infoup("c");
    EXPECT_EQ(h.abbrechenInside, 2);
    EXPECT_TRUE(h.info->InfoAbbrechen());
    EXPECT_TRUE(InfoFormOf(*h.info)->Visible());
    // Another key: no event.
    ui->onDoEvents = [&](int) { InfoFormOf(*h.info)->PressKey(13); };
    h.infoup("d");
    EXPECT_EQ(h.abbrechenInside, 2);
    ui->onDoEvents = nullptr;
    h.info->Infodown();
}

TEST_F(InfoTest, InfodownOrder) {
    Holder h;
    h.infoup("a");
    auto f = InfoFormOf(*h.info);
    trace::Recorder rec;
    size_t linesAtEvent = 0;
    int doEventsAtEvent = 0;
    bool hiddenAtEvent = false, loadedAtEvent = false;
    // Takes a snapshot of the trace, the message loop count and the window state at the moment
    // IfoEnde fires.
    h.onEvent = [&](const std::string& name) {
        if (name != "IfoEnde") return;
        linesAtEvent = Only(rec.Lines(), {"CKoInfo", "Info", "CFormPosition"}).size();
        doEventsAtEvent = ui->doEventsCount;
        hiddenAtEvent = !f->Visible();
        loadedAtEvent = f->IsLoaded();
    };
    h.info->Infodown();
    EXPECT_EQ(h.events, (std::vector<std::string>{"IfoEnde"}));
    EXPECT_EQ(doEventsAtEvent, 2);  // messages ran after the hide, before the event
    EXPECT_TRUE(hiddenAtEvent);
    EXPECT_TRUE(loadedAtEvent);
    std::vector<std::string> lines = Only(rec.Lines(), {"CKoInfo", "Info", "CFormPosition"});
    // Only Infodown's own PUSH had been traced when IfoEnde fired, so the event comes before
    // QueryUnload and Unload.
    EXPECT_EQ(linesAtEvent, 1u);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "PUSH 1 CKoInfo : Sub Infodown", "PUSH 2 Info : Sub Form_QueryUnload",
                         "POP 2 Info : Sub Form_QueryUnload", "PUSH 2 Info : Sub Form_Unload",
                         "PUSH 3 CFormPosition : Sub Class_Terminate", "PUSH 4 CFormPosition : Sub FormSpeichern",
                         "POP 4 CFormPosition : Sub FormSpeichern", "POP 3 CFormPosition : Sub Class_Terminate",
                         "POP 2 Info : Sub Form_Unload", "POP 1 CKoInfo : Sub Infodown"}));
    // After Infodown the form is unloaded and CKoInfo holds none.
    EXPECT_FALSE(f->IsLoaded());
    EXPECT_EQ(InfoFormOf(*h.info), nullptr);
}

TEST_F(InfoTest, InfodownWithoutWindowDoesNothing) {
    Holder h;
    h.info->Infodown();
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(ui->doEventsCount, 0);
}

TEST_F(InfoTest, InfoupAfterInfodownStartsAfresh) {
    Holder h;
    h.infoup("a", Variant("Eigen"));
    auto first = InfoFormOf(*h.info);
    // Moves the first window to frame 1, so frame 0 on the second window shows that no state
    // carried over.
    first->FireTimer(first->TimerId());
    EXPECT_EQ(first->ShownFrame(), 1);
    h.info->Infodown();
    h.infoup("b");
    auto second = InfoFormOf(*h.info);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->Caption(), "Info");
    EXPECT_EQ(second->ShownFrame(), 0);
    EXPECT_EQ(second->FrameCounter(), 0);
    h.info->Infodown();
}

TEST_F(InfoTest, AnimationAlternatesEveryTick) {
    Holder h;
    h.infoup("a");
    auto f = InfoFormOf(*h.info);
    std::vector<int> shown{f->ShownFrame()};
    std::vector<int> counters{f->FrameCounter()};
    for (int i = 0; i < 4; ++i) {
        f->FireTimer(f->TimerId());
        shown.push_back(f->ShownFrame());
        counters.push_back(f->FrameCounter());
    }
    // The counter alternates between 0 and -1, and frame 1 is shown while it is -1.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(counters, (std::vector<int>{0, -1, 0, -1, 0}));
    h.info->Infodown();
}

TEST_F(InfoTest, InfoNotTopMost) {
    Holder h;
    h.info->InfoNotTopMost();  // no window: nothing
    h.infoup("a");
    auto f = InfoFormOf(*h.info);
    // Hidden first, to show that InfoNotTopMost makes the window visible again.
    f->Hide();
    h.info->InfoNotTopMost();
    EXPECT_TRUE(f->Visible());
    EXPECT_FALSE(f->TopMost());
    EXPECT_EQ(ui->doEventsCount, 1);  // lets no messages run
    // A visible window is not made topmost again by infoup.
    h.infoup("b");
    EXPECT_FALSE(f->TopMost());
    h.info->Infodown();
}

TEST_F(InfoTest, WindowClosedByTheUserIsShownAgain) {
    Holder h;
    h.infoup("a", Variant("Eigen"));
    auto f = InfoFormOf(*h.info);
    bool refused = true;
    // A close asked for by the user is not refused. The form unloads, but CKoInfo keeps the same
    // object, and the next infoup reloads it with the default caption, topmost again.
    f->CloseAsked(refused);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(f->IsLoaded());
    h.infoup("b");
    EXPECT_EQ(InfoFormOf(*h.info), f);
    EXPECT_TRUE(f->Visible());
    EXPECT_TRUE(f->TopMost());
    EXPECT_EQ(f->Caption(), "Info");
    h.info->Infodown();
}

TEST_F(InfoTest, ReleasingCKoInfoLeavesTheWindowOpen) {
    std::shared_ptr<frmInfo> f;
    {
        Holder h;
        h.infoup("a");
        f = InfoFormOf(*h.info);
    }
    // The window outlives the holder that opened it.
    EXPECT_TRUE(f->Visible());
    f->PressKey(27);  // no holder any more: nothing happens
}

// ------------------------------------------------------------------ console

TEST(InfoConsole, PrintsTextAndCtrlCIsEscWhileTheWindowIsUp) {
    uitest::SetProgramName();
    std::shared_ptr<testutil::ScriptedReportWindow> report;
    uitest::QuietTrace(report);
    plat::SetUi(std::make_shared<plat::ConsoleUi>());
    // Reads the SIGINT handler without changing it, since the new action passed is null.
    auto ctrlC = [] {
        struct sigaction current {};
        ::sigaction(SIGINT, nullptr, &current);
        return current.sa_handler;
    };
    // The default handler must be in place before the window is up.
    ASSERT_EQ(ctrlC(), SIG_DFL);
    Holder h;
    testing::internal::CaptureStderr();
    h.infoup("Kapitel 1");
    // A CR LF line end and an escape byte. The output check below expects a newline and the escape
    // written as the text \x1B, so no raw control byte reaches the console.
    h.infoup("Kapitel 2\r\nDatei \x1B[2Jx.cab");
    std::raise(SIGINT);  // the window is shown: Ctrl+C stands for Esc
    h.infoup("Kapitel 3");
    // A handler is installed while the window is shown.
    EXPECT_NE(ctrlC(), SIG_DFL);
    h.info->Infodown();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctrlC(), SIG_DFL);  // the window that made Ctrl+C its Esc is gone
    plat::SetUi(nullptr);
    EXPECT_NE(err.find("[Info] Kapitel 1\n"), std::string::npos);
    EXPECT_NE(err.find("[Info] Kapitel 2\nDatei \\x1B[2Jx.cab\n"), std::string::npos) << err;
    EXPECT_EQ(h.abbrechenInside, 1);
    // The Ctrl+C gave InfoAbbrechen, and Infodown gave IfoEnde.
    EXPECT_EQ(h.events, (std::vector<std::string>{"InfoAbbrechen", "IfoEnde"}));
}

}  // namespace
