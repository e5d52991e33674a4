// The report window without a toolkit: its fill from the error record, the
// call sequence and its selected line, the tabs, the printed page, OK and
// Abbruch, fsBusy, and the box when the suite mail fails.
#include <algorithm>

#include "platform/unicode.h"
#include "report_window_fixture.h"

using namespace trace_test;
using trace::frmFAILSAFE;

namespace {

std::string Chain2() {
    // Two remote levels: the first group is level 2.
    return "2Src2!Mod2!Proc2!20!1002!Src1!Mod1!Proc1!10!1001!";
}

class ReportWindow : public ReportWindowFixture {};

}  // namespace

TEST_F(ReportWindow, FillOfALocalErrorInTheThirdProcedure) {
    auto f = FormOfError(30);
    EXPECT_EQ(f->Caption, "Program Error Intercepted");
    EXPECT_EQ(f->txtErrInfo.Text, "Ein unvorhergesehener Fehler ist aufgetreten.\r\nFordern Sie Unterst\xC3\xBCtzung an.");
    EXPECT_EQ(f->tabCaptions, "Benutzer-Info|Fehlerbeschreibung|Funktionsreihenfolge|Systeminformationen");
    EXPECT_EQ(f->tabErrInfo, 0);
    // Caption labels as shown, blanks included.
    EXPECT_EQ(f->nsCtrlLabel7.Caption, "Category ");
    EXPECT_EQ(f->nsCtrlProjLab.Caption, "Source ");
    EXPECT_EQ(f->nsCtrlLabel1.Caption, "Module ");
    EXPECT_EQ(f->nsCtrlLabel2.Caption, "Procedure ");
    EXPECT_EQ(f->nsCtrlLabel4.Caption, "Line Number ");
    EXPECT_EQ(f->nsCtrlLabel5.Caption, "Error No. ");
    EXPECT_EQ(f->nsCtrlLabel6.Caption, "Description ");
    EXPECT_EQ(f->fsPrint.Caption, "Drucken");
    EXPECT_EQ(f->nsCtrlContinue.Caption, "&OK");
    EXPECT_EQ(f->cmdEnde.Caption, "Abbruch");
    // Centred on a 1024 x 768 screen of 15 twips per pixel.
    EXPECT_EQ(f->Left, (15360 - 7830) / 2);
    EXPECT_EQ(f->Top, 3367);
    // The values; each bordered label starts with a blank.
    EXPECT_EQ(f->ErrType.Text, "File System (disk, directory or file) access error");
    EXPECT_EQ(f->errProject.Text, "Lodrin4 (local)");
    EXPECT_EQ(f->ErrModule.Caption, " CKorIni");
    EXPECT_EQ(f->ErrProcedure.Caption, " Property (Get) gStammDir");
    EXPECT_EQ(f->ErrLine.Caption, " 30");
    EXPECT_EQ(f->ErrNo.Caption, " 53");
    EXPECT_EQ(f->errtext.Text, "Error 1 - File not found\r\n");
    EXPECT_EQ(f->Text1.Text, "Bitte beschreiben Sie, was sie eben gemacht haben");
    EXPECT_EQ(f->lblKorvoVersion.Caption, "V 2026.1");
    // Nothing collected while filling.
    EXPECT_EQ(sysInfoCalls, 0);
    EXPECT_EQ(f->nsCtrlArgs.Text, "");
}

TEST_F(ReportWindow, CallSequenceWithTheTrapLineSelected) {
    auto f = FormOfError(30);
    EXPECT_EQ(f->nsCtrlCalls.List, (std::vector<std::string>{
                                       "1 : Call\tlodrin : Sub Main :",
                                       "2 : Call\t\tCLodrin : Function KapKopieren :",
                                       "3 : Call\t\t\tCKorIni : Property (Get) gStammDir :",
                                       "4 : Trap\t\t\tRuntime error 53, File not found on line 30",
                                   }));
    EXPECT_EQ(f->nsCtrlCalls.ListIndex, 3);
}

TEST_F(ReportWindow, LineZeroShowsTheCodePointerAndNoLineInTheTrap) {
    auto f = FormOfError(0);
    EXPECT_EQ(f->ErrLine.Caption, " line numbers not used - Code Pointer = 0");
    EXPECT_EQ(f->nsCtrlCalls.List.back(), "4 : Trap\t\t\tRuntime error 53, File not found");
}

TEST_F(ReportWindow, TwoLevelRemoteChain) {
    Wire();
    {
        trace::Proc fs("CTest", "Sub Remote");
        plat::Err().Set(plat::RtError(3021, Chain2()), 10);
        trace::fsERROR("CTest", "Sub Remote");
    }
    auto f = FilledForm();
    const std::string remote = plat::StandardErrorText(440);
    const std::string t1 = plat::StandardErrorText(1001), t2 = plat::StandardErrorText(1002);
    EXPECT_EQ(f->errProject.Text, "Lodrin4 (local) << Src1 (remote) << Src2 (remote)");
    EXPECT_EQ(f->ErrModule.Caption, " CTest << Mod1 << Mod2");
    EXPECT_EQ(f->ErrProcedure.Caption, " Sub Remote << Proc1 << Proc2");
    EXPECT_EQ(f->ErrNo.Caption, " 440");
    EXPECT_EQ(f->ErrType.Text, "Object Linking and Embedding");
    EXPECT_EQ(f->errtext.Text, "Error 3 - Remote " + remote + "\r\nError 2 - " + t1 + "\r\nError 1 - " + t2 + "\r\n");
    EXPECT_EQ(f->nsCtrlCalls.List, (std::vector<std::string>{
                                       "1 : Call\tCTest : Sub Remote :",
                                       "2 : Trap\tRuntime error 440, Remote " + remote + " on line 10",
                                       "3 : Call\t\tSrc1 (remote) : Mod1 : Proc1",
                                       "4 : Error\t\tRuntime error 1001, " + t1 + " on line 10",
                                       "5 : Call\t\t\tSrc2 (remote) : Mod2 : Proc2",
                                       "6 : Error\t\t\tRuntime error 1002, " + t2 + " on line 20",
                                   }));
    EXPECT_EQ(f->nsCtrlCalls.ListIndex, 1);
}

// Call sequences of records set by hand: entries after the trapping
// procedure, a failing procedure that is not on the stack, an empty stack.
TEST_F(ReportWindow, CallSequenceEdgeCases) {
    struct Case {
        std::vector<std::string> stack;
        std::string module, procedure;
        std::vector<std::string> lines;
        int32_t selected;
    };
    const std::vector<Case> cases = {
        {{"3", "1 : X : Sub A : ", "2 : \tX : Sub B : ", "3 : \t\tX : Sub C : "}, "X", "Sub B << Sub A",
         {"1 : Call\tX : Sub A :", "2 : Call\t\tX : Sub B :", "3 : Trap\t\tRuntime error 53, File not found on line 20",
          "4 : Call\t\t\tX : Sub C :", "5 : Error\t\t\tRuntime error 53, File not found"},
         2},
        {{"2", "1 : X : Sub A : ", "2 : \tX : Sub B : "}, "Y", "Sub Z",
         {"1 : Call\tX : Sub A :", "2 : Call\t\tX : Sub B :", "3 : Error\t\tRuntime error 53, File not found"},
         2},
        {{"1", "1 : X : Sub A : "}, "Y", "Sub Z", {"1 : Call\tX : Sub A :"}, -1},
        {{"0"}, " << X", " << Sub A", {}, -1},
        {{}, "", "", {}, -1},
        // A stack copy that names more entries than it holds.
        {{"5", "1 : X : Sub A : "}, "X", "Sub A",
         {"1 : Call\tX : Sub A :", "2 : Trap\tRuntime error 53, File not found on line 20"},
         1},
    };
    Wire();
    FailingTop(30);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        trace::ErrorRecord& r = trace::Default().Record();
        r.stack = c.stack;
        r.module[0] = c.module;
        r.procedure[0] = c.procedure;
        r.line[0] = 20;
        auto f = FilledForm();
        EXPECT_EQ(f->nsCtrlCalls.List, c.lines);
        EXPECT_EQ(f->nsCtrlCalls.ListIndex, c.selected);
    }
}

// The window never reads past level 10, whatever count the record holds.
TEST_F(ReportWindow, ErrorChainIsClampedToTenLevels) {
    Wire();
    FailingTop(30);
    trace::ErrorRecord& r = trace::Default().Record();
    for (int i = 0; i <= 10; ++i) r.text[size_t(i)] = "T" + std::to_string(i);
    for (int16_t levels : {int16_t(12), int16_t(-3)}) {
        SCOPED_TRACE(levels);
        r.levels = levels;
        auto f = FilledForm();
        if (levels > 0) {
            EXPECT_EQ(f->errtext.Text.substr(0, 15), "Error 11 - T0\r\n");
            EXPECT_NE(f->errtext.Text.find("Error 1 - T10\r\n"), std::string::npos);
            EXPECT_EQ(f->nsCtrlCalls.List.size(), 4u + 2u * 10u);
        } else {
            EXPECT_EQ(f->errtext.Text, "Error 1 - T0\r\n");
            EXPECT_EQ(f->nsCtrlCalls.List.size(), 4u);
        }
    }
}

// Focus and selection are placed at the first show only: a later activation
// or repaint leaves the description the user is typing alone.
TEST_F(ReportWindow, FocusAndSelectionOnlyAtTheFirstShow) {
    auto f = FormOfError(30);
    f->Form_Activate();
    f->Form_Paint();
    EXPECT_EQ(f->focus, trace::ReportControl::nsCtrlContinue);
    EXPECT_EQ(f->Text1.SelStart, 0);
    EXPECT_EQ(f->Text1.SelLength, int32_t(plat::Utf8Length(f->Text1.Text)));
    const uint32_t focusRequests = f->focusRequests, selectionRequests = f->selectionRequests;
    // The user types and places the caret; the window is activated and painted again.
    f->Text1.Text = "Ich habe gedr\xC3\xBC" "ckt";
    f->Text1.SelStart = 5;
    f->Text1.SelLength = 0;
    f->focus = trace::ReportControl::Text1;
    for (int i = 0; i < 3; ++i) {
        f->Form_Activate();
        f->Form_Paint();
    }
    EXPECT_EQ(f->focusRequests, focusRequests);
    EXPECT_EQ(f->selectionRequests, selectionRequests);
    EXPECT_EQ(f->focus, trace::ReportControl::Text1);
    EXPECT_EQ(f->Text1.SelStart, 5);
    // Every activation still marks the trace busy.
    trace::Default().SetBusy(false);
    f->Form_Activate();
    EXPECT_TRUE(trace::Default().Busy());
}

TEST_F(ReportWindow, TabsSelectTheDescriptionAndCollectTheSystemInformationEachTime) {
    auto f = FormOfError(30);
    f->Text1.Text = "Zwei W\xC3\xB6rter";
    ui->pointerChanges.clear();
    f->tabErrInfo_TabChange(3);
    EXPECT_EQ(f->nsCtrlArgs.Text, "Systeminfo 1\r\n");
    f->tabErrInfo_TabChange(1);
    f->tabErrInfo_TabChange(2);
    EXPECT_EQ(sysInfoCalls, 1);
    f->tabErrInfo_TabChange(3);
    EXPECT_EQ(f->nsCtrlArgs.Text, "Systeminfo 2\r\n");  // replaced, not appended
    EXPECT_EQ(ui->pointerChanges, (std::vector<int>{plat::vbHourglass, plat::vbDefault, plat::vbHourglass, plat::vbDefault}));
    f->tabErrInfo_TabChange(0);
    EXPECT_EQ(f->tabErrInfo, 0);
    EXPECT_EQ(f->Text1.SelStart, 0);
    EXPECT_EQ(f->Text1.SelLength, 11);  // characters, not bytes
}

TEST_F(ReportWindow, DisplayModeCollectsAtActivation) {
    Ini("[preferences]\r\nDisplay Mode=1\r\n");
    WireForm();
    log->whileShown = [](frmFAILSAFE& f) { f.nsCtrlContinue_Click(); };
    programDirectory.clear();
    FailingTop(30);
    EXPECT_EQ(sysInfoCalls, 1);
    EXPECT_EQ(trace::Default().Record().sysText, "Systeminfo 1\r\n");
}

// The printed page of tabs 0 to 2, in character columns: labels in the
// first zone, values in the next, call lines up to the selected one, each TAB
// of a call line a move to the next zone.
TEST_F(ReportWindow, PrintedErrorPage) {
    auto f = FormOfError(30);
    f->Text1.Text = "Beim Kopieren";
    f->tabErrInfo_TabChange(2);
    const trace::PrintDocument doc = f->PrintPage();
    EXPECT_EQ(doc.fontSize, 10);
    EXPECT_EQ(trace::PrintDocumentText(doc),
              "\n\n"
              "Beim Kopieren\n"
              "\n\n"
              "Category      File System (disk, directory or file) access error\n"
              "Source        Lodrin4 (local)\n"
              "Module         CKorIni\n"
              "Procedure      Property (Get) gStammDir\n"
              "Line Number    30\n"
              "Error No.      53\n"
              "KORVO Version 2026.1\n"
              "\n\n"
              "Description   Error 1 - File not found\n"
              "\n"
              "\n\n"
              "1 : Call      lodrin : Sub Main :\n"
              "2 : Call                    CLodrin : Function KapKopieren :\n"
              "3 : Call                                  CKorIni : Property (Get) gStammDir :\n"
              "4 : Trap                                  Runtime error 53, File not found on line 30\n");
    // A line selected above the trap limits the call lines.
    f->nsCtrlCalls.ListIndex = 1;
    const auto lines = f->PrintPage().statements;
    EXPECT_EQ(lines.back(), std::vector<std::string>{"2 : Call\t\tCLodrin : Function KapKopieren :"});
    f->nsCtrlCalls.ListIndex = -1;
    EXPECT_EQ(f->PrintPage().statements.back(), std::vector<std::string>{"\r\n"});
}

// Print zones are 14 columns apart: a move between items and each TAB inside
// an item go to the start of the next zone, even from a zone's first column;
// a TAB is never printed itself.
TEST(PrintLayout, ZoneMovesAndTabs) {
    struct Case {
        std::vector<std::string> items;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"ab\tc"}, "ab            c\n"},
        {{"\tx"}, "              x\n"},
        {{"\t\tx"}, "                            x\n"},
        {{"abcdefghijklmn\tx"}, "abcdefghijklmn              x\n"},
        {{"Category ", "a\tb"}, "Category      a             b\n"},
        {{"a\t\r\n\tb"}, "a\n              b\n"},
        {{"KORVO Version", "1"}, "KORVO Version 1\n"},
    };
    for (const auto& c : cases) {
        trace::PrintDocument doc;
        doc.statements = {c.items};
        EXPECT_EQ(trace::PrintDocumentText(doc), c.text) << c.items[0];
    }
    // Where the pieces go: the x positions a printer gets, in zone widths of 10.
    trace::PrintDocument doc;
    doc.statements = {{"3 : Call\t\t\tCKorIni : Sub X :"}};
    std::vector<std::pair<double, std::string>> pieces;
    trace::LayOutPrintDocument(
        doc, 10 * trace::kPrintZoneChars, [](const std::string& s) { return 10.0 * double(s.size()); },
        [&](int, double x, const std::string& text) { pieces.emplace_back(x, text); });
    EXPECT_EQ(pieces, (std::vector<std::pair<double, std::string>>{{0, "3 : Call"}, {420, "CKorIni : Sub X :"}}));
}

// An error text of 80 characters (CR LF included) is a label-value line; one
// of 81 is its first 80 characters and then the rest on a line of its own.
TEST_F(ReportWindow, PrintedErrorTextAt80And81Characters) {
    auto f = FormOfError(30);
    const std::string e78 = std::string(77, 'e') + "\xC3\xBC";  // 78 characters, 79 bytes
    struct Case {
        std::string text;
        std::vector<std::vector<std::string>> statements;
    };
    const std::vector<Case> cases = {
        {e78 + "\r\n", {{"Description ", e78 + "\r\n"}}},
        {e78 + "x\r\n", {{e78 + "x\r"}, {"\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        f->errtext.Text = c.text;
        const auto st = f->PrintPage().statements;
        // After the line break that follows the version line.
        const auto at = std::find(st.begin(), st.end(), std::vector<std::string>{"KORVO Version", "2026.1"}) + 2;
        ASSERT_TRUE(at < st.end());
        EXPECT_EQ(std::vector<std::vector<std::string>>(at, at + std::ptrdiff_t(c.statements.size())), c.statements);
        EXPECT_EQ(*(at + std::ptrdiff_t(c.statements.size())), std::vector<std::string>{"\r\n"});
    }
}

TEST_F(ReportWindow, PrintOfTheSystemInformationTabAndTheHourglass) {
    Wire();
    FailingTop(30);
    auto viewLog = std::make_shared<ViewLog>();
    FakeView v(viewLog);
    frmFAILSAFE f(trace::Default(), services, &v);
    f.Form_Load();
    f.Fill();
    f.tabErrInfo_TabChange(3);
    f.fsPrint_Click();
    ASSERT_EQ(viewLog->printed.size(), 1u);
    EXPECT_EQ(viewLog->printed[0].statements, (std::vector<std::vector<std::string>>{{"Systeminfo 1\r\n"}}));
    EXPECT_EQ(viewLog->pointerAtPrint, std::vector<int>{plat::vbHourglass});
    EXPECT_EQ(f.MousePointer, plat::vbDefault);
}

// OK: answer 0, the description stored, fsBusy cleared and the window hidden
// before the suite mail, which runs inside the handler.
TEST_F(ReportWindow, OkStoresTheTextAndClearsBusyBeforeTheMail) {
    WireForm();
    bool busyAtMail = true;
    std::string userTextAtMail;
    mailLog->onSend = [&] {
        log->events.push_back("mail");
        busyAtMail = trace::Default().Busy();
        userTextAtMail = trace::Default().Record().userText;
    };
    bool busyWhileShown = false;
    log->whileShown = [&](frmFAILSAFE& f) {
        busyWhileShown = trace::Default().Busy();
        EXPECT_TRUE(f.Form_QueryUnload());  // the close box is refused while up
        f.Text1.Text = "Ich habe den Katalog 2026 installiert.";
        f.nsCtrlContinue_Click();
        EXPECT_FALSE(f.Form_QueryUnload());
    };
    EXPECT_EQ(FailingTop(30), 0);
    EXPECT_TRUE(busyWhileShown);
    EXPECT_EQ(log->events, (std::vector<std::string>{"Load", "ShowModal", "Hide", "mail", "Unload"}));
    EXPECT_FALSE(busyAtMail);
    EXPECT_EQ(userTextAtMail, "Ich habe den Katalog 2026 installiert.");
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(trace::Default().Record().sysText, "");  // never collected
    EXPECT_FALSE(trace::Default().Busy());
}

TEST_F(ReportWindow, MailFailureBoxAndNoMailWithoutProgramDirectory) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool box;
    };
    const std::vector<Case> cases = {
        {"no mail component", [] { automation::UnregisterComponent(frmFAILSAFE::kMailProgId); }, true},
        {"screen cannot be captured", [this] { screenCanBeCaptured = false; }, true},
        {"converter cannot be started", [this] { converterStarts = false; }, true},
        {"no program directory", [this] { programDirectory.clear(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arrange();
        WireForm();
        log->whileShown = [](frmFAILSAFE& f) { f.nsCtrlContinue_Click(); };
        EXPECT_EQ(FailingTop(30), 0);
        if (c.box) {
            ASSERT_EQ(ui->boxes.size(), 1u);
            EXPECT_EQ(ui->boxes[0].prompt, "Fehler: E-Mail konnte nicht gesendet werden");
            EXPECT_EQ(ui->boxes[0].style, plat::vbCritical);
            EXPECT_EQ(ui->boxes[0].title, "");  // the program's title
        } else {
            EXPECT_TRUE(ui->boxes.empty());
            EXPECT_TRUE(grabs.empty());
        }
        EXPECT_TRUE(mailLog->calls.empty());
        EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});  // no picture folder left
        EXPECT_EQ(ui->GetMousePointer(), plat::vbDefault);
        TearDown();
    }
}

// Esc asks the quit question; No leaves the window as it was, Yes calls the
// quit component, and without one nothing happens.
TEST_F(ReportWindow, AbbruchAsksTheQuitQuestion) {
    auto f = FormOfError(30);
    f->Form_Activate();
    f->Form_Paint();
    f->tabErrInfo_TabChange(2);
    const std::string text = f->Text1.Text;
    const auto calls = f->nsCtrlCalls.List;
    const int32_t selected = f->nsCtrlCalls.ListIndex;
    const uint32_t focusRequests = f->focusRequests;
    f->Visible = true;

    ui->answers = {plat::vbNo};
    f->cmdEnde_Click();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].prompt, "KORVO-Vori wirklich beenden?");
    EXPECT_EQ(ui->boxes[0].style, plat::vbQuestion | plat::vbYesNo | plat::vbDefaultButton2);
    EXPECT_EQ(ui->boxes[0].title, "");  // the program's title
    EXPECT_EQ(f->Text1.Text, text);
    EXPECT_EQ(f->nsCtrlCalls.List, calls);
    EXPECT_EQ(f->nsCtrlCalls.ListIndex, selected);
    EXPECT_EQ(f->tabErrInfo, 2);
    EXPECT_EQ(f->focusRequests, focusRequests);
    EXPECT_TRUE(f->Visible);  // the window stays open

    ui->answers = {plat::vbYes};
    EXPECT_FALSE(automation::IsRegistered(frmFAILSAFE::kQuitProgId));
    f->cmdEnde_Click();  // not installed: nothing happens
    EXPECT_EQ(ui->boxes.size(), 2u);

    int started = 0;
    struct Quit : automation::Dispatchable {
        explicit Quit(int& n) : n_(n) {}
        const automation::ClassInfo& Class() const override {
            static const automation::ClassInfo info = [] {
                automation::ClassInfo c;
                c.name = "CAppKill";
                c.members.push_back({"Starten", 1, automation::MemberKind::Method, automation::VarType::Void, {}, "",
                                     [](automation::Dispatchable& o, automation::Args&) {
                                         ++static_cast<Quit&>(o).n_;
                                         return automation::Variant();
                                     }});
                c.defined = true;
                return c;
            }();
            return info;
        }
        int& n_;
    };
    automation::RegisterComponent(frmFAILSAFE::kQuitProgId, [&] { return std::make_shared<Quit>(started); });
    ui->answers = {plat::vbYes};
    f->cmdEnde_Click();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(f->Text1.Text, text);
}
