// The error report window: loading, filling, the call sequence, the tabs,
// OK and Abbruch. The printout is in report_print.cpp, the suite mail in
// suite_mail.cpp.
#include "trace/report_window.h"

#include <algorithm>
#include <cmath>

#include "platform/automation/automation.h"
#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/step.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/unicode.h"
#include "platform/vbnum.h"
#include "platform/window_backend.h"
#include "trace/suite_settings.h"
#include "trace/sysinfo.h"
#include "trace/trace.h"

namespace trace {

namespace {

const char* const kCrLf = "\r\n";

// A name of the record as the call sequence shows it: without what a
// trapping handler added after " << ".
std::string BeforeChain(const std::string& s) { return s.substr(0, s.find(" << ")); }

std::string RuntimeErrorText(int32_t number, const std::string& text, int32_t line) {
    std::string s = "Runtime error " + std::to_string(number) + ", " + text;
    if (line >= 1) s += " on line " + std::to_string(line);
    return s;
}

// A stack entry without its depth and indentation: module " : " label " :".
std::string EntryWithoutDepth(std::string entry) {
    std::replace(entry.begin(), entry.end(), '\t', ' ');
    const size_t sep = entry.find(" : ");
    if (sep != std::string::npos) entry.erase(0, sep + 3);
    return plat::Trim(entry);
}

// Remote levels the record holds: 0 to 10, whatever the chain said.
int HeldLevels(const ErrorRecord& r) { return std::clamp<int>(r.levels, 0, kMaxLevels); }

// Entries of the stack copy: the number its element 0 names, within what it holds.
int HeldEntries(const ErrorRecord& r) {
    // An empty stack copy has no entries, not even the count in element 0.
    if (r.stack.empty()) return 0;
    double named = 0;
    plat::Step([&] { named = plat::Val(r.stack[0]); });
    // The named count is clamped to the entries held and to kMaxDepth, and the cast drops a
    // fraction: "2.7" with five entries held gives 2, a negative count 0.
    const double held = double(std::min<size_t>(r.stack.size() - 1, size_t(kMaxDepth)));
    return int(std::clamp(named, 0.0, held));
}

}  // namespace

// ---------------------------------------------------------------------------
// The form

namespace {

// The form's handlers as the view calls them.
class FormEvents : public ReportFormEvents {
public:
    explicit FormEvents(frmFAILSAFE& form) : form_(form) {}
    void Form_Activate() override { form_.Form_Activate(); }
    void Form_Paint() override { form_.Form_Paint(); }
    void tabErrInfo_TabChange(int16_t newTab) override { form_.tabErrInfo_TabChange(newTab); }
    void fsPrint_Click() override { form_.fsPrint_Click(); }
    void nsCtrlContinue_Click() override { form_.nsCtrlContinue_Click(); }
    void cmdEnde_Click() override { form_.cmdEnde_Click(); }

private:
    frmFAILSAFE& form_;
};

}  // namespace

// events_ holds a reference to this form, so the form must stay where it was built; copying is
// deleted.
frmFAILSAFE::frmFAILSAFE(Trace& trace, ReportServices services, ReportView* view)
    : trace_(trace), svc_(std::move(services)), view_(view), events_(std::make_unique<FormEvents>(*this)) {
    tabCaptions = kTabCaptions;
    fsPrint.Caption = "Drucken";
    cmdEnde.Caption = "Abbruch";
}

// Each accessor takes the injected service, or the process's default when that member is null.
plat::Ui& frmFAILSAFE::Ui() const { return svc_.ui ? *svc_.ui : plat::CurrentUi(); }
const plat::Clock& frmFAILSAFE::Clock() const { return svc_.clock ? *svc_.clock : plat::CurrentClock(); }
const plat::FileSystem& frmFAILSAFE::Files() const { return svc_.files ? *svc_.files : plat::Files(); }

// Any exception from the version lookup gives an empty version, so Fill then shows just "V ".
std::string frmFAILSAFE::SuiteVersion() const {
    try {
        return svc_.suiteVersion ? svc_.suiteVersion() : pfSuiteVersion();
    } catch (...) {
        return std::string();
    }
}

void frmFAILSAFE::Sync() {
    if (view_) view_->Sync();
}

void frmFAILSAFE::Request(ReportControl c) {
    focus = c;
    ++focusRequests;
}

void frmFAILSAFE::SelectAllOfText1() {
    Text1.SelStart = 0;
    // SelLength counts characters, not bytes, so a two-byte UTF-8 umlaut counts once.
    Text1.SelLength = int32_t(plat::Utf8Length(Text1.Text));
    ++selectionRequests;
}

// The system information takes time: the screen shows the hourglass meanwhile.
void frmFAILSAFE::CollectSysInfoUnderHourglass() {
    // The hourglass is set and the view synced first so it shows before the slow collection; the
    // pointer is reset in a step of its own afterwards.
    plat::Step([&] {
        Ui().SetMousePointer(plat::vbHourglass);
        Sync();
    });
    plat::Step([&] {
        nsCtrlArgs.Text = svc_.collectSysInfo ? svc_.collectSysInfo() : CollectSysInfo(trace_.Program());
    });
    plat::Step([&] { Ui().SetMousePointer(plat::vbDefault); });
}

void frmFAILSAFE::Form_Load() {
    txtErrInfo.Text = "Ein unvorhergesehener Fehler ist aufgetreten.\r\nFordern Sie Unterst\xC3\xBCtzung an.";
    Caption = Msg(34);
    nsCtrlLabel1.Caption = plat::Trim(Msg(19)) + " ";
    nsCtrlLabel2.Caption = plat::Trim(Msg(30)) + " ";
    nsCtrlLabel4.Caption = Msg(35);
    nsCtrlLabel5.Caption = Msg(36);
    nsCtrlLabel6.Caption = Msg(37);
    nsCtrlLabel7.Caption = Msg(38);
    nsCtrlProjLab.Caption = Msg(61);
    nsCtrlContinue.Caption = Msg(42);
    fsPrint.Caption = "Drucken";
    plat::Step([&] {
        // Centres the window: a 15360-twip-wide screen and a 120-twip frame give width 7950 and
        // Left (15360 - 7950) / 2 = 3705. Without a view the frame counts as 0.
        const auto frame = view_ ? view_->FrameTwips() : std::pair<int32_t, int32_t>{0, 0};
        const int32_t width = kClientWidth + frame.first, height = kClientHeight + frame.second;
        Left = (Ui().ScreenWidthTwips() - width) / 2;
        Top = (Ui().ScreenHeightTwips() - height) / 2;
    });
    tabErrInfo = 0;
    if (view_) view_->Load(*this, *events_);
}

// Numbered from 1 without a leading space; a Trap line and the level-0 Error line take the
// indentation k of the Call line before them.
std::vector<std::string> frmFAILSAFE::CallSequence() const {
    const ErrorRecord& r = trace_.Record();
    std::vector<std::string> out;
    int k = -1;  // indentation
    auto add = [&](const char* kind, const std::string& text) {
        out.push_back(std::to_string(out.size() + 1) + " : " + kind + "\t" + std::string(size_t(std::max(k, 0)), '\t') +
                      text);
    };
    const std::string trapped = BeforeChain(r.module[0]) + " : " + BeforeChain(r.procedure[0]);
    size_t trap = 0;  // index of the last trap line; 0 when there is none
    const int entries = HeldEntries(r);
    for (int j = 1; j <= entries; ++j) {
        const std::string e = EntryWithoutDepth(r.stack[size_t(j)]);
        ++k;
        add("Call", e);
        if (e.find(trapped) != std::string::npos) {
            add("Trap", RuntimeErrorText(r.number[0], r.text[0], r.line[0]));
            trap = out.size() - 1;
        }
    }
    // Call, Trap, Call leaves trap at 1, below the last index 2, so an Error line follows; Call,
    // Call, Trap adds none. With no trap and one Call line, trap 0 equals the last index and none
    // is added either.
    if (!out.empty() && trap < out.size() - 1) add("Error", RuntimeErrorText(r.number[0], r.text[0], 0));
    // Each remote level goes one tab deeper, with a Call line naming source, module and procedure
    // and an Error line with its own line number.
    for (int l = 1; l <= HeldLevels(r); ++l) {
        const size_t i = size_t(l);
        ++k;
        add("Call", BeforeChain(r.source[i]) + " : " + BeforeChain(r.module[i]) + " : " + BeforeChain(r.procedure[i]));
        add("Error", RuntimeErrorText(r.number[i], r.text[i], r.line[i]));
    }
    return out;
}

// Fill selects this line, and CallLinesToSelection prints up to it.
int32_t frmFAILSAFE::FirstRuntimeErrorLine(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("Runtime error") != std::string::npos) return int32_t(i);
    return -1;
}

void frmFAILSAFE::Fill() {
    const ErrorRecord& r = trace_.Record();
    ErrType.Text = r.category[0];
    nsCtrlCalls.List.clear();
    nsCtrlCalls.ListIndex = -1;
    Text1.Text = kPresetUserText;
    ErrModule.Caption = " " + r.module[0];
    errProject.Text = r.source[0];
    ErrProcedure.Caption = " " + r.procedure[0];
    // A line of 0 shows the code pointer instead, as the console window does.
    ErrLine.Caption = r.line[0] == 0 ? " line numbers not used - Code Pointer = " + std::to_string(r.codePointer)
                                     : " " + std::to_string(r.line[0]);
    ErrNo.Caption = " " + std::to_string(r.number[0]);
    errtext.Text.clear();
    const int levels = HeldLevels(r);
    // With levels 1, entry 0 reads "Error 2 - ..." and entry 1 "Error 1 - ...", each ended by CR
    // LF.
    for (int i = 0; i <= levels; ++i)
        errtext.Text += "Error " + std::to_string(levels - i + 1) + " - " + r.text[size_t(i)] + kCrLf;
    nsCtrlCalls.List = CallSequence();
    // With no "Runtime error" line the index is -1 and nothing is selected.
    nsCtrlCalls.ListIndex = FirstRuntimeErrorLine(nsCtrlCalls.List);
    lblKorvoVersion.Caption = "V " + SuiteVersion();
}

int16_t frmFAILSAFE::ShowError() {
    // The view's window is created at the end of Form_Load, before Fill sets the record's values;
    // the modal show comes after both.
    Form_Load();
    Fill();
    Visible = true;
    if (view_) view_->ShowModal();
    const int16_t answer = fsAnswer;
    // What the system information tab held at the end becomes the record's system text.
    trace_.Record().sysText = nsCtrlArgs.Text;
    Visible = false;
    if (view_) view_->Unload();
    return answer;
}

void frmFAILSAFE::Form_Activate() {
    // The trace is set busy while the window is open; OK frees it before its mail.
    plat::Step([&] { trace_.SetBusy(true); });
    plat::Step([&] { Ui().DoEvents(); });
    // Focus and selection only at the first activation: later activations
    // (back from another window) leave what the user was typing alone.
    if (!activated_) {
        activated_ = true;
        Request(ReportControl::Text1);
        SelectAllOfText1();
    }
    // In display mode every activation collects the system information again, not only the first.
    if (trace_.GetSettings().DisplayMode()) CollectSysInfoUnderHourglass();
}

void frmFAILSAFE::Form_Paint() {
    // Only the first paint: it follows the first activation, so the window
    // opens with OK focused and the preset description selected.
    if (painted_) return;
    painted_ = true;
    Request(ReportControl::nsCtrlContinue);
    // An empty selection at 0 puts the caret at the start of the system information.
    nsCtrlArgs.SelStart = 0;
    nsCtrlArgs.SelLength = 0;
    ++argsCaretRequests;
}

void frmFAILSAFE::tabErrInfo_TabChange(int16_t newTab) {
    tabErrInfo = newTab;
    // Back on tab 0 the user text is selected again; tab 3 is emptied and collected afresh.
    if (newTab == 0) {
        SelectAllOfText1();
    } else if (newTab == 3) {
        nsCtrlArgs.Text.clear();
        CollectSysInfoUnderHourglass();
    }
}

std::vector<std::string> frmFAILSAFE::CallLinesToSelection() const {
    std::vector<std::string> out;
    const auto& list = nsCtrlCalls.List;
    for (int32_t i = 0; i <= nsCtrlCalls.ListIndex && size_t(i) < list.size(); ++i) out.push_back(list[size_t(i)]);
    return out;
}

void frmFAILSAFE::nsCtrlContinue_Click() {
    fsAnswer = 0;
    trace_.Record().userText = Text1.Text;
    // Before the mail: its wait is a traced procedure, which would wait for
    // this window while the trace is busy.
    trace_.SetBusy(false);
    Visible = false;
    if (view_) view_->Hide();
    std::string programDirectory;
    plat::Step([&] { programDirectory = svc_.programDirectory ? svc_.programDirectory() : ProgrammVerzeichnis(); });
    // Without a program directory no mail is tried and no message appears.
    if (programDirectory.empty()) return;
    bool sent = false;
    plat::Step([&] { sent = perEmailSenden(); });
    if (!sent) {
        plat::Step([&] { Ui().MsgBox(kMailFailed, plat::vbCritical, ""); });
    }
}

void frmFAILSAFE::cmdEnde_Click() {
    try {
        // The question defaults to No; any answer but Yes returns without quitting.
        if (Ui().MsgBox(kQuitQuestion, plat::vbQuestion | plat::vbYesNo | plat::vbDefaultButton2, "") != plat::vbYes)
            return;
        automation::ObjectRef quit = automation::CreateObject(kQuitProgId);
        if (quit) quit->Call("Starten");
    } catch (...) {
        // No quit component, or it failed: nothing happens.
    }
}

// ---------------------------------------------------------------------------

FormReportWindow::FormReportWindow(std::function<std::unique_ptr<ReportView>()> makeView, ReportServices services)
    : makeView_(std::move(makeView)), svc_(std::move(services)) {}

// Without a view maker, or when it makes no view, the console window reports the error instead.
int FormReportWindow::ShowError(Trace& trace) {
    std::unique_ptr<ReportView> view = makeView_ ? makeView_() : nullptr;
    if (!view) return ConsoleReportWindow().ShowError(trace);
    // Form and view live only for this call, so each error gets a fresh pair.
    frmFAILSAFE form(trace, svc_, view.get());
    return form.ShowError();
}

std::shared_ptr<ReportWindow> MakeReportWindow(ReportWindowParts& parts) {
    ReportServices services;
    // Only the screen grab is set; every other service takes the process's default. Both lambdas
    // keep the parts by reference.
    services.grabScreen = [&parts](int32_t width, int32_t height) { return parts.GrabScreen(width, height); };
    return std::make_shared<FormReportWindow>([&parts] { return parts.MakeView(); }, services);
}

std::shared_ptr<ReportWindow> ReportWindowOfBackend(plat::WindowBackend* backend) {
    if (!backend) return nullptr;
    // The extension is looked up by name and cast to the parts; a backend that does not offer it
    // gives no window.
    auto* parts = static_cast<ReportWindowParts*>(backend->Extension(kReportWindowExtension));
    return parts ? MakeReportWindow(*parts) : nullptr;
}

}  // namespace trace
