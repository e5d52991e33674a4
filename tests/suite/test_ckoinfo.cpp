// CKoInfo.cpp: the boxes and their titles, the question, the box for
// unforeseen errors, the hourglass, centring and keeping forms on the screen.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/form.h"
#include "platform/rterror.h"
#include "suite/CKoInfo.h"
#include "test_koinfo_support.h"
#include "support/scripted_ui.h"
#include "support/scripted_report_window.h"

using namespace lodrin4;

using automation::Variant;
using uitest::MakeForm;

namespace {

// Tests CKoInfo's message boxes, question box, error text, hourglass pointer and form placement.
// It runs them against a scripted UI, then against real Qt dialogs, then against a console UI. The
// fixture-based tests call CKoInfo and inspect what the fixture's ui recorded: each box's prompt,
// style and titles, queued answers and pointer changes. They also inspect what its report window
// showed. Trace output is checked with a trace::Recorder held for the length of a test, and the
// automation tests check the type library entry and late-bound calls by name.
class KoInfoTest : public uitest::ScriptedFixture {
protected:
    CKoInfo info;
};

// One row of the box table: the member to call, the title passed in, the style the scripted UI
// must receive and the title it must receive. An empty title becomes KORVO, but a single blank is
// kept as it is.
struct BoxCase {
    const char* member;
    std::string title;
    int style;
    std::string shownTitle;
};
// Lets gtest name a failing row by member and title instead of dumping the struct's bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.member << " title '" << c.title << "'"; }
class BoxTable : public KoInfoTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxTable, StyleAndTitle) {
    const BoxCase& c = GetParam();
    // Only one branch runs, so a row must name exactly IBox, EBox or Wbox; any other name shows no
    // box and fails the size check below.
    std::string m = c.member;
    if (m == "IBox") info.IBox("Text", c.title);
    if (m == "EBox") info.EBox("Text", c.title);
    if (m == "Wbox") info.Wbox("Text", c.title);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, "Text");
    EXPECT_EQ(ui->boxes[0].style, c.style);
    EXPECT_EQ(ui->boxes[0].title, c.shownTitle);
}
INSTANTIATE_TEST_SUITE_P(Boxes, BoxTable,
                         ::testing::Values(BoxCase{"IBox", "", 0x40, "KORVO"}, BoxCase{"IBox", " ", 0x40, " "},
                                           BoxCase{"IBox", "Kopie", 0x40, "Kopie"},
                                           BoxCase{"EBox", "", 0x10, "KORVO"}, BoxCase{"Wbox", "", 0x30, "KORVO"},
                                           BoxCase{"Wbox", "W", 0x30, "W"}));

// Unlike Uhrmaus, ResetMaus and the InfoAbbrechen property (see TraceLabels), none of the four
// boxes writes PUSH or POP lines to the recorder.
TEST_F(KoInfoTest, BoxesAreNotTraced) {
    trace::Recorder rec;
    info.IBox("a", "");
    info.EBox("a", "");
    info.Wbox("a", "");
    info.QBox("a", "");
    EXPECT_TRUE(rec.Lines().empty());
}

// neinDefault picks the default button, and answers is queued into the scripted UI; with nothing
// queued the box yields its default button's answer.
struct QCase {
    bool neinDefault;
    std::vector<int> answers;
    int style;
    bool result;
};
void PrintTo(const QCase& c, std::ostream* os) { *os << "style " << c.style << " answers " << c.answers.size(); }
class QBoxTable : public KoInfoTest, public ::testing::WithParamInterface<QCase> {};

TEST_P(QBoxTable, DefaultButtonAndResult) {
    const QCase& c = GetParam();
    ui->answers = c.answers;
    EXPECT_EQ(info.QBox("Abbrechen?", "", c.neinDefault), c.result);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].style, c.style);
    EXPECT_EQ(ui->boxes[0].title, "KORVO");
}
// Rows with No as the default differ from the Yes-default rows only by the 0x100 bit in the style;
// a Cancel answer is not Yes and so gives false.
INSTANTIATE_TEST_SUITE_P(Questions, QBoxTable,
                         ::testing::Values(QCase{false, {}, 0x24, true},            // Yes is the default
                                           QCase{true, {}, 0x124, false},           // No is the default
                                           QCase{false, {plat::vbNo}, 0x24, false},
                                           QCase{true, {plat::vbYes}, 0x124, true},
                                           QCase{false, {plat::vbCancel}, 0x24, false}));

// Scripted UI whose every MsgBox raises runtime error 5, so every box fails to show.
class ThrowingUi : public testutil::ScriptedUi {
public:
    int MsgBox(const std::string&, int, const std::string&) override { throw plat::RtError(5); }
};

// QBox turns the failure into false and IBox swallows it; neither failure reaches the report
// window.
TEST_F(KoInfoTest, BoxThatCannotBeShownGivesFalseAndNoTrace) {
    plat::SetUi(std::make_shared<ThrowingUi>());
    EXPECT_FALSE(info.QBox("x", ""));
    info.IBox("x", "");
    EXPECT_TRUE(report->shown.empty());
}

// Two layouts are checked. With an empty description the Nummer line is shown; with a description,
// its Fehler and Zeile lines appear and the number does not. Every line ends in CRLF, and the
// Dateiname line stays even when the name is empty.
TEST_F(KoInfoTest, ErrInfoText) {
    EXPECT_EQ(CKoInfo::ErrInfoText(13, 0, "", "a.mdb"),
              "Ein unvorhergesehener Fehler ist aufgetreten.\r\n"
              "Bitte notieren Sie Fehler, Nummer und Dateiname.\r\n\r\n"
              "Nummer:  13\r\n"
              "Dateiname: a.mdb\r\n"
              "Verlassen Sie das Programm und fordern Sie Unterst\xC3\xBCtzung an.");
    EXPECT_EQ(CKoInfo::ErrInfoText(-5, 70, "Overflow", "x"),
              "Ein unvorhergesehener Fehler ist aufgetreten.\r\n"
              "Bitte notieren Sie Fehler, Nummer und Dateiname.\r\n\r\n"
              "Fehler: Overflow\r\n\r\n"
              "Zeile:  70\r\n"
              "Dateiname: x\r\n"
              "Verlassen Sie das Programm und fordern Sie Unterst\xC3\xBCtzung an.");
    // ErrInfo hands the UI an empty title, unlike the boxes, which put KORVO in themselves. The UI
    // then shows the program name, and the file name line ends right after the colon.
    info.ErrInfo(0, 0, "", "");
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].style, plat::vbCritical);
    EXPECT_EQ(ui->boxes[0].title, "");
        EXPECT_EQ(ui->boxes[0].shownTitle, "Lodrin4");
    EXPECT_NE(ui->boxes[0].prompt.find("Dateiname: \r\n"), std::string::npos);
}

// Each Uhrmaus call sets the pointer again (two recorded changes), yet a single ResetMaus restores
// the default.
TEST_F(KoInfoTest, HourglassDoesNotNest) {
    info.Uhrmaus();
    info.Uhrmaus();
    EXPECT_EQ(ui->GetMousePointer(), plat::vbHourglass);
    info.ResetMaus();
    EXPECT_EQ(ui->GetMousePointer(), plat::vbDefault);
    EXPECT_EQ(ui->pointerChanges, (std::vector<int>{11, 11, 0}));
}

// outscreen keeps a form on the primary screen (12288 x 7680 twips), also where
// the virtual screen reaches further.
TEST_F(KoInfoTest, OutscreenTable) {
    struct Case {
        double left, top, width, height, expLeft, expTop;
    };
    // Left or top below zero becomes zero, then an overhang past the right or bottom edge is
    // pulled back, and that second step wins for oversized forms. Height 8680 gives top 7680 -
    // 8680 = -1000, and left 11000 with width 3000 gives 12288 - 3000 = 9288.
    for (const Case& c : {Case{100, -300, 3000, 2000, 100, 0}, Case{-10, 50, 3000, 2000, 0, 50},
                          Case{0, 0, 3000, 8680, 0, -1000}, Case{11000, 7000, 3000, 2000, 9288, 5680},
                          Case{14000, 0, 3000, 2000, 9288, 0},  // on the second monitor: back on the primary
                          Case{0, 0, 13288, 2000, -1000, 0}}) {
        auto f = MakeForm(c.left, c.top, c.width, c.height);
        info.outscreen(f);
        EXPECT_DOUBLE_EQ(f->Left(), c.expLeft);
        EXPECT_DOUBLE_EQ(f->Top(), c.expTop);
    }
}

TEST_F(KoInfoTest, CenterOnHwndUsesFactor15) {
    auto parent = uitest::FormAtPixels(100, 50, 400, 300);  // 100, 50, 500, 350 pixels
    auto f = MakeForm(0, 0, 3001, 2000);
    // At 15 twips per pixel the parent is at 1500,750 and 6000 x 4500 in size. Left is 1500 +
    // (6000 - 3001) / 2 = 2999.5, with no rounding, and top is 750 + (4500 - 2000) / 2 = 2000.
    info.centerOnHwnd(parent->hWnd(), f);
    EXPECT_DOUBLE_EQ(f->Left(), 1500 + (6000 - 3001) / 2.0);  // the half kept
    EXPECT_DOUBLE_EQ(f->Top(), 2000);

    // A parent on the second monitor: placed there with 15, then kept on the primary screen.
    auto far = uitest::FormAtPixels(1500, 50, 400, 300);
    auto g = MakeForm(0, 0, 3000, 2000);
    // Pixel 1500 is 22500 twips, so centring gives left 24000, beyond the primary screen; the
    // clamp pulls it back to kScreenW - 3000.
    info.centerOnHwnd(far->hWnd(), g);
    EXPECT_DOUBLE_EQ(g->Left(), uitest::kScreenW - 3000);
    EXPECT_DOUBLE_EQ(g->Top(), 2000);

    // A handle that names no window: only the clamp.
    auto h = MakeForm(-100, 300, 3000, 2000);
    // 4711 names no window, so the form is not moved, only clamped: left -100 becomes 0 and top
    // 300 stays.
    info.centerOnHwnd(4711, h);
    EXPECT_DOUBLE_EQ(h->Left(), 0);
    EXPECT_DOUBLE_EQ(h->Top(), 300);
}

TEST_F(KoInfoTest, CenterOnMdiAndCenter) {
    auto ref = MakeForm(1000, 1000, 8000, 6000, "frmRef");
    auto f = MakeForm(0, 0, 2000, 1000);
    // Centring within the reference gives top 1000 + (6000 - 1000) / 2 = 3500, and centerOnMDI
    // then adds 1090 twips more. Left is 1000 + (8000 - 2000) / 2 = 4000.
    info.centerOnMDI(ref, f);
    EXPECT_DOUBLE_EQ(f->Top(), 1000 + 3000 - 500 + 1090);
    EXPECT_DOUBLE_EQ(f->Left(), 1000 + 4000 - 1000);

    auto g = MakeForm(0, 0, 2001, 1001);
    // center adds no extra offset and keeps halves, so the odd 2001 x 1001 form lands at 3999.5,
    // 3499.5.
    info.center(ref, g);
    EXPECT_DOUBLE_EQ(g->Top(), 1000 + 3000 - 500.5);
    EXPECT_DOUBLE_EQ(g->Left(), 1000 + 4000 - 1000.5);

    // A minimized reference: centred on the primary screen, no clamp.
    ref->SetWindowState(plat::vbMinimized);
    auto big = MakeForm(0, 0, 20000, 2000);
    // The minimized reference is ignored and the form is centred on the primary screen. Its left,
    // kScreenW / 2 - 10000, stays even if negative, since this path skips the clamp.
    info.center(ref, big);
    EXPECT_DOUBLE_EQ(big->Left(), uitest::kScreenW / 2 - 10000);
    EXPECT_DOUBLE_EQ(big->Top(), uitest::kScreenH / 2 - 1000);
}

TEST_F(KoInfoTest, CenterOnObjectUsesTheScreensOwnFactor) {
    auto ctl = uitest::FormAtPixels(250, 150, 125, 90, "ctlHost");  // a window of its own
    auto f = MakeForm(0, 0, 1000, 500);
    // Unlike centerOnHwnd's fixed 15, the expected values use 12 twips per pixel across and 10
    // down. That gives left 250*12 + 1500/2 - 500 = 3250 and top 150*10 + 900/2 - 250 = 1700.
    info.centerOnObject(ctl, f);
    EXPECT_DOUBLE_EQ(f->Left(), 250 * 12 + 1500 / 2.0 - 500);
    EXPECT_DOUBLE_EQ(f->Top(), 150 * 10 + 900 / 2.0 - 250);
}

TEST_F(KoInfoTest, ObjectWithoutPropertyIsReported) {
    // A null form does not throw out of outscreen; the failure is shown once in the report window,
    // with number 91.
    info.outscreen(nullptr);
    ASSERT_EQ(report->shown.size(), 1u);
    EXPECT_EQ(report->shown[0].number[0], 91);
}

TEST_F(KoInfoTest, SetFcs) {
    auto f = MakeForm(0, 0, 1000, 500);
    info.SetFcs(f);  // not visible: nothing, no error
    EXPECT_EQ(plat::Form::ActiveForm(), nullptr);
    EXPECT_TRUE(report->shown.empty());
    f->Show();
    auto g = MakeForm(0, 0, 1000, 500, "frmOther");
    g->Show();
    EXPECT_EQ(plat::Form::ActiveForm(), g.get());
    // SetFcs activates a visible form even while another one is active, moving ActiveForm from g
    // back to f.
    info.SetFcs(f);
    EXPECT_EQ(plat::Form::ActiveForm(), f.get());
}

TEST_F(KoInfoTest, TraceLabels) {
    trace::Recorder rec;
    info.Uhrmaus();
    info.ResetMaus();
    info.InfoAbbrechen();
    info.SetInfoAbbrechen(false);
    // Each call writes a PUSH and a POP line at depth 1, labelled with the class name and the
    // member's kind: Sub, Property (Get) or Property (Let).
    EXPECT_EQ(rec.Lines(), (std::vector<std::string>{
                               "PUSH 1 CKoInfo : Sub Uhrmaus", "POP 1 CKoInfo : Sub Uhrmaus",
                               "PUSH 1 CKoInfo : Sub ResetMaus", "POP 1 CKoInfo : Sub ResetMaus",
                               "PUSH 1 CKoInfo : Property (Get) InfoAbbrechen",
                               "POP 1 CKoInfo : Property (Get) InfoAbbrechen",
                               "PUSH 1 CKoInfo : Property (Let) InfoAbbrechen",
                               "POP 1 CKoInfo : Property (Let) InfoAbbrechen"}));
}

// Pins the automation identity: class and interface ids, flags, and member order with dispatch ids
// must match exactly. The two InfoAbbrechen entries, get and let, share one id, and the ids jump
// from 0x6003000A to 0x6003000E.
TEST(KoInfoAutomation, Identity) {
    const auto& c = automation::TypeLib().Get("CKoInfo");
    EXPECT_EQ(c.clsid, "9F59FAE4-B0E4-40F9-8481-CFD7C8C046FF");
    EXPECT_EQ(c.defaultInterface.iid, "A91AA89D-8DB3-4E5B-BF45-B3D884C2B126");
    EXPECT_EQ(c.eventInterface.iid, "FBE6C057-E736-46CF-9D42-540CC427F4D9");
    EXPECT_EQ(c.flags, 0xBu);
    std::vector<std::pair<std::string, int32_t>> order;
    for (const auto& m : c.members) order.emplace_back(m.name, m.dispid);
    std::vector<std::pair<std::string, int32_t>> expected{
        {"InfoAbbrechen", 0x68030000}, {"InfoAbbrechen", 0x68030000}, {"IBox", 0x60030001},
        {"EBox", 0x60030002},          {"Wbox", 0x60030003},          {"QBox", 0x60030004},
        {"Uhrmaus", 0x60030005},       {"ResetMaus", 0x60030006},     {"outscreen", 0x60030007},
        {"infoup", 0x60030008},        {"InfoNotTopMost", 0x60030009}, {"Infodown", 0x6003000A},
        {"centerOnHwnd", 0x6003000E},  {"centerOnMDI", 0x6003000F},   {"centerOnObject", 0x60030010},
        {"ErrInfo", 0x60030011},       {"SetFcs", 0x60030012},        {"center", 0x60030013}};
    EXPECT_EQ(order, expected);
    ASSERT_EQ(c.events.size(), 2u);
    EXPECT_EQ(c.events[0].name, "InfoAbbrechen");
    EXPECT_EQ(c.events[0].dispid, 1);
    // The second event's name is compared exactly as it is spelled.
    EXPECT_EQ(c.events[1].name, "IfoEnde");
    EXPECT_EQ(c.events[1].dispid, 2);
}

TEST_F(KoInfoTest, LateBoundQBox) {
    auto obj = automation::CreateObject("Lodrin4.CKoInfo");
    ui->answers = {plat::vbNo};
    // The result comes back as a Boolean Variant, false for the queued No.
    Variant v = obj->Call("QBox", {Variant("Frage"), Variant("")});
    EXPECT_EQ(v.type(), automation::VarType::Boolean);
    EXPECT_FALSE(v.AsBoolean());
    // Call matches the member name regardless of case and accepts the optional third argument.
    // With no answer queued and No as the default, the result is false and the style carries
    // 0x124.
    v = obj->Call("qbox", {Variant("Frage"), Variant("T"), Variant(true)});
    EXPECT_TRUE(v.AsBoolean() == false);  // No is the default, no answer queued
    EXPECT_EQ(ui->boxes.back().style, 0x124);
}

// ------------------------------------------------------------------ Qt

class KoInfoQtTest : public uitest::QtFixture {};

TEST_F(KoInfoQtTest, QuestionAnsweredByTheUser) {
    CKoInfo info;
    struct Case {
        bool neinDefault;
        QMessageBox::StandardButton click;
        bool expected;
    };
    for (const Case& c : {Case{false, QMessageBox::Yes, true}, Case{false, QMessageBox::No, false},
                          Case{true, QMessageBox::Yes, true}}) {
        QString title, text, defaultText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The callback runs on the next real QMessageBox: it records the title, text, icon and
        // default button, then clicks the chosen button, so QBox returns that click's answer.
        uitest::AnswerNextBox([&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            icon = box.icon();
            if (box.defaultButton()) defaultText = box.defaultButton()->text();
            box.button(c.click)->click();
        });
        EXPECT_EQ(info.QBox("Wollen Sie abbrechen?", "", c.neinDefault), c.expected);
        EXPECT_EQ(title, "KORVO");
        EXPECT_EQ(text, "Wollen Sie abbrechen?");
        EXPECT_EQ(icon, QMessageBox::Question);
        // Any mnemonic ampersand in the button text is stripped before comparing.
        EXPECT_EQ(defaultText.remove('&'), c.neinDefault ? "No" : "Yes");
    }
}

TEST_F(KoInfoQtTest, InformationBoxAndProgramTitle) {
    CKoInfo info;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    uitest::AnswerNextBox([&](QMessageBox& box) {
        title = box.windowTitle();
        icon = box.icon();
        // EBox must offer exactly one button, Ok.
        buttons = static_cast<int>(box.buttons().size());
        box.button(QMessageBox::Ok)->click();
    });
    info.EBox("Fehler", "");
    EXPECT_EQ(title, "KORVO");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, 1);

    uitest::AnswerNextBox([&](QMessageBox& box) {
        title = box.windowTitle();
        box.button(QMessageBox::Ok)->click();
    });
    // ErrInfo's empty title lets the program name show, unlike EBox's KORVO.
    info.ErrInfo(5, 0, "", "x");
    EXPECT_EQ(title, "Lodrin4");
}

TEST_F(KoInfoQtTest, HourglassIsProgramWideAndDoesNotNest) {
    CKoInfo info;
    info.Uhrmaus();
    info.Uhrmaus();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt stacks override cursors, yet after two Uhrmaus calls one ResetMaus leaves none, and the
    // UI pointer is back to the default as well.
    info.ResetMaus();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ui->GetMousePointer(), plat::vbDefault);
}

// ------------------------------------------------------------------ console

TEST(KoInfoConsole, BoxesGoToStandardErrorAndTakeTheDefault) {
    uitest::SetProgramName();
    std::shared_ptr<testutil::ScriptedReportWindow> report;
    uitest::QuietTrace(report);
    // The console UI writes each box's title and text to standard error and answers with the
    // default button: Yes for a plain question, No when neinDefault is set.
    plat::SetUi(std::make_shared<plat::ConsoleUi>());
    CKoInfo info;
    testing::internal::CaptureStderr();
    bool yes = info.QBox("Weiter?", "");
    bool no = info.QBox("Abbrechen?", "", true);
    info.IBox("Fertig", "");
    std::string err = testing::internal::GetCapturedStderr();
    // The process-wide UI is cleared right after the capture, so it does not stay set for later
    // tests.
    plat::SetUi(nullptr);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_NE(err.find("KORVO"), std::string::npos);
    EXPECT_NE(err.find("Weiter?"), std::string::npos);
    EXPECT_NE(err.find("Fertig"), std::string::npos);
}

}  // namespace
