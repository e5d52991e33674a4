// The report window's printout on a page with a right edge: what passes it
// is wrapped and indented under its own start, the indentation of a deep call
// list is capped, nothing is lost; and the PDF that stands in for a printer,
// written whole or not at all, its failure said as the mail's is.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "platform/unicode.h"
#include "report_window_fixture.h"

using namespace trace_test;
using trace::frmFAILSAFE;

namespace {

trace::PrintDocument Doc(std::vector<std::vector<std::string>> statements) {
    trace::PrintDocument d;
    d.statements = std::move(statements);
    return d;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The text without blanks, TABs and line breaks: what must all be on the page.
std::string Letters(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

// On a page of 60 columns: a line that does not fit goes on under its own
// start, after its last blank that fits, else between characters.
TEST(PrintLayout, WrapsAtTheRightMarginUnderItsOwnStart) {
    struct Case {
        const char* name;
        std::vector<std::string> items;
        std::string text;
    };
    const std::string word70 = std::string(70, 'x');
    const std::vector<Case> cases = {
        {"a text that fits", {"Beim Kopieren"}, "Beim Kopieren\n"},
        {"exactly the width", {std::string(60, 'a')}, std::string(60, 'a') + "\n"},
        {"after the last blank that fits",
         {"Ich habe den Katalog 2026 installiert und dann die Kapitel der Normpositionen kopiert"},
         "Ich habe den Katalog 2026 installiert und dann die Kapitel \n"
         "der Normpositionen kopiert\n"},
        {"a word longer than the line", {word70}, std::string(60, 'x') + "\n" + std::string(10, 'x') + "\n"},
        {"a value under its zone",
         {"Procedure ", "Property (Get) gStammDir " + word70},
         "Procedure     Property (Get) gStammDir \n"
         "              " + std::string(46, 'x') + "\n"
         "              " + std::string(24, 'x') + "\n"},
        {"characters beyond ASCII count as one column each",
         {std::string(58, 'a') + " \xC3\xBC\xC3\xBC\xC3\xBC"},
         std::string(58, 'a') + " \n\xC3\xBC\xC3\xBC\xC3\xBC\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trace::PrintDocumentText(Doc({c.items}), 60), c.text);
    }
}

// The indentation of a deep call line stops at the last zone in the left
// half of the page (column 28 of 60); the text after it wraps under it, and
// zone moves after text still go to the next zone.
TEST(PrintLayout, DeepIndentationIsCappedAndTheTextWrapsUnderIt) {
    const auto doc = Doc({
        {"1 : Call\tlodrin : Sub Main :"},
        {"2 : Call\t\tCLodrin : Function KapKopieren :"},
        {"3 : Call\t\t\tCKorIni : Property (Get) gStammDir :"},
        {"40 : Call" + std::string(40, '\t') + "Modul040 : Sub Prozedur040 : mit einem langen Namen"},
        {"a\tb\tc"},
    });
    EXPECT_EQ(trace::PrintDocumentText(doc, 60),
              "1 : Call      lodrin : Sub Main :\n"
              "2 : Call                    CLodrin : Function KapKopieren :\n"
              "3 : Call                    CKorIni : Property (Get) \n"
              "                            gStammDir :\n"
              "40 : Call                   Modul040 : Sub Prozedur040 : \n"
              "                            mit einem langen Namen\n"
              "a             b             c\n");
    // Without a right edge nothing changes: zones every 14 columns.
    EXPECT_EQ(Lines(trace::PrintDocumentText(doc))[3],
              "40 : Call" + std::string(14 * 40 - 9, ' ') + "Modul040 : Sub Prozedur040 : mit einem langen Namen");
}

// Whatever the page's width, every line stays within it and every character
// of the document is printed, in order.
TEST(PrintLayout, NothingIsLostOnAnyWidth) {
    std::vector<std::vector<std::string>> statements = {
        {"\r\n"},
        {"Eine Beschreibung mit sehr langen W\xC3\xB6rtern: Donaudampfschifffahrtsgesellschaftskapit\xC3\xA4n und so "
         "weiter, bis der Text weit \xC3\xBC" "ber den Rand reicht.\r\nZweite Zeile\tmit Tab"},
        {"Procedure ", "Sub " + std::string(300, 'p')},
        {"KORVO Version", "2026.1"},
    };
    for (int level = 1; level <= 30; ++level)
        statements.push_back({std::to_string(level) + " : Call" + std::string(size_t(level), '\t') + "Modul" +
                              std::to_string(level) + " : Sub Prozedur" + std::to_string(level) + " :"});
    const auto doc = Doc(statements);
    std::string all;
    for (const auto& st : statements)
        for (const auto& item : st) all += item;
    for (int columns : {20, 33, 60, 80, 132}) {
        SCOPED_TRACE(columns);
        const std::string text = trace::PrintDocumentText(doc, columns);
        for (const auto& l : Lines(text)) EXPECT_LE(plat::Utf8Length(l), size_t(columns)) << l;
        EXPECT_EQ(Letters(text), Letters(all));
    }
}

namespace {

class ReportPrint : public ReportWindowFixture {
protected:
    // A form over a view whose prints give `printout`.
    std::unique_ptr<frmFAILSAFE> Form(const trace::Printout& printout) {
        Wire();
        FailingTop(30);
        printLog = std::make_shared<ViewLog>();
        printLog->printout = printout;
        printView = std::make_unique<FakeView>(printLog);
        auto f = std::make_unique<frmFAILSAFE>(trace::Default(), services, printView.get());
        f->Form_Load();
        f->Fill();
        return f;
    }
    static trace::Printout Pdf(const std::string& folder, const std::string& bytes) {
        trace::Printout p;
        p.pdf = bytes;
        p.pdfFolder = folder;
        return p;
    }
    std::shared_ptr<ViewLog> printLog;
    std::unique_ptr<FakeView> printView;
    TempFolder documents;
};

// The pages of a PDF made in one piece, as a writer would give them.
const std::string kPdf = "%PDF-1.4\n" + std::string(20000, '%') + "\n%%EOF\n";

}  // namespace

// Without a printer the PDF goes into the folder under the program's name
// and the time, whole; a second one beside it, numbered.
TEST_F(ReportPrint, PdfIsStoredWholeUnderItsName) {
    auto f = Form(Pdf(documents.path(), kPdf));
    f->fsPrint_Click();
    f->fsPrint_Click();
    EXPECT_EQ(Listing(documents.path()), (std::vector<std::string>{"Lodrin4-Fehlerbericht-20261214-102030-2.pdf",
                                                                   "Lodrin4-Fehlerbericht-20261214-102030.pdf"}));
    EXPECT_EQ(ReadBytes(documents / "Lodrin4-Fehlerbericht-20261214-102030.pdf"), kPdf);
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(f->MousePointer, plat::vbDefault);
}

// A printout that did not come about is said, as a mail that did not go is:
// a printer that refused it, a PDF that could not be made or stored.
TEST_F(ReportPrint, AFailedPrintoutShowsTheFailureBox) {
    struct Case {
        const char* name;
        trace::Printout printout;
    };
    const std::vector<Case> cases = {
        {"the printer refused it", trace::Printout{}},
        {"a PDF into a folder that is not there", Pdf(documents / "fehlt", kPdf)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->boxes.clear();
        auto f = Form(c.printout);
        f->fsPrint_Click();
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].prompt, "Fehler: Bericht konnte nicht gedruckt werden");
        EXPECT_EQ(ui->boxes[0].style, plat::vbCritical);
        EXPECT_EQ(ui->boxes[0].title, "");  // the program's title
        EXPECT_EQ(f->MousePointer, plat::vbDefault);
    }
    EXPECT_EQ(Listing(documents.path(), true), std::vector<std::string>{});
}

// On a full disk (here: a file-size limit of 4,096 bytes, SIGXFSZ ignored, as
// the programs run) no piece of the PDF stays behind and the box says so. In
// a child process, which alone gets the limit.
TEST_F(ReportPrint, FullDiskLeavesNoPieceAndSaysSo) {
    auto f = Form(Pdf(documents.path(), kPdf));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {4096, 4096};
        std::string said = "no limit";
        if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) {
            f->fsPrint_Click();
            said.clear();
            for (const auto& b : ui->boxes) said += b.prompt + "|" + std::to_string(b.style) + "\n";
        }
        (void)!::write(pipeEnds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(said, "Fehler: Bericht konnte nicht gedruckt werden|" + std::to_string(plat::vbCritical) + "\n");
    EXPECT_EQ(Listing(documents.path(), true), std::vector<std::string>{});
}
