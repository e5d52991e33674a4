// The error report: its text (report file and mail attachment), the report
// mail, and the console report window.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/codepage.h"
#include "platform/consoletext.h"
#include "platform/files.h"
#include "platform/mail.h"
#include "platform/step.h"
#include "platform/text.h"
#include "platform/vbnum.h"
#include "platform/window_ui.h"
#include "trace/failsafe.h"
#include "trace/report_window.h"
#include "trace/sysinfo.h"

namespace trace {

namespace {

// Every line of the report text ends in CR LF, whatever the platform the trace runs on.
const char* const kCrLf = "\r\n";

// Keeps only what stands before the first " << ", e.g. "modA << modB" gives "modA"; a text without
// that separator comes back whole.
std::string CutChain(const std::string& s) {
    size_t p = s.find(" << ");
    return p == std::string::npos ? s : s.substr(0, p);
}

// A line whose text starts in the second print zone (column 15).
std::string ZoneLine(const std::string& text) { return std::string(14, ' ') + text + kCrLf; }

// Label in the second print zone, value in the next zone after it.
std::string DetailLine(const std::string& label, const std::string& value) {
    // Example: label "Line" makes s 18 characters long, so next is (18 / 14 + 1) * 14 = 28 and ten
    // spaces follow. A label ending exactly on a zone edge gets a whole zone of 14 spaces, so
    // label and value never touch.
    std::string s = std::string(14, ' ') + label;
    size_t col = s.size();  // 0-based position of the next character
    size_t next = (col / 14 + 1) * 14;
    s.append(next - col, ' ');
    return s + value + kCrLf;
}

// TreeLine(3, "Call", 1, "x") gives " 3 : Call\t\tx"; a negative tab count adds no tabs.
std::string TreeLine(int n, const char* kind, int tabs, const std::string& text) {
    return " " + std::to_string(n) + " : " + kind + "\t" + std::string(size_t(std::max(tabs, 0)), '\t') + text;
}

std::string RuntimeError(int32_t number, const std::string& text, int32_t line) {
    std::string s = "Runtime error " + std::to_string(number) + ", " + text;
    if (line > 0) s += " on line " + std::to_string(line);
    return s;
}


}  // namespace

// Local call stack first, each held entry one tab deeper than the one before; an entry holding the
// level-0 "module : procedure" pair is followed by a Trap line. Each remote level then adds a Call
// and an Error line.
std::vector<std::string> Trace::CallTreeLines() const {
    const ErrorRecord& r = record_;
    std::vector<std::string> out;
    const int levels = std::max(0, std::min<int>(r.levels, kMaxLevels));
    const std::string m0 = CutChain(r.module[0]);
    const std::string l0 = CutChain(r.procedure[0]);
    const std::string needle = m0 + " : " + l0;
    int N = 0, D = -1, T = 0;
    int count = 0;
    // Element 0 names how many entries follow; the count is clamped to kMaxDepth and to what the
    // vector holds, e.g. "7" with four elements gives 3.
    if (!r.stack.empty()) count = int(plat::Val(r.stack[0]));
    count = std::max(0, std::min({count, kMaxDepth, int(r.stack.size()) - 1}));
    for (int k = 1; k <= count; ++k) {
        // Tabs become spaces and everything through the first " : " goes, e.g. "3 :\tmodA : Main
        // :" becomes "modA : Main :" after trimming.
        std::string S = r.stack[size_t(k)];
        for (auto& c : S)
            if (c == '\t') c = ' ';
        size_t p = S.find(" : ");
        if (p != std::string::npos) S = S.substr(p + 3);
        S = plat::Trim(S);
        ++D;
        out.push_back(TreeLine(N + 1, "Call", D, S));
        ++N;
        if (S.find(needle) != std::string::npos) {
            ++D;
            T = N;
            out.push_back(TreeLine(N + 1, "Trap", N, RuntimeError(r.number[0], r.text[0], r.line[0])));
            ++N;
        }
    }
    // T is the index of the last Trap line (0 without one). An Error line follows when lines come
    // after that trap, or, without a trap, when there are at least two Call lines; a lone Call
    // line gets none.
    if (T < N - 1) {
        out.push_back(TreeLine(N + 1, "Error", D, RuntimeError(r.number[0], r.text[0], 0)));
        ++N;
    }
    for (int i = 1; i <= levels; ++i) {
        size_t li = size_t(i);
        std::string S = CutChain(r.source[li]) + " : " + CutChain(r.module[li]) + " : " + CutChain(r.procedure[li]);
        ++D;
        out.push_back(TreeLine(N + 1, "Call", D, S));
        ++N;
        out.push_back(TreeLine(N + 1, "Error", D, RuntimeError(r.number[li], r.text[li], r.line[li])));
        ++N;
    }
    return out;
}

std::string Trace::ReportText() const {
    const ErrorRecord& r = record_;
    const plat::ProgramInfo& p = Program();
    std::string out;
    auto line = [&](const std::string& s) { out += s + kCrLf; };
    const plat::LocalTime now = Clock().Now();
    line(Msg(20, now, p));
    line(std::string(65, '*'));
    line(Msg(62, now, p));
    line(Msg(27));
    const int levels = std::max(0, std::min<int>(r.levels, kMaxLevels));
    // Level 0 is the local error and levels 1 to levels the remote ones, so levels + 1 blocks are
    // written, starting at "Error 0".
    for (int i = 0; i <= levels; ++i) {
        size_t li = size_t(i);
        line("Error " + std::to_string(i));
        out += DetailLine(Msg(38), r.category[li]);
        out += DetailLine(plat::Trim(Msg(61)) + " ", r.source[li]);
        out += DetailLine(plat::Trim(Msg(19)) + " ", r.module[li]);
        out += DetailLine(plat::Trim(Msg(30)) + " ", r.procedure[li]);
        out += DetailLine(Msg(35), std::to_string(r.line[li]));
        out += DetailLine(Msg(36), std::to_string(r.number[li]));
        out += DetailLine(Msg(37), r.text[li]);
        line("");
        line(Msg(28));
        line("");
    }
    line("");
    line(Msg(28));
    for (const auto& l : CallTreeLines()) out += ZoneLine(l);
    line("");
    line(Msg(29));
    line(r.sysText);
    line("User Said");
    out += ZoneLine(r.userText);
    line(Msg(31, now, p));
    return out;
}

void Trace::WriteReport() {
    // An empty report path becomes "fsError.log" and stays set in the settings for later reports.
    if (settings_.reportPath.empty()) settings_.reportPath = "fsError.log";
    // The whole text is converted from UTF-8 to code page 1252 before it is appended.
    plat::Step([&] {
        // One append: a file that cannot be opened gets no line at all.
        Files().Append(settings_.reportPath, plat::Utf8ToCp1252(ReportText()));
    });
}

void Trace::MailReport() {
    // The report goes to a fresh private temporary file (never a fixed name in
    // the current folder, where another user or a stale file could interfere)
    // and is attached under the name the recipient sees.
    std::string base = svc_.tempFolder;
    // $TMPDIR is taken only when it is an absolute path; unset, empty or relative gives /tmp.
    if (base.empty()) {
        const char* t = std::getenv("TMPDIR");
        base = (t && *t == '/') ? t : "/tmp";
    }
    std::unique_ptr<plat::PrivateTempFile> temp;
    plat::Step([&] { temp = Files().CreatePrivateTemp(base, "lodrin4-fserror-"); });
    // No private file could be made: no report is written and no mail goes.
    if (!temp) return;
    const std::string& file = temp->Path();

    // WriteReport appends to the report path, so pointing it at the temporary file puts the report
    // into the attachment; the kept path is put back after the step.
    const std::string kept = settings_.reportPath;
    settings_.reportPath = file;
    // What the mailer notices goes to the trace once the report path is its
    // own again (the capture output shares the report file).
    std::vector<std::string> notes;
    plat::Step([&] {
        WriteReport();
        const std::string name = Program().name;
        plat::MailMessage m;
        m.to.push_back(settings_.mailAddress);
        m.subject = "Remote Error Report From " + name;
        m.body = "NuMega FailSafe reports error " + std::to_string(record_.number[0]) + " (" + record_.text[0] + ")" +
                 " occured in " + name + ". The attached log file has complete details.";
        // The recipient sees fserror.log, declared in the code page WriteReport converts to.
        m.attachments.push_back({file, "fserror.log", "text/plain; charset=windows-1252"});
        m.date = Clock().Now();
        m.fromName = name;
        m.note = [&notes](const std::string& line) { notes.push_back(line); };
        // A mailer from the services takes precedence over the process's current one.
        const plat::Mailer& mailer = svc_.mailer ? *svc_.mailer : plat::CurrentMailer();
        mailer.Send(m);  // its result is not examined
    });
    settings_.reportPath = kept;
    for (const auto& line : notes) plat::Step([&] { WriteLine(prefix_ + "mail: " + line + "\r\n"); });
}

// ---------------------------------------------------------------------------
// Report windows

int ConsoleReportWindow::ShowError(Trace& trace) {
    // The trace stays busy while the report goes out and is freed again before returning.
    trace.SetBusy(true);
    ErrorRecord& r = trace.Record();
    std::string s;
    s += Msg(34) + "\n";
    s += "Ein unvorhergesehener Fehler ist aufgetreten.\nFordern Sie Unterst\xC3\xBCtzung an.\n";
    auto row = [&](const std::string& label, const std::string& value) {
        std::string l = label;
        // Labels are padded to 14 columns so values line up; a longer label is not cut.
        if (l.size() < 14) l.append(14 - l.size(), ' ');
        s += l + value + "\n";
    };
    row(Msg(38), r.category[0]);
    row(Msg(61), r.source[0]);
    row(plat::Trim(Msg(19)) + " ", " " + r.module[0]);
    row(Msg(30) + " ", " " + r.procedure[0]);
    row(Msg(35), r.line[0] != 0 ? " " + std::to_string(r.line[0])
                                : " line numbers not used - Code Pointer = " + std::to_string(r.codePointer));
    row(Msg(36), " " + std::to_string(r.number[0]));
    const int levels = std::max(0, std::min<int>(r.levels, kMaxLevels));
    // Texts are numbered from the last level down: with levels 2, entries 0, 1 and 2 show as Error
    // 3, 2 and 1.
    for (int i = 0; i <= levels; ++i)
        row(i == 0 ? Msg(37) : std::string(), "Error " + std::to_string(levels - i + 1) + " - " + r.text[size_t(i)]);
    // The first character of each tree line, the space TreeLine puts in front, is dropped.
    for (const auto& l : trace.CallTreeLines()) s += (l.size() > 1 ? l.substr(1) : l) + "\n";
    // The record carries texts from data (file names, descriptions): plain text only.
    std::cerr << plat::ConsoleText(s) << std::flush;
    // The console takes no input, so the preset text stands as the user's words; system
    // information is gathered only in display mode.
    r.userText = kPresetUserText;
    r.sysText.clear();
    if (trace.GetSettings().DisplayMode()) {
        plat::Step([&] { r.sysText = CollectSysInfo(trace.Program()); });
    }
    trace.SetBusy(false);
    return 0;
}

// No backend, or one without the report window extension, falls back to the console window.
std::shared_ptr<ReportWindow> DefaultReportWindow() {
    // With windows, the dialog the window module offers.
    if (auto w = ReportWindowOfBackend(plat::CurrentWindowBackend())) return w;
    return std::make_shared<ConsoleReportWindow>();
}

}  // namespace trace
