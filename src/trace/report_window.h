// The error report window frmFAILSAFE without a toolkit: what its controls
// hold, how it is filled from the error record, and how it answers the user
// (tabs, print, OK with the suite mail, Abbruch with the quit question).
//
// A view shows it: the Qt dialog when a display is present (offered by the
// window module, never included here), a scripted one in tests. The view creates its widgets from the form's state, passes the
// user's actions to the handlers below, and shows the state again afterwards
// (Sync). The console report window of failsafe.h stays for runs without a
// display (tests/support/scripted_report_window.h has the tests' one).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "trace/failsafe.h"
#include "trace/print_layout.h"
#include "trace/printscreen.h"

namespace plat {
class Clock;
class FileSystem;
class Ui;
class WindowBackend;
}  // namespace plat

namespace trace {

// Controls as the window's code sees them.
struct TextBox {
    std::string Text;
    int32_t SelStart = 0;   // characters
    int32_t SelLength = 0;  // characters
};
struct Label {
    std::string Caption;
};
struct ListBox {
    std::vector<std::string> List;
    int32_t ListIndex = -1;  // -1: nothing selected
};

// The controls that take the focus.
enum class ReportControl { None, Text1, ErrType, errProject, errtext, nsCtrlCalls, nsCtrlArgs, fsPrint, nsCtrlContinue, cmdEnde, tabErrInfo };

// The document in character columns (one column per character), each line
// ended by "\n": what a printer with a fixed-width font would show on a page
// of that many columns (0: a page without a right edge).
std::string PrintDocumentText(const PrintDocument& doc, int columns = 0);

class frmFAILSAFE;

// The window's events, as its view delivers them: an interface, so that a view
// made in the window module (which sees no symbol of this library) can call
// them. The form itself stays a plain class, whose controls such a view reads.
class ReportFormEvents {
public:
    virtual ~ReportFormEvents() = default;
    virtual void Form_Activate() = 0;
    virtual void Form_Paint() = 0;
    virtual void tabErrInfo_TabChange(int16_t newTab) = 0;
    virtual void fsPrint_Click() = 0;
    virtual void nsCtrlContinue_Click() = 0;
    virtual void cmdEnde_Click() = 0;
};

// What became of a print: the default printer took it, or, where there is
// none, the view made it a PDF document, which the form stores.
struct Printout {
    bool printed = false;   // the default printer took the document
    std::string pdf;        // without a printer: the document as PDF ("" when none was made)
    std::string pdfFolder;  // the folder it goes to (native form)
};

// What the form needs of the window that shows it.
class ReportView {
public:
    virtual ~ReportView() = default;
    // Form_Load has run: create the window, hidden, from the form's state; the
    // user's actions go to the events.
    virtual void Load(frmFAILSAFE& form, ReportFormEvents& events) = 0;
    // The window's frame around the client area, in twips (width, height).
    virtual std::pair<int32_t, int32_t> FrameTwips() const { return {0, 0}; }
    // Shows the window modally; returns once Hide was called (or the window
    // system ended the display).
    virtual void ShowModal() = 0;
    virtual void Hide() = 0;
    // Shows the form's current state now (inside a handler, before slow work).
    virtual void Sync() = 0;
    // Prints the document on the default printer, or makes it a PDF document.
    virtual Printout Print(const PrintDocument& doc) = 0;
    // The window goes away for good.
    virtual void Unload() = 0;
};

// What the form uses of the outside world; empty members take the process's.
struct ReportServices {
    plat::Ui* ui = nullptr;                        // plat::CurrentUi()
    const plat::Clock* clock = nullptr;            // plat::CurrentClock()
    const plat::FileSystem* files = nullptr;       // plat::Files()
    std::function<std::string()> collectSysInfo;   // CollectSysInfo(the trace's program)
    std::function<std::string()> suiteVersion;     // pfSuiteVersion()
    std::function<std::string()> supportAddress;   // pfSupportAddress()
    std::function<std::string()> programDirectory; // ProgrammVerzeichnis()
    ScreenGrabber grabScreen;                      // none: the screen cannot be captured
    // Starts a program from an argument vector without waiting; -1 when it
    // could not be started (plat::StartProcess).
    std::function<int(const std::vector<std::string>& argv)> startProcess;
    std::string tempFolder;  // parent of the private picture folder ($TMPDIR, else /tmp)
};

class frmFAILSAFE {
public:
    frmFAILSAFE(Trace& trace, ReportServices services, ReportView* view = nullptr);
    frmFAILSAFE(const frmFAILSAFE&) = delete;
    frmFAILSAFE& operator=(const frmFAILSAFE&) = delete;

    // Client area in twips.
    static constexpr int32_t kClientWidth = 7830, kClientHeight = 4785;
    static constexpr const char* kTabCaptions = "Benutzer-Info|Fehlerbeschreibung|Funktionsreihenfolge|Systeminformationen";
    static constexpr const char* kQuitQuestion = "KORVO-Vori wirklich beenden?";
    static constexpr const char* kQuitProgId = "Kv4_2Kil.CAppKill";
    static constexpr const char* kMailProgId = "Kv4_2Std.ckomail";
    static constexpr const char* kMailFailed = "Fehler: E-Mail konnte nicht gesendet werden";
    static constexpr const char* kPrintFailed = "Fehler: Bericht konnte nicht gedruckt werden";

    // The window and its controls.
    std::string Caption;
    int32_t Left = 0, Top = 0;      // twips, set when loaded
    bool Visible = false;
    int MousePointer = 0;           // the window's own pointer (plat::MousePointer)
    TextBox txtErrInfo;
    Label lblKorvoVersion;
    std::string tabCaptions;        // the four captions, separated by "|"
    int16_t tabErrInfo = 0;         // current tab
    TextBox Text1;                  // page 0
    TextBox ErrType, errProject;    // page 1, read-only
    Label ErrModule, ErrProcedure, ErrLine, ErrNo;
    TextBox errtext;
    Label nsCtrlLabel7, nsCtrlProjLab, nsCtrlLabel1, nsCtrlLabel2, nsCtrlLabel4, nsCtrlLabel5, nsCtrlLabel6;
    ListBox nsCtrlCalls;            // page 2
    TextBox nsCtrlArgs;             // page 3
    Label fsPrint, nsCtrlContinue, cmdEnde;
    Picture picPrintScreen;         // hidden: the screen picture of the suite mail
    ReportControl focus = ReportControl::None;
    int16_t fsAnswer = 0;

    // Requests for the view, counted up at each request: the view takes the
    // focus, selects in Text1 or moves the caret of nsCtrlArgs only when the
    // count changed, so a repaint never takes the focus from the user.
    uint32_t focusRequests = 0, selectionRequests = 0, argsCaretRequests = 0;

    // Events of the window.
    void Form_Load();
    void Form_Activate();
    void Form_Paint();
    // True while the window may not close (it is visible).
    bool Form_QueryUnload() const { return Visible; }
    void tabErrInfo_TabChange(int16_t newTab);
    void fsPrint_Click();
    void nsCtrlContinue_Click();
    void cmdEnde_Click();

    // pfShowError's filling (steps 2 to 9), from the trace's error record.
    void Fill();
    // pfShowError: load, fill, show modally, then the answer; the view must
    // be set. Stores the system information text in the error record.
    int16_t ShowError();

    // The call sequence of the error record, and the index of the first line
    // holding "Runtime error" (-1 when none).
    std::vector<std::string> CallSequence() const;
    static int32_t FirstRuntimeErrorLine(const std::vector<std::string>& lines);
    // What the print button prints for the current tab.
    PrintDocument PrintPage();
    // Stores a PDF printout in the folder as "<program>-Fehlerbericht-
    // <yyyymmdd-hhmmss>.pdf" ("-2", "-3" ... added while that name is taken),
    // written under a temporary name and given its name only when whole;
    // returns its path. Raises the file layer's error (61 on a full disk)
    // when it could not be stored, and nothing of it stays behind then.
    std::string StorePrintout(const std::string& folder, const std::string& pdf);
    // The suite mail's text, from the controls as they show.
    std::string MailBody();
    // The suite mail (below); true when it was handed to the mail component.
    bool perEmailSenden();
    // Waits DelayTime milliseconds while letting window messages run.
    void LocalDelay(int32_t& DelayTime);

private:
    plat::Ui& Ui() const;
    const plat::Clock& Clock() const;
    const plat::FileSystem& Files() const;
    std::string SuiteVersion() const;
    void CollectSysInfoUnderHourglass();
    void Request(ReportControl c);
    void SelectAllOfText1();
    void Sync();
    std::vector<std::string> CallLinesToSelection() const;

    Trace& trace_;
    ReportServices svc_;
    ReportView* view_;
    bool activated_ = false;
    bool painted_ = false;
    std::unique_ptr<ReportFormEvents> events_;  // the handlers above, for the view
};

// The report window of the trace over a view: one fresh form and view per error.
class FormReportWindow : public ReportWindow {
public:
    FormReportWindow(std::function<std::unique_ptr<ReportView>()> makeView, ReportServices services = {});
    int ShowError(Trace& trace) override;

private:
    std::function<std::unique_ptr<ReportView>()> makeView_;
    ReportServices svc_;
};

// What the window module offers the report window: a fresh view for each
// error, and the primary screen's pixels for the mail's picture.
class ReportWindowParts {
public:
    virtual std::unique_ptr<ReportView> MakeView() = 0;
    virtual std::optional<ScreenGrab> GrabScreen(int32_t width, int32_t height) = 0;

protected:
    ~ReportWindowParts() = default;
};
// The name the module offers them under (plat::WindowBackend::Extension).
inline constexpr const char* kReportWindowExtension = "trace.report-window";

// The report window over the parts (which must outlive it).
std::shared_ptr<ReportWindow> MakeReportWindow(ReportWindowParts& parts);
// The report window of a window backend that offers the parts; nullptr otherwise.
std::shared_ptr<ReportWindow> ReportWindowOfBackend(plat::WindowBackend* backend);

}  // namespace trace
