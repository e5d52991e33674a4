// The report window's printout: what the print button prints for the
// current tab, how it is laid out in character columns, and the PDF file that
// stands in for a printer where there is none.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/step.h"
#include "platform/ui.h"
#include "platform/unicode.h"
#include "trace/report_window.h"

namespace trace {

namespace {

const char* const kCrLf = "\r\n";
// Names tried for one printout before the file layer's answer is given up on.
constexpr int kMaxPrintoutNames = 100;

}  // namespace

std::string PrintDocumentText(const PrintDocument& doc, int columns) {
    std::vector<std::string> lines;
    std::vector<size_t> widths;
    const int count = LayOutPrintDocument(
        doc, kPrintZoneChars, [](const std::string& s) { return double(plat::Utf8Length(s)); },
        [&](int line, double x, const std::string& text) {
            const size_t l = size_t(line);
            if (l >= lines.size()) {
                lines.resize(l + 1);
                widths.resize(l + 1, 0);
            }
            const size_t column = size_t(x);
            if (column > widths[l]) lines[l].append(column - widths[l], ' ');
            lines[l] += text;
            widths[l] = column + plat::Utf8Length(text);
        },
        double(std::max(columns, 0)));
    lines.resize(size_t(count));
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

PrintDocument frmFAILSAFE::PrintPage() {
    PrintDocument d;
    d.docName = trace_.Program().name;
    d.fontSize = 10;
    auto print = [&](std::vector<std::string> items) { d.statements.push_back(std::move(items)); };
    if (tabErrInfo == 3) {
        print({nsCtrlArgs.Text});
        return d;
    }
    print({kCrLf});
    print({Text1.Text});
    print({kCrLf});
    print({nsCtrlLabel7.Caption, ErrType.Text});
    print({nsCtrlProjLab.Caption, errProject.Text});
    print({nsCtrlLabel1.Caption, ErrModule.Caption});
    print({nsCtrlLabel2.Caption, ErrProcedure.Caption});
    print({nsCtrlLabel4.Caption, ErrLine.Caption});
    print({nsCtrlLabel5.Caption, ErrNo.Caption});
    print({"KORVO Version", SuiteVersion()});
    print({kCrLf});
    if (plat::Utf8Length(errtext.Text) >= 81) {
        const std::string first = plat::Utf8Left(errtext.Text, 80);
        print({first});
        print({errtext.Text.substr(first.size())});
    } else {
        print({nsCtrlLabel6.Caption, errtext.Text});
    }
    print({kCrLf});
    for (const auto& line : CallLinesToSelection()) print({line});
    return d;
}

void frmFAILSAFE::fsPrint_Click() {
    MousePointer = plat::vbHourglass;
    plat::Step([&] { Sync(); });
    // The original ignored every failure of a print; a printout that did not
    // come about is said, as a mail that did not go is.
    bool done = true;
    if (view_) {
        done = false;
        plat::Step([&] {
            const Printout out = view_->Print(PrintPage());
            if (out.printed) {
                done = true;
            } else if (!out.pdf.empty()) {
                StorePrintout(out.pdfFolder, out.pdf);
                done = true;
            }
        });
    }
    MousePointer = plat::vbDefault;
    plat::Step([&] { Sync(); });
    if (!done) plat::Step([&] { Ui().MsgBox(kPrintFailed, plat::vbCritical, ""); });
}

std::string frmFAILSAFE::StorePrintout(const std::string& folder, const std::string& pdf) {
    const plat::LocalTime t = Clock().Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string dir = folder;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    const std::string base = dir + "/" + trace_.Program().name + "-Fehlerbericht-" + stamp;
    for (int n = 1;; ++n) {
        const std::string path = base + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".pdf";
        try {
            // A new file only: a printout never replaces a file that stands there.
            std::unique_ptr<plat::FileWriter> w = Files().CreateNew(path);
            w->Write(pdf.data(), pdf.size());
            w->Commit();
            return path;
        } catch (const plat::RtError& e) {
            if (e.number != plat::errFileExists || n >= kMaxPrintoutNames) throw;
        }
    }
}

}  // namespace trace
