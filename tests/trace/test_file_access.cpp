// The trace reaches the disk only through the file layer: with a recording
// file layer installed, every file the trace leaves behind was written through
// it, the circular log is opened once for the whole run, and the mail report's
// private temporary file, the monitor's runtime folder and the program file's
// status are asked of it too.
#include "platform/mail.h"
#include "support/recording_files.h"
#include "trace/sysinfo.h"
#include "trace_test_util.h"

using namespace trace_test;

namespace {

// Reads each attachment through the file layer in use, as the outbox mailer does.
struct ReadingMailer : plat::Mailer {
    mutable std::vector<std::string> attachments;
    bool Send(const plat::MailMessage& m) const override {
        for (const auto& a : m.attachments) attachments.push_back(plat::Files().ReadAll(a.path));
        return true;
    }
};

class FileAccess : public TraceFixture {
protected:
    void SetUp() override {
        TraceFixture::SetUp();
        plat::SetFiles(&files);
    }
    void TearDown() override {
        TraceFixture::TearDown();
        plat::SetFiles(nullptr);
    }
    testutil::RecordingFiles files;
};

void Failing() {
    trace::Proc fs("CTest", "Sub Failing");
    try {
        fs.at(10);
        plat::Raise(plat::errFileNotFound);
    } catch (...) {
        fs.fail();
    }
}

TEST_F(FileAccess, EveryFileTheTraceWritesGoesThroughTheFileLayer) {
    Ini("[Log File]\r\nCircularLog=1\r\n[CircularLog]\r\nMaxRecords=4\r\nRecordSize=100\r\n"
        "[log file]\r\nWrite To Disk=1\r\nCapture To Disk=1\r\n[email]\r\nAddress=a@example.com\r\n");
    ReadingMailer mailer;
    trace::Services s = Wiring();
    s.mailer = &mailer;
    trace::ResetDefault(s);
    for (int i = 0; i < 3; ++i) Failing();

    // The circular log stays open: one opening for the whole run.
    EXPECT_EQ(files.Of("OpenForWriting"), std::vector<std::string>{"OpenForWriting " + prog.path() + "\\circ0001.log"});
    // One private temporary file per mailed report, gone afterwards.
    EXPECT_EQ(files.Of("CreatePrivateTemp").size(), 3u);
    EXPECT_EQ(files.Of("CreatePrivateTemp")[0], "CreatePrivateTemp " + tmp.path());
    ASSERT_EQ(mailer.attachments.size(), 3u);
    EXPECT_NE(mailer.attachments[0].find("Error Information"), std::string::npos);
    EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
    // What is left in the program folder was written through the layer.
    EXPECT_EQ(Listing(prog.path()), (std::vector<std::string>{"FSCLIENT.INI", "circ0001.log", "error.log"}));
    const auto appends = files.Of("Append");
    EXPECT_NE(std::find(appends.begin(), appends.end(), "Append " + prog.path() + "\\error.log"), appends.end());
    EXPECT_EQ(ReadBytes(prog / "circ0001.log").substr(4, 8), "100HM100");
}

TEST_F(FileAccess, MonitorFolderAndProgramFileAreAskedOfTheLayer) {
    TempFolder runtime;
    ::chmod(runtime.path().c_str(), 0700);
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    EXPECT_EQ(trace::MonitorSocketPath(), runtime.path() + "/lodrin4-failsafe.sock");
    EXPECT_EQ(files.Of("Status"), std::vector<std::string>{"Status " + runtime.path()});

    files.Clear();
    WriteBytes(prog / "Lodrin4", "program");
    trace::SysFacts f = trace::CollectLinuxFacts(program);
    EXPECT_EQ(f.exeSize, std::optional<uint64_t>(7));
    EXPECT_TRUE(f.exeTimeStamp.has_value());
    const auto status = files.Of("Status");
    EXPECT_NE(std::find(status.begin(), status.end(), "Status " + prog.path() + "\\Lodrin4"), status.end());
}

}  // namespace
