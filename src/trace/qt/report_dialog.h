// The error report window on Qt: a thin dialog over the toolkit-free form
// (trace/report_window.h), the capture of the primary screen and printing
// through Qt's print support. The window module offers them to the trace as
// its report window parts, so an error shows this dialog while windows are in
// use and the console window prints it otherwise.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/qt_backend.h"
#include "trace/report_window.h"

namespace trace::qt {

// Where a print goes. usePrinters: the default printer when one is set up;
// without one (or with usePrinters off) the page goes to a PDF file in
// pdfFolder ("" = the user's documents folder, else the home folder), which
// the form writes.
struct ReportOptions {
    bool usePrinters = true;
    std::string pdfFolder;
};

// The dialog (a fresh one per error) and the screen capture.
class ReportParts : public ReportWindowParts {
public:
    explicit ReportParts(ReportOptions options = {}) : options_(std::move(options)) {}
    std::unique_ptr<ReportView> MakeView() override;
    std::optional<ScreenGrab> GrabScreen(int32_t width, int32_t height) override;

private:
    ReportOptions options_;
};

// Offers the report window parts through the backend.
void AddReportWindow(plat::qt::QtBackend& backend);

// Prints a document on the default printer, or, without one, makes it a PDF
// document (A4) for the folder of the options.
Printout PrintReport(const trace::PrintDocument& doc, const ReportOptions& options);

}  // namespace trace::qt
