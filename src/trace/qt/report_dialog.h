// The error report window on Qt: a thin dialog over the toolkit-free form
// (trace/report_window.h), the capture of the primary screen and printing
// through Qt's print support. The trace reaches it only through the report
// window factory, which this file registers when it is linked in: with the Qt
// user interface in use an error shows this dialog, otherwise the console
// window prints the error.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "trace/report_window.h"

namespace trace {

// Where a print goes. usePrinters: the default printer when one is set up;
// without one (or with usePrinters off) the page goes to a PDF file in
// pdfFolder ("" = the user's documents folder, else the home folder).
struct QtReportOptions {
    bool usePrinters = true;
    std::string pdfFolder;
};

// The Qt report window (a fresh dialog per error).
std::shared_ptr<ReportWindow> MakeQtReportWindow(QtReportOptions options = {});
// Registers the factory: the Qt window while the Qt user interface is in use,
// none (the console window) otherwise. Done once when this file is linked in.
void RegisterQtReportWindow();

// The pixels of the primary screen from its top left; none when the display
// cannot be captured.
std::optional<ScreenGrab> QtGrabScreen(int32_t width, int32_t height);
// Prints a document; pdfPath receives the file when it went to a PDF.
bool QtPrintDocument(const PrintDocument& doc, const QtReportOptions& options, std::string* pdfPath = nullptr);

}  // namespace trace
