// report.cpp: error interception, the report file (golden), the report mail
// through the outbox, the remote error chain.
#include <cstdlib>
#include <filesystem>

#include "platform/codepage.h"
#include "platform/mail.h"
#include "support/mail_text.h"
#include "trace_test_util.h"

using namespace trace_test;
using testutil::Base64Decode;

namespace {

// Read by Inner at statement 30; any nonzero value makes it raise, and the fixture sets it back to
// 1 before each test.
int gFail = 1;

// Three nested traced procedures; the innermost fails in statement 30.
int Inner() {
    // r is 2 after statement 20, so when statement 30 raises, Inner returns 2; its catch only
    // reports, and Mid and Top pass that 2 on, which is why the tests expect Top() == 2.
    int r = 0;
    trace::Proc fs("CKorIni", "Property (Get) gStammDir");
    try {
        fs.at(10);
        r = 1;
        fs.at(20);
        r = 2;
        fs.at(30);
        if (gFail) plat::Raise(plat::errFileNotFound);
        fs.at(40);
        r = 3;
    } catch (...) {
        // Called from inside the handler, while the caught exception is still the current one.
        fs.fail();
    }
    return r;
}
int Mid() {
    int r = 0;
    trace::Proc fs("CLodrin", "Function KapKopieren");
    try {
        fs.at(10);
        r = Inner();
    } catch (...) {
        fs.fail();
    }
    return r;
}
int Top() {
    int r = 0;
    trace::Proc fs("lodrin", "Sub Main");
    try {
        fs.at(10);
        r = Mid();
    } catch (...) {
        fs.fail();
    }
    return r;
}

class Report : public TraceFixture {
protected:
    void SetUp() override {
        TraceFixture::SetUp();
        gFail = 1;
        // The user text holds a non-ASCII letter in UTF-8, so the report must carry it through to
        // the file and to the CP1252 attachment of the mail test.
        window->userText = "Ich habe den Katalog f\xC3\xBCr 2026 installiert.";
        window->sysText = "Application running on computer testhost\r\n   Title...............Lodrin4\r\n";
    }
};

}  // namespace

// The report file byte for byte. The program folder is a temporary folder, so
// the golden file holds "@PROGDIR@" in its place.
TEST_F(Report, ReportFileMatchesGoldenFile) {
    // Settings are written before Wire; each later Ini is followed by another Wire, as in the
    // second run of the recipients test.
    Ini("[log file]\r\nWrite To Disk=1\r\nLog File=report.log\r\n");
    Wire();
    EXPECT_EQ(Top(), 2);
    std::string bytes = ReadBytes(prog / "report.log");
    ASSERT_FALSE(bytes.empty());
    const std::string folder = prog.path();
    // The search restarts at 0 each time, which ends because "@PROGDIR@" never contains the folder
    // path; every occurrence is replaced before the comparison.
    for (size_t p; (p = bytes.find(folder)) != std::string::npos;) bytes.replace(p, folder.size(), "@PROGDIR@");
    const std::string expected = testutil::GoldenFile("trace/error_report.log", bytes);
    ASSERT_FALSE(expected.empty()) << "missing tests/golden/trace/error_report.log";
    EXPECT_EQ(bytes, expected);
    // Every line ends with CR LF.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            // i > 0 is tested first so that an LF as the very first byte fails instead of reading
            // before the buffer.
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "at byte " << i;
        }
    }
}

TEST_F(Report, ReportIsAppendedForEachError) {
    // Without a Log File key the report goes to error.log in the program folder, as the read below
    // shows.
    Ini("[log file]\r\nWrite To Disk=1\r\n");
    Wire();
    Top();
    Top();
    const std::string bytes = ReadBytes(prog / "error.log");
    size_t count = 0;
    // ++p steps past each match so it is not counted twice; two calls to Top giving two starts
    // shows the file is appended to, not overwritten.
    for (size_t p = 0; (p = bytes.find("- start FailSafe client", p)) != std::string::npos; ++p) ++count;
    EXPECT_EQ(count, 2u);
}

TEST_F(Report, ReportToMissingFolderIsSkipped) {
    // The folder "missing" does not exist: no report is written, no folder is created, and Top
    // still returns 2.
    Ini("[log file]\r\nWrite To Disk=1\r\nLog File=" + prog.path() + "/missing/r.log\r\n");
    Wire();
    EXPECT_EQ(Top(), 2);
    EXPECT_EQ(Listing(prog.path()), std::vector<std::string>{"FSCLIENT.INI"});
}

TEST_F(Report, CallTreeEdgeCases) {
    Wire();
    auto& t = trace::Default();
    auto& r = t.Record();
    // Clears whatever the record held before the fields are set by hand.
    r = trace::ErrorRecord{};
    r.number[0] = 53;
    r.text[0] = "File not found";
    r.module[0] = "B";
    r.procedure[0] = "Sub Y";
    r.line[0] = 40;
    // The failing procedure on top at depth 3.
    r.stack = {"3", "1 : A : Sub X : ", "2 : \tC : Sub Z : ", "3 : \t\tB : Sub Y : "};
    EXPECT_EQ(t.CallTreeLines(), (std::vector<std::string>{
                                     " 1 : Call\t" "A : Sub X :",
                                     " 2 : Call\t\t" "C : Sub Z :",
                                     " 3 : Call\t\t\t" "B : Sub Y :",
                                     " 4 : Trap\t\t\t\t" "Runtime error 53, File not found on line 40",
                                 }));
    // Not on the stack: one Error line indented like the last Call line.
    r.module[0] = "Q";
    r.line[0] = 0;
    r.stack = {"2", "1 : A : Sub X : ", "2 : \tC : Sub Z : "};
    EXPECT_EQ(t.CallTreeLines(), (std::vector<std::string>{
                                     " 1 : Call\t" "A : Sub X :",
                                     " 2 : Call\t\t" "C : Sub Z :",
                                     " 3 : Error\t\t" "Runtime error 53, File not found",
                                 }));
    // Exactly one entry: no Error line; an empty stack: no lines.
    r.stack = {"1", "1 : A : Sub X : "};
    // One entry and no match: the tree is that single Call line.
    EXPECT_EQ(t.CallTreeLines().size(), 1u);
    r.stack = {"0"};
    EXPECT_TRUE(t.CallTreeLines().empty());
    // Deeper calls after the trap: the Error line comes last.
    r.module[0] = "A";
    r.procedure[0] = "Sub X";
    r.stack = {"2", "1 : A : Sub X : ", "2 : \tC : Sub Z : "};
    EXPECT_EQ(t.CallTreeLines(), (std::vector<std::string>{
                                     " 1 : Call\t" "A : Sub X :",
                                     " 2 : Trap\t\t" "Runtime error 53, File not found",
                                     " 3 : Call\t\t\t" "C : Sub Z :",
                                     " 4 : Error\t\t\t" "Runtime error 53, File not found",
                                 }));
}

TEST_F(Report, MailGoesToOutboxWithAttachmentAndLeavesNoTemporaryFile) {
    TempFolder data, config;
    // The XDG variables send the outbox and configuration lookups into temporary folders, so the
    // mail is found under data/lodrin4/outbox.
    ScopedEnv xdgData("XDG_DATA_HOME", data.path());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path());
    Ini("[email]\r\nAddress=support@example.com\r\n");
    Wire();
    EXPECT_EQ(Top(), 2);
    const std::string outbox = data / "lodrin4/outbox";
    const auto files = Listing(outbox);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".eml");
    const std::string mail = ReadBytes(outbox + "/" + files[0]);
    EXPECT_NE(mail.find("To: support@example.com\r\n"), std::string::npos);
    EXPECT_NE(mail.find("Subject: Remote Error Report From Lodrin4\r\n"), std::string::npos);
    EXPECT_NE(mail.find("filename=\"fserror.log\""), std::string::npos);
    std::string body = mail;  // without the soft line breaks of quoted-printable
    // Quoted-printable soft breaks "=\r\n" are removed so that the body sentence matches in one
    // piece however it was wrapped.
    for (size_t q; (q = body.find("=\r\n")) != std::string::npos;) body.erase(q, 3);
    EXPECT_NE(body.find("\r\n\r\nNuMega FailSafe reports error 53 (File not found) occured in Lodrin4. The attached log "
                        "file has complete details.\r\n"),
              std::string::npos);
    // The attachment is the report.
    const std::string mark = "Content-Transfer-Encoding: base64\r\n\r\n";
    size_t p = mail.find(mark);
    ASSERT_NE(p, std::string::npos);
    p += mark.size();
    // Base64 text never contains '-', so the first "--" after the mark is the closing boundary.
    size_t end = mail.find("--", p);
    std::string report = Base64Decode(mail.substr(p, end - p));
    // The attachment is the report text converted to CP1252, not the UTF-8 text itself.
    EXPECT_EQ(report, plat::Utf8ToCp1252(trace::Default().ReportText()));
    // No temporary file anywhere, no report file in the program folder.
    EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
    EXPECT_EQ(Listing(prog.path()), std::vector<std::string>{"FSCLIENT.INI"});
    EXPECT_EQ(Listing(data.path(), true),
              (std::vector<std::string>{"lodrin4", "lodrin4/outbox", "lodrin4/outbox/" + files[0]}));
}

// Recipients of the report mail that are no address are left out, and a
// mail without any is not written: the trace's file says so, after the
// report the mail carries (the capture output shares that file).
TEST_F(Report, RecipientsLeftOutGoToTheTraceNotIntoTheReport) {
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path());
    const std::string settings =
        "[log file]\r\nWrite To Disk=1\r\nCapture To Disk=1\r\n[preferences]\r\nSilent Run=1\r\n[email]\r\nAddress=";
    Ini(settings + "keine adresse; a@example.com\r\n");
    Wire();
    Top();
    const auto files = Listing(data / "lodrin4/outbox");
    ASSERT_EQ(files.size(), 1u);
    const std::string mail = ReadBytes(data / ("lodrin4/outbox/" + files[0]));
    EXPECT_NE(mail.find("To: a@example.com\r\n"), std::string::npos);
    const std::string mark = "Content-Transfer-Encoding: base64\r\n\r\n";
    const size_t p = mail.find(mark) + mark.size();
    // The left-out notice must not appear in the attached report.
    EXPECT_EQ(Base64Decode(mail.substr(p, mail.find("--", p) - p)).find("left out"), std::string::npos);
    // With Capture To Disk the trace's notice about the dropped recipient lands in error.log, the
    // same file as the report.
    EXPECT_NE(ReadBytes(prog / "error.log").find("[Lodrin4] mail: recipient left out, no address: keine adresse\r\n"),
              std::string::npos);

    // Removing error.log lets the next search see only the second run's notice.
    std::filesystem::remove(prog / "error.log");
    Ini(settings + " ; \r\n");
    Wire();
    Top();
    // Still one mail, the first run's: " ; " yields no recipient, so the second run writes none.
    EXPECT_EQ(Listing(data / "lodrin4/outbox").size(), 1u);
    EXPECT_NE(ReadBytes(prog / "error.log").find("[Lodrin4] mail: no recipient address: the mail is not written\r\n"),
              std::string::npos);
}

TEST_F(Report, MailFirstThenReportFile) {
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path());
    Ini("[email]\r\nAddress=a@example.com\r\n[log file]\r\nWrite To Disk=1\r\n");
    Wire();
    Top();
    EXPECT_EQ(Listing(data / "lodrin4/outbox").size(), 1u);
    // The configured report path is back after the mail.
    EXPECT_EQ(trace::Default().GetSettings().reportPath, prog.path() + "\\error.log");
    EXPECT_FALSE(ReadBytes(prog / "error.log").empty());
    EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
}

TEST_F(Report, MailHandedToSendmailWhenSettingNamesIt) {
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path());
    const std::string script = config / "fake-sendmail";
    // The script writes its arguments to <script>.args and its standard input to <script>.in, so
    // the test sees how it was called.
    WriteBytes(script, "#!/bin/sh\necho \"$@\" > \"$0.args\"\ncat > \"$0.in\"\n");
    ::chmod(script.c_str(), 0700);
    // This settings file in the config folder names the sendmail program under [Mail].
    WriteBytes(config / "VENTEKSoftware.ini", "[Mail]\r\nSendmail=" + script + "\r\n");
    Ini("[email]\r\nAddress=b@example.com\r\n[preferences]\r\nSilent Run=1\r\n");
    Wire();
    Top();
    const auto files = Listing(data / "lodrin4/outbox");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ReadBytes(script + ".args"), "-oi -t\n");
    // The piped text equals the outbox file: the mail is kept in the outbox and also handed to
    // sendmail, whose -t takes the recipients from the headers.
    EXPECT_EQ(ReadBytes(script + ".in"), ReadBytes(data / "lodrin4/outbox/" + files[0]));
    // Silent Run: no report window is shown.
    EXPECT_TRUE(window->shown.empty());
}

TEST(Mail, HeaderValuesCannotAddHeaders) {
    TempFolder f;
    WriteBytes(f / "a.txt", "abc");
    plat::MailMessage m;
    // A CR LF inside a recipient or the subject must not start a new header; for a recipient,
    // everything after the break is dropped.
    m.to = {"x@example.com\r\nBcc: evil@example.com"};
    m.subject = "Hi\r\nX-Injected: 1";
    m.body = "line1\nline2 \xC3\xA4";
    // The quote in the attachment's name is written as '_' in the header.
    m.attachments.push_back({f / "a.txt", "a\".txt"});
    m.date = {2026, 12, 14, 10, 20, 30};
    m.fromName = "Lodrin4";
    const std::string text = plat::BuildMailText(m, "me@host", "id@host", "BOUNDARY");
    EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
    EXPECT_EQ(text.find("\r\nX-Injected:"), std::string::npos);
    // A line break separates recipients: the second line is no address.
    EXPECT_NE(text.find("To: x@example.com\r\n"), std::string::npos);
    EXPECT_EQ(text.find("evil"), std::string::npos);
    // A bare LF in the body becomes CR LF, and the two non-ASCII bytes are quoted-printable
    // encoded.
    EXPECT_NE(text.find("line1\r\nline2 =C3=A4\r\n"), std::string::npos);
    EXPECT_NE(text.find("filename=\"a_.txt\""), std::string::npos);
    // "abc" base64-encodes to YWJj, followed directly by the closing boundary.
    EXPECT_NE(text.find("YWJj\r\n--BOUNDARY--\r\n"), std::string::npos);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_EQ(text[i - 1], '\r');
        }
    }
}

TEST_F(Report, ConsoleWindowPrintsPlainText) {
    // Without a display the report goes to standard error: a name that came
    // from data prints as text, never as a terminal control.
    trace::Services s = Wiring();
    s.window = std::make_shared<trace::ConsoleReportWindow>();
    trace::ResetDefault(s);
    testing::internal::CaptureStderr();
    {
        // The procedure name holds ESC and BEL control bytes; the console window must print them
        // as the escapes \x1B and \x07.
        trace::Proc fs("CEntpacken", "Sub Datei \x1B]0;x\x07.cab");
        try {
            fs.at(10);
            plat::Raise(53);
        } catch (...) {
            fs.fail();
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Sub Datei \\x1B]0;x\\x07.cab"), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1B'), std::string::npos);
    // Console output ends its lines with a bare LF.
    EXPECT_EQ(err.find('\r'), std::string::npos);
}

TEST_F(Report, ErrorOfAStandardExceptionIsItsNumber) {
    Wire();
    {
        trace::Proc fs("CTest", "Sub Alloc");
        try {
            fs.at(10);
            // A standard exception, not a platform error: the report gives it number 7 with that
            // number's standard text.
            throw std::bad_alloc();
        } catch (...) {
            fs.fail();
        }
    }
    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_EQ(window->shown[0].number[0], 7);
    EXPECT_EQ(window->shown[0].text[0], plat::StandardErrorText(7));
}

// A reason our own code gave follows the number's standard text; the
// description of any other error (which may hold a path or a password) is
// never shown, and a reason does not outlive its error.
TEST_F(Report, AReasonOfOurOwnFollowsTheStandardTextAnyOtherDescriptionNever) {
    Wire();
    const auto fehler = [](const std::exception_ptr& e) {
        trace::Proc fs("CTest", "Sub Wandeln");
        try {
            fs.at(10);
            std::rethrow_exception(e);
        } catch (...) {
            fs.fail();
        }
    };
    // The ReasonedError's reason follows its standard text after " : "; the RtError's description,
    // which holds a path, is dropped, leaving the standard text alone.
    fehler(std::make_exception_ptr(plat::ReasonedError(3343, "Kv4_1dbc.CAppDbConv", "table 't' is cut short")));
    fehler(std::make_exception_ptr(plat::RtError(3044, "DAO.DBEngine", "'/home/anna/geheim/x.mdb' is not a valid path")));
    ASSERT_EQ(window->shown.size(), 2u);
    EXPECT_EQ(window->shown[0].text[0], plat::StandardErrorText(3343) + " : table 't' is cut short");
    EXPECT_EQ(window->shown[1].text[0], plat::StandardErrorText(3044));
}

TEST_F(Report, NegativeErrorNumberIsShownAsItsOffset) {
    Wire();
    {
        trace::Proc fs("CTest", "Sub Neg");
        plat::Err().Set(plat::RtError(int32_t(0x80040005u - 0x100000000LL)), 10);
        trace::fsERROR("CTest", "Sub Neg");
    }
    const auto& r = window->shown.at(0);
    const int32_t n = int32_t(0x80040005u - 0x100000000LL);
    // The shown number is 5, that is 0x80040005 minus 0x80040000, while the text adds the standard
    // text of the full negative number.
    EXPECT_EQ(r.number[0], 5);
    EXPECT_EQ(r.text[0], plat::StandardErrorText(5) + " : " + plat::StandardErrorText(n));
    EXPECT_EQ(r.category[0], "Remote OLE Automation error");
}

namespace {

std::string Chain(int count, int groups) {
    // The count comes first, then the groups from the highest down, each
    // "SrcG!ModG!ProcG!G*10!1000+G!"; Chain(2, 2) gives
    // "2Src2!Mod2!Proc2!20!1002!Src1!Mod1!Proc1!10!1001!".
    std::string s = std::to_string(count);
    for (int g = groups; g >= 1; --g)
        s += "Src" + std::to_string(g) + "!Mod" + std::to_string(g) + "!Proc" + std::to_string(g) + "!" +
             std::to_string(g * 10) + "!" + std::to_string(1000 + g) + "!";
    return s;
}

}  // namespace

TEST_F(Report, RemoteChainIsUnfolded) {
    Wire();
    {
        trace::Proc fs("CTest", "Sub Remote");
        plat::Err().Set(plat::RtError(3021, Chain(2, 2)), 10);
        trace::fsERROR("CTest", "Sub Remote");
    }
    const auto& r = window->shown.at(0);
    EXPECT_EQ(r.levels, 2);
    EXPECT_EQ(r.number[0], 440);
    EXPECT_EQ(r.text[0], "Remote " + plat::StandardErrorText(440));
    EXPECT_EQ(r.category[0], "Object Linking and Embedding");
    EXPECT_EQ(r.source[2], "Src2 (remote)");
    EXPECT_EQ(r.source[1], "Src1 (remote) << Src2 (remote)");
    EXPECT_EQ(r.source[0], "Lodrin4 (local) << Src1 (remote) << Src2 (remote)");
    EXPECT_EQ(r.module[0], "CTest << Mod1 << Mod2");
    EXPECT_EQ(r.line[2], 20);
    EXPECT_EQ(r.number[1], 1001);
    EXPECT_EQ(r.category[1], "Data Access");
    EXPECT_EQ(r.line[0], 10);
}

TEST_F(Report, RemoteChainCountIsHeldToTenLevels) {
    struct Case {
        int count, groups, levels;
        std::string level1Source, level10Source;
    };
    // Twelve groups keep the last ten, Src10 down to Src1, dropping Src12 and Src11; a negative
    // count gives no levels; 30000 over two groups is held to ten, level 10 left "<unknown>" with
    // number 0.
    const std::vector<Case> cases = {
        {12, 12, 10, "Src1 (remote)", "Src10 (remote)"},  // the last ten groups as levels 10 to 1
        {-3, 0, 0, "", ""},
        {30000, 2, 10, "", ""},  // far more than given: held to ten, missing fields unknown
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Wire();
        window->shown.clear();
        {
            trace::Proc fs("CTest", "Sub Remote");
            std::string src = c.count < 0 ? std::to_string(c.count) + "X!Y!" : Chain(c.count, c.groups);
            plat::Err().Set(plat::RtError(3021, src), 10);
            trace::fsERROR("CTest", "Sub Remote");
        }
        const auto& r = window->shown.at(0);
        EXPECT_EQ(r.levels, c.levels);
        if (!c.level1Source.empty()) {
            EXPECT_EQ(r.source[1].substr(0, c.level1Source.size()), c.level1Source);
            EXPECT_EQ(r.source[10], c.level10Source);
        }
        if (c.count == 30000) {
            EXPECT_EQ(r.module[10], "<unknown>");
            EXPECT_EQ(r.number[10], 0);
        }
        // The report and the call tree never go past level 10.
        const std::string text = trace::Default().ReportText();
        EXPECT_EQ(text.find("Error 11\r\n"), std::string::npos);
        EXPECT_LE(trace::Default().CallTreeLines().size(), size_t(1 + 1 + 2 * 10));
    }
}

TEST_F(Report, EmptyDescriptionAndNoSystemInformation) {
    window->userText = "";
    window->sysText = "";
    Wire();
    Top();
    const std::string text = trace::Default().ReportText();
    // Empty user text still leaves the "User Said" heading with a line of fourteen blanks under
    // it, and empty system text adds nothing after its heading.
    EXPECT_NE(text.find("\r\nSystem State Information\r\n\r\nUser Said\r\n              \r\n12-14-2026 10:20:30 - stop "),
              std::string::npos);
}

namespace {

// Records what the report file held when the mail went out.
struct ProbeMailer : plat::Mailer {
    std::string reportPath;
    // mutable because Send is const; each send appends what the report file held at that moment.
    mutable std::vector<std::string> reportAtSend;
    mutable std::vector<std::string> attachmentNames;
    bool Send(const plat::MailMessage& m) const override {
        reportAtSend.push_back(ReadBytes(reportPath));
        for (const auto& a : m.attachments) attachmentNames.push_back(a.fileName);
        return true;
    }
};

}  // namespace

TEST_F(Report, MailIsSentBeforeTheReportFileIsWritten) {
    Ini("[email]\r\nAddress=a@example.com\r\n[log file]\r\nWrite To Disk=1\r\n");
    ProbeMailer mailer;
    mailer.reportPath = prog / "error.log";
    trace::Services s = Wiring();
    s.mailer = &mailer;
    trace::ResetDefault(s);
    Top();
    ASSERT_EQ(mailer.reportAtSend.size(), 1u);
    // The report file held nothing when the mail went out; it is written afterwards, as the last
    // check shows.
    EXPECT_EQ(mailer.reportAtSend[0], "");
    // The attachment is named fserror.log whatever the configured report path.
    EXPECT_EQ(mailer.attachmentNames, std::vector<std::string>{"fserror.log"});
    EXPECT_FALSE(ReadBytes(prog / "error.log").empty());
}
