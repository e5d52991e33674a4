// failsafe.cpp: the trace protocol driven through traced procedures, the
// scope helper, the settings file, the capture file, the circular log, the
// stack rules.
#include <algorithm>

#include "platform/codepage.h"
#include "platform/files.h"
#include "trace_test_util.h"
#include "support/scripted_report_window.h"

using namespace trace_test;

namespace {

// Leaf raises only at the statement whose number matches; 0 lets it run to the end and return 9.
// Each Protocol test resets it in SetUp. The Recorder test, which has no fixture, sets it and
// clears it itself.
int gFailAt = 0;  // the statement of Leaf that fails (0: none)

int Leaf() {
    int result = 0;
    // The Proc is created before the try, so it outlives the catch. That fits the recorded order
    // in the tests: PUSH, then ERROR from fail(), then POP when Leaf returns.
    trace::Proc fs("CTest", "Function Leaf");
    try {
        fs.at(10);
        // result is assigned before each possible raise, so a failure keeps the last value
        // reached. For example, gFailAt 20 keeps 7 and skips statements 30 and 40.
        result = 5;
        if (gFailAt == 10) plat::Raise(plat::errFileNotFound);
        fs.at(20);
        result = 7;
        if (gFailAt == 20) plat::Raise(plat::errFileNotFound);
        fs.at(30);
        if (gFailAt == 30) plat::Raise(plat::errFileNotFound);
        fs.at(40);
        result = 9;
    } catch (...) {
        // The catch does not rethrow, so Leaf returns normally after the report and its caller
        // never sees an exception.
        fs.fail();
    }
    return result;
}

int Middle() {
    int result = 0;
    trace::Proc fs("CTest", "Function Middle");
    try {
        fs.at(10);
        // Leaf handles its own failure, so this catch is not reached from Leaf's raise. With
        // gFailAt 20, Middle returns 7 + 100 = 107.
        result = Leaf();
        fs.at(20);
        result += 100;  // the caller of a failing procedure goes on
    } catch (...) {
        fs.fail();
    }
    return result;
}

int Outer() {
    int result = 0;
    trace::Proc fs("CMain", "Sub Main");
    try {
        fs.at(10);
        // Middle also returns normally, so Outer adds 1000 whatever failed below it.
        result = Middle();
        fs.at(20);
        result += 1000;
    } catch (...) {
        fs.fail();
    }
    return result;
}

// A procedure that throws a standard exception (mapped to its error number).
std::string Thrower() {
    std::string result = "set";
    trace::Proc fs("CTest", "Property (Get) Thrower");
    try {
        fs.at(10);
        // at(3) on an empty vector throws std::out_of_range. The test expects error number 9 at
        // statement 10, and "set" is returned unchanged.
        std::vector<int> v;
        (void)v.at(3);
    } catch (...) {
        fs.fail();
    }
    return result;
}

// Every capture, circular slot sequence and monitor link begins with this start line. The
// fixture's fixed clock and program produce it.
const std::string kStart = "[Lodrin4] 12-14-2026 10:20:30 - start FailSafe client v5.2 (Linux port) data capture\r\n";

// Builds one expected trace record: the prefix, the record number padded to five digits, a zero
// elapsed time, "->" for entry or "<-" for exit, depth minus one tabs, then the names and the
// included parts. For example, Rec(3, "->", 3, ...) puts two tabs before "CTest".
std::string Rec(int n, const char* dir, int depth, const std::string& ml, const std::string& tail) {
    char num[16];
    std::snprintf(num, sizeof num, "%05d", n);
    return std::string("[Lodrin4] [") + num + "] [00000.000] " + dir + std::string(size_t(depth - 1), '\t') + ml +
           tail + "\r\n";
}

class Protocol : public TraceFixture {
protected:
    // Resetting gFailAt here keeps a failing case from leaking into the next test.
    void SetUp() override {
        TraceFixture::SetUp();
        gFailAt = 0;
    }
};

}  // namespace

TEST_F(Protocol, ScopeHelperReportsStatementKeepsResultAndCallerGoesOn) {
    Wire();
    trace::Recorder rec;
    // Only Leaf's statement 30 fails: Leaf keeps 7, so Middle returns 107 and Outer returns 1107.
    gFailAt = 30;
    EXPECT_EQ(Outer(), 1107);  // Leaf keeps 7, Middle adds 100, Outer 1000
    ASSERT_EQ(window->shown.size(), 1u);
    const auto& r = window->shown[0];
    EXPECT_EQ(r.line[0], 30);
    EXPECT_EQ(r.number[0], 53);
    // Number 53 and this text both come from the raised errFileNotFound.
    EXPECT_EQ(r.text[0], "File not found");
    EXPECT_EQ(r.module[0], "CTest");
    EXPECT_EQ(r.procedure[0], "Function Leaf");
    EXPECT_EQ(r.source[0], "Lodrin4 (local)");
    EXPECT_EQ(r.category[0], "File System (disk, directory or file) access error");
    // The first stack element is the depth, 3. Each level follows with the same depth minus one
    // tab indentation as the capture records.
    EXPECT_EQ(r.stack, (std::vector<std::string>{"3", "1 : CMain : Sub Main : ", "2 : \tCTest : Function Middle : ",
                                                  "3 : \t\tCTest : Function Leaf : "}));
    // Only the failing procedure writes an ERROR line. The callers finish normally, so the pops
    // run inner to outer.
    EXPECT_EQ(rec.Lines(), (std::vector<std::string>{
                               "PUSH 1 CMain : Sub Main",
                               "PUSH 2 CTest : Function Middle",
                               "PUSH 3 CTest : Function Leaf",
                               "ERROR 53 CTest : Function Leaf : Line 30",
                               "POP 3 CTest : Function Leaf",
                               "POP 2 CTest : Function Middle",
                               "POP 1 CMain : Sub Main",
                           }));
    EXPECT_EQ(plat::Err().number, 0);  // the pending error is cleared
    EXPECT_EQ(trace::Default().Depth(), 0);
}

TEST_F(Protocol, StatementNumberOfTheFailingStatement) {
    Wire();
    for (int at : {10, 20, 30}) {
        gFailAt = at;
        // Clearing before each run makes index 0 this iteration's report.
        window->shown.clear();
        Leaf();
        ASSERT_EQ(window->shown.size(), 1u);
        EXPECT_EQ(window->shown[0].line[0], at);
    }
    // Only at(10) ran before the standard exception, so the report names statement 10 and the
    // mapped error number 9.
    EXPECT_EQ(Thrower(), "set");
    EXPECT_EQ(window->shown.back().number[0], 9);
    EXPECT_EQ(window->shown.back().line[0], 10);
}

TEST_F(Protocol, WithoutSettingsFileNothingIsWritten) {
    Wire();
    gFailAt = 30;
    // Two failures give two reports, yet neither folder gains a file.
    Outer();
    Outer();
    EXPECT_EQ(Listing(prog.path()), std::vector<std::string>{});
    EXPECT_EQ(Listing(tmp.path()), std::vector<std::string>{});
    EXPECT_FALSE(trace::Default().GetSettings().fileExists);
    EXPECT_EQ(window->shown.size(), 2u);  // the report window still opens
}

TEST_F(Protocol, CaptureFileHoldsStartLineRecordsAndErrorLine) {
    // Write To Disk and Capture To Disk both go to error.log in the program folder, which is the
    // default name.
    Ini("[log file]\r\nWrite To Disk=1\r\nCapture To Disk=1\r\n");
    Wire();
    gFailAt = 30;
    Outer();
    // The file is kept in the Windows-1252 code page, so it is converted to UTF-8 before comparing
    // with the expected strings.
    const std::string log = plat::Cp1252ToUtf8(ReadBytes(prog / "error.log"));
    // The next test shows that switching off Arguments, Resources and User shortens this tail to
    // the memory part alone.
    const std::string tail = " :  : [res =42%, mem = 5000000000] : ";
    // Each record is followed by an empty line. The ERROR line comes right after the third entry
    // record and before the report, and it carries no record number.
    const std::string expectedHead = kStart + "\r\n" + Rec(1, "->", 1, "CMain : Sub Main", tail) + "\r\n" +
                                     Rec(2, "->", 2, "CTest : Function Middle", tail) + "\r\n" +
                                     Rec(3, "->", 3, "CTest : Function Leaf", tail) + "\r\n" +
                                     "[Lodrin4] ERROR 53 at CTest : Function Leaf : Line 30 : File not found\r\n\r\n";
    ASSERT_GE(log.size(), expectedHead.size());
    EXPECT_EQ(log.substr(0, expectedHead.size()), expectedHead);
    // The report follows, then the exit records.
    EXPECT_EQ(log.compare(expectedHead.size(), 10, "12-14-2026"), 0);
    // The exit records go on with numbers 4 to 6 after the three entries, inner to outer.
    const std::string expectedTail = Rec(4, "<-", 3, "CTest : Function Leaf", tail) + "\r\n" +
                                     Rec(5, "<-", 2, "CTest : Function Middle", tail) + "\r\n" +
                                     Rec(6, "<-", 1, "CMain : Sub Main", tail) + "\r\n";
    ASSERT_GE(log.size(), expectedTail.size());
    EXPECT_EQ(log.substr(log.size() - expectedTail.size()), expectedTail);

    // An unbalanced pop writes nothing; the next entry is written at depth 1.
    trace::fsPUSH("CTest", "Sub A");
    // Sub B does not match Sub A on top. The pop writes nothing and takes no record number, so Sub
    // C becomes record 8 at depth 1.
    trace::fsPOP("CTest", "Sub B");
    trace::fsPUSH("CTest", "Sub C");
    // substr(log.size()) keeps only what the three calls appended after the first read.
    const std::string more = plat::Cp1252ToUtf8(ReadBytes(prog / "error.log")).substr(log.size());
    EXPECT_EQ(more, Rec(7, "->", 1, "CTest : Sub A", tail) + "\r\n" + Rec(8, "->", 1, "CTest : Sub C", tail) + "\r\n");
}

TEST_F(Protocol, RecordWithoutArgumentsAndWithPartsSwitchedOff) {
    // The relative log name is placed in the program folder, and the parts switched off leave only
    // the memory part.
    Ini("[log file]\r\nWrite To Disk=1\r\nCapture To Disk=1\r\nLog File=trace.txt\r\n"
        "[include]\r\nArguments=0\r\nResources=0\r\nUser=0\r\n");
    Wire();
    // With no failure there is no ERROR line or report, only the entry and exit records.
    Leaf();
    const std::string log = ReadBytes(prog / "trace.txt");
    EXPECT_EQ(log, kStart + "\r\n" + Rec(1, "->", 1, "CTest : Function Leaf", " : [mem = 5000000000]") + "\r\n" +
                       Rec(2, "<-", 1, "CTest : Function Leaf", " : [mem = 5000000000]") + "\r\n");
}

TEST_F(Protocol, CircularLogWrapsToSlotOne) {
    // MaxRecords 3 with RecordSize 200 gives a file of a 512-byte header followed by three fixed
    // 200-byte slots.
    Ini("[Log File]\r\nCircularLog=1\r\n[CircularLog]\r\nMaxRecords=3\r\nRecordSize=200\r\n");
    Wire();
    // The five writes land in slots 1, 2, 3, 1, 2. The start line and Middle's entry are
    // overwritten by the fourth and fifth records.
    Middle();  // start line, push, push, pop, pop: five records
    const std::string bytes = ReadBytes(prog / "circ0001.log");
    ASSERT_GE(bytes.size(), 512u + 3 * 200u);
    // The header starts with four zero bytes, then text that begins with the record size. Compare
    // "20HM100" for size 20 and "100HM100" for size 100.
    EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(4, 8), "200HM100");
    EXPECT_EQ(bytes.substr(12, 500), std::string(500, '\0'));
    auto slot = [&](int k) {
        // A record shorter than its slot leaves the rest zero-filled, so the text is cut at the
        // first NUL.
        std::string s = bytes.substr(512 + size_t(k - 1) * 200, 200);
        return s.substr(0, s.find('\0'));
    };
    const std::string tail = " :  : [res =42%, mem = 5000000000] : ";
    // The start line has no record number, so the fourth write is record 3. Leaf sits at depth 2
    // under Middle.
    EXPECT_EQ(slot(1), Rec(3, "<-", 2, "CTest : Function Leaf", tail));  // the fourth record
    EXPECT_EQ(slot(2), Rec(4, "<-", 1, "CTest : Function Middle", tail));
    EXPECT_EQ(slot(3), Rec(2, "->", 2, "CTest : Function Leaf", tail));
    // The index is the last slot written: the fifth write wrapped to slot 2.
    EXPECT_EQ(trace::Default().CircularIndex(), 2);
    // Circular mode alone writes no error.log.
    EXPECT_EQ(Listing(prog.path()), (std::vector<std::string>{"FSCLIENT.INI", "circ0001.log"}));

    // A new run starts at slot 1 again and leaves the slots it does not reach.
    Wire();
    // Three writes fill slots 1 to 3, so the index ends at 3 and slot 1 holds the new start line.
    Leaf();  // start line, push, pop
    const std::string again = ReadBytes(prog / "circ0001.log");
    EXPECT_EQ(again.substr(512, kStart.size()), kStart);
    EXPECT_EQ(trace::Default().CircularIndex(), 3);
}

TEST_F(Protocol, CircularRecordLongerThanSlotIsCut) {
    // Record size 20 is far shorter than any record, so every record is cut to exactly 20 bytes.
    Ini("[Log File]\r\nCircularLog=1\r\n[CircularLog]\r\nRecordSize=20\r\nMaxRecords=5\r\n");
    Wire();
    Leaf();
    const std::string bytes = ReadBytes(prog / "circ0001.log");
    EXPECT_EQ(bytes.substr(4, 7), "20HM100");
    // The cut removes the CR LF, and slot 2 begins at 512 + 20 = 532.
    EXPECT_EQ(bytes.substr(512, 20), kStart.substr(0, 20));  // no CR LF
    EXPECT_EQ(bytes.substr(532, 20), std::string("[Lodrin4] [00001] [0"));
}

TEST_F(Protocol, SettingsTable) {
    struct Case {
        std::string ini;
        std::function<void(const trace::Settings&)> check;
    };
    const std::string folder = prog.path();
    // Each case writes its own settings file, rewires and starts, so no setting carries over from
    // the case before.
    std::vector<Case> cases = {
        {"[log file]\nWrite To Disk=1\n",
         [&](const trace::Settings& s) {
             EXPECT_TRUE(s.writeToDisk);
             // The report path joins the program folder and the file name with a backslash. An
             // absolute Log File is kept as given, and Write To Disk=0 empties the path even when
             // a name is set.
             EXPECT_EQ(s.reportPath, folder + "\\error.log");
             EXPECT_FALSE(s.captureToDisk);
         }},
        {"[log file]\nWrite To Disk=1\nLog File=mine.log\n",
         [&](const trace::Settings& s) { EXPECT_EQ(s.reportPath, folder + "\\mine.log"); }},
        {"[log file]\nWrite To Disk=1\nLog File=/var/tmp/x.log\n",
         [&](const trace::Settings& s) { EXPECT_EQ(s.reportPath, "/var/tmp/x.log"); }},
        {"[log file]\nWrite To Disk=0\nLog File=mine.log\n",
         [&](const trace::Settings& s) { EXPECT_EQ(s.reportPath, ""); }},
        {"[Log File]\nCircularLog=10\n", [&](const trace::Settings& s) {
             // CircularLog=10 switches the log on and gives 10 records of the default 1024 bytes
             // when there is no [CircularLog] section. CircularLog=01 in the next case leaves it
             // off.
             EXPECT_TRUE(s.circularOn);
             EXPECT_EQ(s.recordSize, 1024);
             EXPECT_EQ(s.maxRecords, 10);
         }},
        {"[Log File]\nCircularLog=01\n", [&](const trace::Settings& s) { EXPECT_FALSE(s.circularOn); }},
        {"[Log File]\nCircularLog=1\n[CircularLog]\nRecordSize=40000\nMaxRecords=abc\n",
         [&](const trace::Settings& s) {
             // An out-of-range record size and a non-numeric count both end as 0.
             EXPECT_EQ(s.recordSize, 0);
             EXPECT_EQ(s.maxRecords, 0);
         }},
        {"[preferences]\nSilent Run=1\n", [&](const trace::Settings& s) { EXPECT_TRUE(s.SilentRun()); }},
        {"[preferences]\nSilent Run=2\n", [&](const trace::Settings& s) {
             EXPECT_FALSE(s.SilentRun());
             // Only 1 switches Silent Run on. Other numbers are kept negated, and non-numeric text
             // also leaves it off.
             EXPECT_EQ(s.silentRun, -2);
         }},
        {"[preferences]\nSilent Run=yes\n", [&](const trace::Settings& s) { EXPECT_FALSE(s.SilentRun()); }},
        {"[include]\nArguments=2\n", [&](const trace::Settings& s) { EXPECT_FALSE(s.IncludeArguments()); }},
        {"[include]\nArguments=1\nMemory=0\nUser=5\n", [&](const trace::Settings& s) {
             EXPECT_TRUE(s.IncludeArguments());
             EXPECT_FALSE(s.IncludeMemory());
             EXPECT_TRUE(s.IncludeUser());
             EXPECT_TRUE(s.IncludeResources());  // default "1"
         }},
        {"[email]\nAddress=support@example.com\n",
         [&](const trace::Settings& s) { EXPECT_EQ(s.mailAddress, "support@example.com"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        Ini(c.ini);
        Wire();
        // Start is called directly because no traced procedure runs here to start the trace.
        trace::Default().Start();
        c.check(trace::Default().GetSettings());
    }
}

TEST_F(Protocol, SilentRunShowsNoWindowAndGivesNoAnswer) {
    Ini("[preferences]\nSilent Run=1\n[log file]\nWrite To Disk=1\n");
    Wire();
    std::optional<int> answer;
    {
        trace::Proc fs("CTest", "Sub Silent");
        // This sets the pending error number 5 at statement 10 without raising, and fsERROR
        // reports it inside the Proc's scope.
        plat::Err().Set(plat::RtError(5), 10);
        answer = trace::fsERROR("CTest", "Sub Silent");
    }
    // A silent run opens no window, so there is no answer to return.
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(window->shown.empty());
    // The report file is still written.
    EXPECT_NE(ReadBytes(prog / "error.log").find("Error No.     5\r\n"), std::string::npos);

    // An empty settings file turns Silent Run off, so the same call shows the window and gets its
    // answer, 0 here.
    Ini("");
    Wire();
    {
        trace::Proc fs("CTest", "Sub Loud");
        plat::Err().Set(plat::RtError(5), 10);
        answer = trace::fsERROR("CTest", "Sub Loud");
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 0);
}

TEST_F(Protocol, UnbalancedPopResetsDepth) {
    Wire();
    trace::Recorder rec;
    trace::fsPUSH("A", "Sub One");
    trace::fsPUSH("A", "Sub Two");
    // The pop's names do not match the top entry, so depth drops to 0 rather than to 1.
    trace::fsPOP("A", "Sub Other");  // unbalanced
    EXPECT_EQ(trace::Default().Depth(), 0);
    trace::fsPUSH("A", "Sub Three");  // written at depth 1 again
    EXPECT_EQ(trace::Default().Depth(), 1);
    EXPECT_EQ(trace::Default().StackEntry(1), "1 : A : Sub Three : ");
    // An unbalanced pop clears no entries. Level 2 still shows Sub Two until a push at depth 2
    // replaces it.
    EXPECT_EQ(trace::Default().StackEntry(2), "2 : \tA : Sub Two : ");  // stays until overwritten
    trace::fsPOP("A", "Sub Three");
    // The recorder marks the unbalanced pop with "POP!" as its third line.
    EXPECT_EQ(rec.Lines().at(2), "POP! A : Sub Other");
}

TEST_F(Protocol, DepthBeyondThousandKeepsStepAndCounts) {
    Ini("[log file]\nCapture To Disk=1\n");  // active, nothing written
    Wire();
    for (int i = 0; i < 1001; ++i) trace::fsPUSH("Deep", "Sub R");
    // Depth and record count go past 1000 without a limit, and entry 1000 still carries its
    // number.
    EXPECT_EQ(trace::Default().Depth(), 1001);
    EXPECT_EQ(trace::Default().RecordCount(), 1001);
    EXPECT_EQ(trace::Default().StackEntry(1000).substr(0, 7), "1000 : ");
    trace::fsPOP("Deep", "Sub R");
    EXPECT_EQ(trace::Default().Depth(), 1000);
    for (int i = 0; i < 1000; ++i) trace::fsPOP("Deep", "Sub R");
    EXPECT_EQ(trace::Default().Depth(), 0);
    // Balanced pops clear the entries they leave, unlike the unbalanced pop in the previous test.
    EXPECT_EQ(trace::Default().StackEntry(1), "");
}

TEST_F(Protocol, HandlerPassingAnotherNameShowsBoth) {
    Wire();
    {
        trace::Proc fs("CTest", "Sub Real");
        plat::Err().Set(plat::RtError(91), 20);
        // The handler passes names that differ from the Proc's, so both are shown: the pushed name
        // first, then "<<" and the passed one.
        trace::fsERROR("COther", "Sub Passed");
    }
    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_EQ(window->shown[0].module[0], "CTest << COther");
    EXPECT_EQ(window->shown[0].procedure[0], "Sub Real << Sub Passed");
    EXPECT_EQ(window->shown[0].category[0], "Non-initialzed object or variant error");

    // An error before any push: empty parts and the passed names.
    Wire();
    // No Proc is active, so the pushed side is empty and only the passed names follow the "<<".
    plat::Err().Set(plat::RtError(91), 0);
    trace::fsERROR("CNone", "Sub Early");
    EXPECT_EQ(window->shown.back().module[0], " << CNone");
    EXPECT_EQ(window->shown.back().procedure[0], " << Sub Early");
}

TEST_F(Protocol, ProcedureCalledWhileWindowIsUpWaitsForOk) {
    Wire();
    std::vector<std::string> order;
    // The hook runs while the report window is up and the trace is busy.
    window->whileShown = [&](trace::Trace& t) {
        // A timer of the program fires while the window is up: its traced
        // procedure waits until the window is closed with OK.
        int polls = 0;
        // The third DoEvents poll plays the user pressing OK: it clears busy, which lets the
        // waiting push go on.
        ui->onDoEvents = [&](int) {
            if (++polls == 3) {
                order.push_back("ok");
                t.SetBusy(false);
            }
        };
        // The push waits here, polling DoEvents, while busy is set, so "ok" is recorded before
        // "tick ran".
        trace::fsPUSH("CTimer", "Sub Tick");
        order.push_back("tick ran");
        trace::fsPOP("CTimer", "Sub Tick");
        ui->onDoEvents = nullptr;
        // Busy is put back as it was when the hook began. The final Busy check then shows that the
        // trace itself cleared it when the window closed.
        t.SetBusy(true);
    };
    gFailAt = 10;
    Leaf();
    EXPECT_EQ(order, (std::vector<std::string>{"ok", "tick ran"}));
    EXPECT_FALSE(trace::Default().Busy());
}

TEST_F(Protocol, FormatSeconds) {
    // Milliseconds become seconds with three decimals. The whole part is padded to at least five
    // digits, wider values are not cut, and a minus sign goes before the padding.
    EXPECT_EQ(trace::FormatSeconds(0), "00000.000");
    EXPECT_EQ(trace::FormatSeconds(12345), "00012.345");
    EXPECT_EQ(trace::FormatSeconds(123456789), "123456.789");
    EXPECT_EQ(trace::FormatSeconds(-500), "-00000.500");
}

TEST_F(Protocol, RecordNumberAndElapsedTime) {
    Ini("[log file]\nCapture To Disk=1\n[include]\nArguments=1\nResources=0\nMemory=0\nUser=0\n");
    Wire();
    trace::Default().Start();
    // Advancing the clock 12345 ms after Start gives an elapsed time of 00012.345 in the record.
    clock.ticks += 12345;
    // Only Arguments is included, so the empty argument text leaves just " : " after the names.
    trace::fsPUSH("M", "Sub S", "");
    // (The entry record was formatted before the depth number was added.)
    EXPECT_EQ(trace::Default().TraceRecord(0, true), "[Lodrin4] [00001] [00012.345] <-M : Sub S : \r\n");
}

TEST_F(Protocol, RecordNumberGrowsPastFiveDigits) {
    Ini("[log file]\nCapture To Disk=1\n[include]\nArguments=1\nResources=0\nMemory=0\nUser=0\n");
    Wire();
    // Each pair counts two records, and the clock never moves, so the time stays 00000.000.
    for (int i = 0; i < 99999; ++i) {
        trace::fsPUSH("M", "Sub S", "");
        trace::fsPOP("M", "Sub S", "");
    }
    // 199998 records so far (entry and exit each count one).
    EXPECT_EQ(trace::Default().RecordCount(), 199998);
    trace::fsPUSH("M", "Sub S", "");
    // The five-digit padding is a minimum: the number 199999 shows in full.
    EXPECT_EQ(trace::Default().TraceRecord(0, true), "[Lodrin4] [199999] [00000.000] <-M : Sub S : \r\n");
}

namespace {

// A file layer whose existence test fails, to reach the start's error box.
class FailingFiles : public plat::FileSystem {
public:
    // Every existence test raises errPermission, which the next test sees as error 70 during
    // Start.
    bool FileExists(std::string_view) const override { plat::Raise(plat::errPermission); }
};

}  // namespace

TEST_F(Protocol, FailureLateInStartShowsInternalErrorBoxOnce) {
    FailingFiles files;
    trace::Services s = Wiring();
    s.files = &files;
    trace::ResetDefault(s);
    // The failed Start does not stop the traced code: Leaf still runs to the end and returns 9.
    EXPECT_EQ(Leaf(), 9);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].title, "FailSafe - Internal Error Handler");
    EXPECT_EQ(ui->boxes[0].prompt, "fsSTART() generated error 70, '" + plat::StandardErrorText(70) +
                                       "', inside FAILSAFE\r\n");
    EXPECT_EQ(ui->boxes[0].style, plat::vbCritical);
    // The trace counts as started even though Start failed, so only one box appears. The prefix
    // stays empty because the failure came before it was set.
    EXPECT_TRUE(trace::Default().Started());
    EXPECT_EQ(trace::Default().Prefix(), "");  // the rest of the start is left undone
    EXPECT_EQ(trace::Default().Depth(), 0);
}

TEST_F(Protocol, SettingsFileBesideTheProgram) {
    // The settings path joins the folder and FSCLIENT.INI with a backslash and drops one trailing
    // slash. A folder that already ends in a backslash, or the bare root, gets no added separator.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/opt/lodrin4", "/opt/lodrin4\\FSCLIENT.INI"},
        {"/opt/lodrin4/", "/opt/lodrin4\\FSCLIENT.INI"},
        {"C:\\", "C:\\FSCLIENT.INI"},
        {"/", "/FSCLIENT.INI"},
    };
    for (const auto& c : cases) {
        program.folder = c.first;
        Wire();
        EXPECT_EQ(trace::Default().IniPath(), c.second);
    }
    // The program directory of the command line is kept apart, and a reset empties it.
    trace::SetProgrammVerzeichnis("/srv/korvo");
    EXPECT_EQ(trace::ProgrammVerzeichnis(), "/srv/korvo");
    trace::ResetDefault();
    EXPECT_EQ(trace::ProgrammVerzeichnis(), "");
}

TEST_F(Protocol, ProgramWithoutFolderHasNoSettingsFile) {
    program.folder = "";
    Wire();
    EXPECT_EQ(Leaf(), 9);
    // With no folder there is no settings path to look for, so Start finishes without an error box
    // and sets the prefix.
    EXPECT_EQ(trace::Default().IniPath(), "");
    EXPECT_FALSE(trace::Default().GetSettings().fileExists);
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(trace::Default().Prefix(), "[Lodrin4] ");
}

TEST(Recorder, NestedRecordsAndResetForTests) {
    // This test has no fixture, so it resets the default trace through testutil and manages
    // gFailAt itself.
    auto window = testutil::ResetDefaultForTests();
    trace::Recorder rec;
    gFailAt = 20;
    // The failure at statement 20 keeps 7 in Leaf, and Middle adds 100.
    EXPECT_EQ(Middle(), 107);
    gFailAt = 0;
    EXPECT_EQ(rec.Lines(), (std::vector<std::string>{"PUSH 1 CTest : Function Middle", "PUSH 2 CTest : Function Leaf",
                                                     "ERROR 53 CTest : Function Leaf : Line 20",
                                                     "POP 2 CTest : Function Leaf", "POP 1 CTest : Function Middle"}));
    ASSERT_EQ(window->shown.size(), 1u);
    EXPECT_EQ(window->shown[0].line[0], 20);
    // The default trace and the pending error are reset so that later tests start clean.
    trace::ResetDefault();
    plat::Err().Clear();
}
