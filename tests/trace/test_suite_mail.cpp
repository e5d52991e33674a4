// The suite mail of the report window's OK button: the mail component's
// properties in order, the body byte for byte, the converter's arguments,
// the wait for the JPEG on the fixed clock, and the picture files removed.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "components/ckomail.h"
#include "platform/files.h"
#include "platform/mail.h"
#include "report_window_fixture.h"
#include "support/mail_parser.h"
#include "support/mail_text.h"

using namespace trace_test;
using trace::frmFAILSAFE;

namespace {

const char* const kBody =
    "Beim Kopieren von Kapitel 241\r\n"
    "\r\n"
    "Category: \tFile System (disk, directory or file) access error\r\n"
    "Source: \tLodrin4 (local)\r\n"
    "Module: \t CKorIni\r\n"
    "Procedure: \t Property (Get) gStammDir\r\n"
    "Line Number: \t 30\r\n"
    "Error No.: \t 53\r\n"
    "KORVO Version: \t2026.1\r\n"
    "Description: \tError 1 - File not found\r\n"
    "\r\n"
    "1 : Call\tlodrin : Sub Main :\r\n"
    "2 : Call\t\tCLodrin : Function KapKopieren :\r\n"
    "3 : Call\t\t\tCKorIni : Property (Get) gStammDir :\r\n"
    "4 : Trap\t\t\tRuntime error 53, File not found on line 30\r\n"
    "\r\n";

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Waits (for real) until a file exists; the converter runs as its own process.
bool AwaitFile(const std::string& path, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (::access(path.c_str(), F_OK) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A file layer that plants a JPEG beside the bitmap as soon as the bitmap is
// written: a picture from an earlier error, found where this one will go.
class StaleJpegFiles : public plat::FileSystem {
public:
    void WriteAtomic(std::string_view path, std::string_view bytes) const override {
        plat::FileSystem::WriteAtomic(path, bytes);
        const std::string p(path);
        if (EndsWith(p, "/PS.bmp")) plat::FileSystem::WriteAtomic(p.substr(0, p.size() - 4) + ".jpg", "stale");
    }
};

class SuiteMail : public ReportWindowFixture {
protected:
    void SetUp() override {
        ReportWindowFixture::SetUp();
        WireForm();
        log->whileShown = [](frmFAILSAFE& f) {
            f.Text1.Text = "Beim Kopieren von Kapitel 241";
            f.nsCtrlContinue_Click();
        };
    }
    // The value given to a member of the mail component.
    std::string Given(const std::string& member) const {
        for (const auto& c : mailLog->calls)
            if (c.first == member) return c.second;
        return "<not given>";
    }
    // A program directory whose bmp2jpg is the given shell script.
    void ConverterScript(const std::string& folder, const std::string& script) {
        programDirectory = folder;
        WriteBytes(folder + "/bmp2jpg", "#!/bin/sh\n" + script);
        ::chmod((folder + "/bmp2jpg").c_str(), 0700);
        services.startProcess = nullptr;  // started for real
        WireForm();
    }
};

}  // namespace

TEST_F(SuiteMail, PropertiesInOrderAndTheBodyByteForByte) {
    std::string bitmapAtStart;
    auto start = services.startProcess;
    services.startProcess = [&](const std::vector<std::string>& argv) {
        bitmapAtStart = ReadBytes(argv.at(3));
        return start(argv);
    };
    bool jpegThereAtSend = false;
    mailLog->onSend = [&] { jpegThereAtSend = ::access(Given("EMailAnhangDateiName").c_str(), F_OK) == 0; };
    WireForm();
    EXPECT_EQ(FailingTop(30), 0);

    std::vector<std::string> members;
    for (const auto& c : mailLog->calls) members.push_back(c.first);
    EXPECT_EQ(members, (std::vector<std::string>{"ProgrammVerzeichnis", "EMailAn", "EMailBetreff", "EMailText",
                                                  "EMailAnhangDateiName", "EMailClientAufrufen"}));
    EXPECT_EQ(Given("ProgrammVerzeichnis"), prog.path());
    EXPECT_EQ(Given("EMailAn"), "support@example.com");
    EXPECT_EQ(Given("EMailBetreff"), "Fehlerzettel:");
    EXPECT_EQ(Given("EMailText"), kBody);
    const std::string jpeg = Given("EMailAnhangDateiName");
    EXPECT_EQ(jpeg.rfind(tmp.path() + "/lodrin4-mail-", 0), 0u) << jpeg;
    EXPECT_TRUE(EndsWith(jpeg, "/PS.jpg")) << jpeg;
    EXPECT_TRUE(jpegThereAtSend);

    // The whole primary screen, saved as a bitmap, then the converter.
    EXPECT_EQ(grabs, (std::vector<std::pair<int32_t, int32_t>>{{1024, 768}}));
    EXPECT_EQ(bitmapAtStart, trace::BitmapFileBytes(trace::PictureFromGrab(SmallGrab())));
    ASSERT_EQ(converterCalls.size(), 1u);
    const std::string folder = jpeg.substr(0, jpeg.size() - 7);
    EXPECT_EQ(converterCalls[0],
              (std::vector<std::string>{prog.path() + "/bmp2jpg", "-Q50", "-G", folder + "/PS.bmp", folder + "/PS.jpg"}));
    EXPECT_TRUE(clockUi->waits.empty());  // the JPEG was there at the first check
    // The picture files and their folder are gone; nothing in the program folder.
    EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
    EXPECT_EQ(Listing(prog.path()), std::vector<std::string>{});
    EXPECT_EQ(ui->GetMousePointer(), plat::vbDefault);
}

// The picture folder is fresh and private for every mail.
TEST_F(SuiteMail, PictureFolderIsPrivateAndFreshPerMail) {
    std::vector<std::string> folders;
    std::vector<unsigned> modes;
    services.startProcess = [&](const std::vector<std::string>& argv) {
        const std::string bmp = argv.at(3);
        folders.push_back(bmp.substr(0, bmp.rfind('/')));
        struct stat st {};
        ::stat(folders.back().c_str(), &st);
        modes.push_back(st.st_mode & 07777);
        WriteBytes(argv.at(4), "jpeg");
        return 0;
    };
    WireForm();
    FailingTop(30);
    FailingTop(30);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_NE(folders[0], folders[1]);
    EXPECT_EQ(modes, (std::vector<unsigned>{0700, 0700}));
    EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
}

// A converter that writes nothing: five checks and five waits of 500 ms on
// the fixed clock, each a traced procedure; the mail goes all the same.
TEST_F(SuiteMail, ConverterThatWritesNothing) {
    converterWrites = false;
    const uint32_t ticks = clock.ticks;
    trace::Recorder rec;
    EXPECT_EQ(FailingTop(30), 0);
    EXPECT_EQ(clockUi->waits, (std::vector<int32_t>(5, 500)));
    EXPECT_EQ(clock.ticks - ticks, 2500u);
    int delays = 0;
    for (const auto& l : rec.Lines())
        if (l.rfind("PUSH ", 0) == 0 && l.find("CKoDbFu : Sub Delay") != std::string::npos) ++delays;
    EXPECT_EQ(delays, 5);
    EXPECT_EQ(Given("EMailClientAufrufen"), "");
    EXPECT_TRUE(EndsWith(Given("EMailAnhangDateiName"), "/PS.jpg"));
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
}

// A JPEG found where this mail's picture goes is removed before the converter
// starts: it neither ends the wait nor reaches the mail.
TEST_F(SuiteMail, StaleJpegIsRemovedBeforeTheConverterStarts) {
    StaleJpegFiles files;
    services.files = &files;
    converterWrites = false;
    bool jpegAtStart = true;
    auto start = services.startProcess;
    services.startProcess = [&](const std::vector<std::string>& argv) {
        jpegAtStart = ::access(argv.at(4).c_str(), F_OK) == 0;
        return start(argv);
    };
    bool jpegAtSend = true;
    mailLog->onSend = [&] { jpegAtSend = ::access(Given("EMailAnhangDateiName").c_str(), F_OK) == 0; };
    WireForm();
    FailingTop(30);
    EXPECT_FALSE(jpegAtStart);
    EXPECT_EQ(clockUi->waits.size(), 5u);
    EXPECT_FALSE(jpegAtSend);
    EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
}

// Paths with blanks reach the converter whole, one argument each.
TEST_F(SuiteMail, PathsWithBlanksReachTheConverterAsOneArgumentEach) {
    TempFolder programs;
    const std::string folder = programs / "KORVO Programme";
    const std::string temp = tmp / "Temp Ordner";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir(temp.c_str(), 0700);
    services.tempFolder = temp;
    // The arguments are -Q50, -G, the bitmap and the JPEG: the "JPEG" is a
    // copy of the bitmap, so only a converter given both paths whole writes it.
    ConverterScript(folder,
                    "cp \"$3\" \"$4.part\" && mv \"$4.part\" \"$4\"\n"
                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.part\"\n"
                    "mv \"$0.args.part\" \"$0.args\"\n");
    // Each wait gives the converter real time to finish.
    clockUi->onWait = [&](int32_t) { AwaitFile(folder + "/bmp2jpg.args", 5000); };
    std::string attachedAtSend = "<no file>";
    mailLog->onSend = [&] {
        const std::string p = Given("EMailAnhangDateiName");
        if (::access(p.c_str(), F_OK) == 0) attachedAtSend = ReadBytes(p);
    };
    FailingTop(30);
    ASSERT_TRUE(AwaitFile(folder + "/bmp2jpg.args"));
    const std::string args = ReadBytes(folder + "/bmp2jpg.args");
    const std::string jpeg = Given("EMailAnhangDateiName");
    ASSERT_TRUE(EndsWith(jpeg, "/PS.jpg"));
    const std::string pictures = jpeg.substr(0, jpeg.size() - 7);
    EXPECT_EQ(pictures.rfind(temp + "/lodrin4-mail-", 0), 0u);
    EXPECT_EQ(args, "-Q50\n-G\n" + pictures + "/PS.bmp\n" + pictures + "/PS.jpg\n");
    EXPECT_EQ(attachedAtSend, trace::BitmapFileBytes(trace::PictureFromGrab(SmallGrab())));
    EXPECT_LT(clockUi->waits.size(), 5u);  // the file came before the wait ran out
    EXPECT_EQ(Listing(temp, true), std::vector<std::string>{});
}

// The shipped converter and mail component: a JPEG of the screen in an RFC
// 5322 message in the outbox, with the body as the window built it.
TEST_F(SuiteMail, ShippedConverterAndComponentWriteTheOutboxMessage) {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(::access((std::string(bin) + "/bmp2jpg").c_str(), X_OK), 0) << "bmp2jpg is built with the tests";
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path());
    ASSERT_EQ(::symlink((std::string(bin) + "/bmp2jpg").c_str(), (prog / "bmp2jpg").c_str()), 0);
    components::RegisterMailComponent();
    services.startProcess = nullptr;
    WireForm();
    // Each wait gives the converter real time to write its file.
    clockUi->onWait = [&](int32_t) {
        for (int i = 0; i < 250; ++i) {
            bool there = false;
            for (const auto& p : Listing(tmp.path(), true)) there = there || EndsWith(p, "/PS.jpg");
            if (there) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    EXPECT_EQ(FailingTop(30), 0);
    EXPECT_TRUE(ui->boxes.empty());
    const auto files = Listing(data / "lodrin4/outbox");
    ASSERT_EQ(files.size(), 1u);
    const std::string mail = ReadBytes(data / ("lodrin4/outbox/" + files[0]));
    EXPECT_NE(mail.find("To: support@example.com\r\n"), std::string::npos);
    EXPECT_NE(mail.find("Subject: Fehlerzettel:\r\n"), std::string::npos);
    EXPECT_EQ(testutil::QuotedPrintableDecode(testutil::PartBody(mail, "Content-Type: text/plain")), kBody);
    // As a standard reader decodes it: the final empty line included.
    EXPECT_EQ(testutil::PythonDecodedTextPart(data / ("lodrin4/outbox/" + files[0])), testutil::WithNewlines(kBody));
    const std::string picture =
        testutil::Base64Decode(testutil::PartBody(mail, "Content-Type: image/jpeg; name=\"PS.jpg\""));
    ASSERT_GT(picture.size(), 4u);
    EXPECT_EQ(picture.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(picture.substr(picture.size() - 2), "\xFF\xD9");
    EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
    EXPECT_EQ(Listing(prog.path()), std::vector<std::string>{"bmp2jpg"});
}

// The shipped mail component that cannot store the message (its outbox path
// is a file) or whose sendmail refuses it: the sender answers false and the
// window's box says so.
TEST_F(SuiteMail, AMailNotStoredOrNotSentShowsTheFailureBox) {
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path());
    const std::string sendmail = config / "failing-sendmail";
    WriteBytes(sendmail, "#!/bin/sh\ncat > /dev/null\nexit 1\n");
    ::chmod(sendmail.c_str(), 0700);
    const std::string hanging = config / "hanging-sendmail";
    WriteBytes(hanging, "#!/bin/sh\nexec sleep 60\n");
    ::chmod(hanging.c_str(), 0700);
    // The programs allow sendmail a minute; this test a moment.
    const plat::OutboxMailer shortLimit(300);
    plat::SetMailer(&shortLimit);
    struct RestoreMailer {
        ~RestoreMailer() { plat::SetMailer(nullptr); }
    } restore;
    struct Case {
        const char* name;
        std::string outboxParent, settings;
        size_t stored;  // messages left in the outbox
        std::string recipient = "support@example.com";
    };
    const std::vector<Case> cases = {
        {"outbox path is a file", "not a folder", "", 0},
        {"sendmail exits 1", "", "[Mail]\r\nSendmail=" + sendmail + "\r\n", 1},
        {"sendmail does not return", "", "[Mail]\r\nSendmail=" + hanging + "\r\n", 1},
        {"no recipient is an address", "", "", 0, "keine adresse; j\xC3\xBCrg@beispiel.ch; a@b@c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data / "lodrin4");
        if (!c.outboxParent.empty()) WriteBytes(data / "lodrin4", c.outboxParent);
        WriteBytes(config / "VENTEKSoftware.ini", c.settings);
        services.supportAddress = [&c] { return c.recipient; };
        components::RegisterMailComponent();
        ui->boxes.clear();
        WireForm();
        EXPECT_EQ(FailingTop(30), 0);
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].prompt, "Fehler: E-Mail konnte nicht gesendet werden");
        EXPECT_EQ(ui->boxes[0].style, plat::vbCritical);
        EXPECT_EQ(Listing(tmp.path(), true), std::vector<std::string>{});
        if (c.outboxParent.empty()) {
            EXPECT_EQ(Listing(data / "lodrin4/outbox").size(), c.stored);
        }
    }
}

// A support address with an unclosed "<" in one entry: the window's mail goes
// to the entries after it all the same, and no box says it failed.
TEST_F(SuiteMail, AnUnclosedBracketLeavesOutItsOwnEntryAlone) {
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path());
    services.supportAddress = [] { return std::string("<offen@beispiel.ch; Zweite <b@y.ch>"); };
    components::RegisterMailComponent();
    WireForm();
    EXPECT_EQ(FailingTop(30), 0);
    EXPECT_TRUE(ui->boxes.empty());
    const auto files = Listing(data / "lodrin4/outbox");
    ASSERT_EQ(files.size(), 1u);
    const auto to = testutil::PythonDecodedAddresses({data / ("lodrin4/outbox/" + files[0])}, "To");
    ASSERT_TRUE(to.has_value()) << "python3 (installed by scripts/setup)";
    EXPECT_EQ(to->at(0).modern, "Zweite <b@y.ch>\n");
    EXPECT_EQ(to->at(0).classic, "Zweite <b@y.ch>\n");
    EXPECT_EQ(to->at(0).strict, "");
}
