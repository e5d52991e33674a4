// The shipped mail component: created by its ProgID, its five text
// properties, and the RFC 5322 message it leaves in the outbox.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "components/ckomail.h"
#include "platform/codepage.h"
#include "platform/mail.h"
#include "support/error_of.h"
#include "support/mail_parser.h"
#include "support/mail_text.h"
#include "support/test_files.h"
#include "trace/failsafe.h"
#include "trace/trace.h"

using namespace testutil;

namespace {

class MailComponent : public ::testing::Test {
protected:
    void SetUp() override { components::RegisterMailComponent(); }
    automation::ObjectRef Make() { return automation::CreateObject("kv4_2std.CKOMAIL"); }
    std::vector<std::string> Outbox() const { return Listing(data / "lodrin4/outbox"); }
    std::string Message(size_t i = 0) const { return ReadBytes(data / ("lodrin4/outbox/" + Outbox().at(i))); }

    TempFolder data, config, files;
    ScopedEnv xdgData{"XDG_DATA_HOME", data.path()};
    ScopedEnv xdgConfig{"XDG_CONFIG_HOME", config.path()};
};

}  // namespace

TEST_F(MailComponent, PropertiesByName) {
    ASSERT_TRUE(automation::IsRegistered(components::CKoMail::kProgId));
    auto m = Make();
    for (const char* name : {"ProgrammVerzeichnis", "EMailAn", "EMailBetreff", "EMailText", "EMailAnhangDateiName"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m->GetProperty(name).AsString(), "");
        m->PutProperty(name, automation::Variant(std::string(name) + " \xC3\xA4"));
        EXPECT_EQ(m->GetProperty(name).AsString(), std::string(name) + " \xC3\xA4");
    }
    EXPECT_EQ(automation::CreateObject(components::CKoMail::kProgId)->GetProperty("EMailAn").AsString(), "");
}

// The message: recipient, subject, the body byte for byte and the picture.
TEST_F(MailComponent, WritesTheMessageWithThePictureIntoTheOutbox) {
    const std::string picture = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(3000, '\x7F') + "\xFF\xD9";
    WriteBytes(files / "PS.jpg", picture);
    const std::string body = "Was ich tat: \xC3\xB6" "ffnen\r\n\r\nCategory: \tX\r\n1 : Call\tA : B :\r\n\r\n";
    auto m = Make();
    m->PutProperty("ProgrammVerzeichnis", automation::Variant("/opt/korvo"));
    m->PutProperty("EMailAn", automation::Variant("support@example.com"));
    m->PutProperty("EMailBetreff", automation::Variant("Fehlerzettel:"));
    m->PutProperty("EMailText", automation::Variant(body));
    m->PutProperty("EMailAnhangDateiName", automation::Variant(files / "PS.jpg"));
    EXPECT_TRUE(m->Call("EMailClientAufrufen").AsBoolean());
    ASSERT_EQ(Outbox().size(), 1u);
    const std::string mail = Message();
    EXPECT_NE(mail.find("To: support@example.com\r\n"), std::string::npos);
    EXPECT_NE(mail.find("Subject: Fehlerzettel:\r\n"), std::string::npos);
    EXPECT_NE(mail.find("MIME-Version: 1.0\r\n"), std::string::npos);
    EXPECT_EQ(QuotedPrintableDecode(PartBody(mail, "Content-Type: text/plain")), body);
    // A standard reader keeps the body's final empty line.
    EXPECT_EQ(PythonDecodedTextPart(data / ("lodrin4/outbox/" + Outbox().at(0))), WithNewlines(body));
    EXPECT_NE(mail.find("Content-Disposition: attachment; filename=\"PS.jpg\"\r\n"), std::string::npos);
    EXPECT_EQ(Base64Decode(PartBody(mail, "Content-Type: image/jpeg; name=\"PS.jpg\"")), picture);
    // The component has read the picture when the call returns: it may go now.
    std::remove((files / "PS.jpg").c_str());
    EXPECT_EQ(Base64Decode(PartBody(Message(), "Content-Type: image/jpeg")), picture);
}

// A picture the converter never wrote is left out; the mail goes all the same.
TEST_F(MailComponent, MissingPictureIsLeftOut) {
    auto m = Make();
    m->PutProperty("EMailAn", automation::Variant("support@example.com"));
    m->PutProperty("EMailBetreff", automation::Variant("Fehlerzettel:"));
    m->PutProperty("EMailText", automation::Variant("Text\r\n"));
    m->PutProperty("EMailAnhangDateiName", automation::Variant(files / "PS.jpg"));
    EXPECT_TRUE(m->Call("EMailClientAufrufen").AsBoolean());
    ASSERT_EQ(Outbox().size(), 1u);
    EXPECT_EQ(Message().find("Content-Disposition: attachment"), std::string::npos);
}

// Only a sendmail program named in the user's settings receives the message.
TEST_F(MailComponent, HandedToSendmailOnlyWhenTheSettingNamesIt) {
    const std::string script = config / "fake-sendmail";
    WriteBytes(script, "#!/bin/sh\necho \"$@\" > \"$0.args\"\ncat > \"$0.in\"\n");
    ::chmod(script.c_str(), 0700);
    auto m = Make();
    m->PutProperty("EMailAn", automation::Variant("support@example.com"));
    EXPECT_TRUE(m->Call("EMailClientAufrufen").AsBoolean());
    EXPECT_EQ(Listing(config.path()), std::vector<std::string>{"fake-sendmail"});
    WriteBytes(config / "VENTEKSoftware.ini", "[Mail]\r\nSendmail=" + script + "\r\n");
    EXPECT_TRUE(m->Call("EMailClientAufrufen").AsBoolean());
    ASSERT_EQ(Outbox().size(), 2u);
    EXPECT_EQ(ReadBytes(script + ".args"), "-oi -t\n");
    EXPECT_EQ(ReadBytes(script + ".in"), Message(1));
}

// A mail that could not be stored, or that sendmail refused or did not take
// within its time, fails the call with a run-time error (57), so the caller
// does not take it for sent; a stored message stays in the outbox.
TEST_F(MailComponent, AMailNotStoredOrNotTakenFailsTheCall) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        size_t stored;  // messages left in the outbox
    };
    const std::string sendmail = config / "failing-sendmail";
    const std::string hanging = config / "hanging-sendmail";
    // The programs allow sendmail a minute; this test a moment.
    const plat::OutboxMailer shortLimit(300);
    plat::SetMailer(&shortLimit);
    struct RestoreMailer {
        ~RestoreMailer() { plat::SetMailer(nullptr); }
    } restore;
    const std::vector<Case> cases = {
        {"outbox path is a file", [&] { WriteBytes(data / "lodrin4", "not a folder"); }, 0},
        {"sendmail exits 1",
         [&] {
             WriteBytes(sendmail, "#!/bin/sh\ncat > /dev/null\nexit 1\n");
             ::chmod(sendmail.c_str(), 0700);
             WriteBytes(config / "VENTEKSoftware.ini", "[Mail]\r\nSendmail=" + sendmail + "\r\n");
         },
         1},
        {"sendmail does not return",
         [&] {
             WriteBytes(hanging, "#!/bin/sh\nexec sleep 60\n");
             ::chmod(hanging.c_str(), 0700);
             WriteBytes(config / "VENTEKSoftware.ini", "[Mail]\r\nSendmail=" + hanging + "\r\n");
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(data / "lodrin4");
        std::filesystem::remove(config / "VENTEKSoftware.ini");
        c.arrange();
        auto m = Make();
        m->PutProperty("EMailAn", automation::Variant("support@example.com"));
        m->PutProperty("EMailText", automation::Variant("Text\r\n"));
        EXPECT_EQ(ErrorOf([&] { m->Call("EMailClientAufrufen"); }), plat::errDeviceIO);
        EXPECT_EQ(Outbox().size(), c.stored);
    }
}

// Entries of EMailAn that are no address are left out, and lines of the
// error trace say so; with no address left the call fails with 57 and no
// message is written.
TEST_F(MailComponent, RecipientsThatAreNoAddressesAreTraced) {
    TempFolder prog;
    WriteBytes(prog / "FSCLIENT.INI", "[log file]\r\nWrite To Disk=1\r\nCapture To Disk=1\r\n");
    trace::Services s;
    plat::ProgramInfo p;
    p.folder = prog.path();
    p.name = "Lodrin4";
    s.program = p;
    trace::ResetDefault(s);
    struct RestoreTrace {
        ~RestoreTrace() { trace::ResetDefault(); }
    } restore;
    { trace::Proc started("lodrin", "Sub Main"); }  // the program's start starts the trace
    auto traced = [&] { return plat::Cp1252ToUtf8(ReadBytes(prog / "error.log")); };

    auto m = Make();
    m->PutProperty("EMailAn", automation::Variant("keine adresse; M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>; j\xC3\xBCrg@x.ch"));
    m->PutProperty("EMailText", automation::Variant("Text\r\n"));
    EXPECT_TRUE(m->Call("EMailClientAufrufen").AsBoolean());
    ASSERT_EQ(Outbox().size(), 1u);
    WriteBytes(files / "m.eml", Message());  // the reader's files go beside it
    const auto decoded = PythonDecodedAddresses({files / "m.eml"}, "To");
    ASSERT_TRUE(decoded.has_value()) << "python3 (installed by scripts/setup)";
    EXPECT_EQ(decoded->at(0).modern, "M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>\n");
    std::string log = traced();
    EXPECT_NE(log.find("[Lodrin4] Kv4_2Std.ckomail: recipient left out, no address: keine adresse\r\n"),
              std::string::npos) << log;
    EXPECT_NE(log.find("[Lodrin4] Kv4_2Std.ckomail: recipient left out, local part beyond ASCII: j\xC3\xBCrg@x.ch\r\n"),
              std::string::npos) << log;

    m->PutProperty("EMailAn", automation::Variant(" ; , "));
    EXPECT_EQ(ErrorOf([&] { m->Call("EMailClientAufrufen"); }), plat::errDeviceIO);
    EXPECT_EQ(Outbox().size(), 1u);
    log = traced();
    EXPECT_NE(log.find("[Lodrin4] Kv4_2Std.ckomail: no recipient address: the mail is not written\r\n"),
              std::string::npos) << log;
}

namespace {

// The lines of the message's headers and of its parts' headers: each at most
// 76 characters of ASCII. Empty when all are; else the lines that are not.
std::string LongOrRawHeaderLines(const std::string& mail) {
    std::string wrong;
    bool inHeaders = true;
    for (size_t at = 0, next; (next = mail.find("\r\n", at)) != std::string::npos; at = next + 2) {
        const std::string line = mail.substr(at, next - at);
        if (line.rfind("--=_lodrin4_", 0) == 0) inHeaders = true;  // a part's headers follow
        else if (line.empty()) inHeaders = false;
        else if (inHeaders && (line.size() > 76 || !std::all_of(line.begin(), line.end(),
                                                                 [](char c) { return (unsigned char)c < 0x80; })))
            wrong += line + "\n";
    }
    return wrong;
}

}  // namespace

// The headers at their edges, through the component as the report window
// uses it: an unclosed "<" leaves out its own entry alone; a long name folds;
// the sender's name (the program file's) is one mailbox; a name that looks
// like an encoded word reads back as written; a malformed name gets U+FFFD;
// an attachment's name beyond ASCII goes by RFC 2231. Python's reader takes
// each message, its strict policy finds no defect, and every header line is
// ASCII within 76 characters.
TEST_F(MailComponent, HeadersAtTheirEdgesReadBackAsGiven) {
    const std::string longName(1200, 'L');
    struct Case {
        const char* name;
        std::string to, program, attachment;
        std::string readTo, readFrom, readAttachment;  // "" where the case does not look
        // A word too long for one encoded word is cut: Python's newer reader
        // puts a blank of its own between the two encoded words of a name
        // (which RFC 2047 drops), the older one reads it as written.
        bool cut = false;
    };
    const std::vector<Case> cases = {
        {"an unclosed bracket", "<offen@beispiel.ch; Zweite <b@y.ch>", "Lodrin4", "PS.jpg", "Zweite <b@y.ch>\n", "", ""},
        {"an unclosed bracket between", "M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>; <offen@beispiel.ch; Meier <m@y.ch>",
         "Lodrin4", "PS.jpg", "M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>\nMeier <m@y.ch>\n", "", ""},
        {"a name of 1,200 letters", "\"" + longName + "\" <l@x.ch>", "Lodrin4", "PS.jpg", longName + " <l@x.ch>\n", "",
         "", true},
        {"a name of 80 letters", std::string(80, 'a') + " <l@x.ch>", "Lodrin4", "PS.jpg",
         std::string(80, 'a') + " <l@x.ch>\n", "", "", true},
        {"a program named with a comma", "a@x.ch", "Kv4, Test", "PS.jpg", "", "Kv4, Test <me>\n", ""},
        {"a program named with brackets", "a@x.ch", "x<y>z", "PS.jpg", "", "x<y>z <me>\n", ""},
        {"a name like an encoded word", "=?UTF-8?B?RXZpbA==?= <a@x.ch>", "=?UTF-8?B?RXZpbA==?=", "PS.jpg",
         "=?UTF-8?B?RXZpbA==?= <a@x.ch>\n", "=?UTF-8?B?RXZpbA==?= <me>\n", ""},
        {"a malformed name", "M\xFCller <m@x.ch>", "Lodrin4", "PS.jpg", "M\xEF\xBF\xBDller <m@x.ch>\n", "", ""},
        {"an attachment beyond ASCII", "a@x.ch", "Lodrin4", "Bildschirm \xC3\xA4 \xFF.jpg", "", "",
         "Bildschirm \xC3\xA4 \xEF\xBF\xBD.jpg\n"},
    };
    const plat::ProgramInfo before = plat::Program();
    struct RestoreProgram {
        plat::ProgramInfo p;
        ~RestoreProgram() { plat::SetProgram(p); }
    } restore{before};
    std::vector<std::string> written;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        plat::ProgramInfo p = before;
        p.name = c.program;
        plat::SetProgram(p);
        const std::string folder = files / std::to_string(i);
        std::filesystem::create_directory(folder);
        WriteBytes(folder + "/" + c.attachment, "JPEG");
        auto m = Make();
        m->PutProperty("EMailAn", automation::Variant(c.to));
        m->PutProperty("EMailBetreff", automation::Variant("Fehlerzettel:"));
        m->PutProperty("EMailText", automation::Variant("Text\r\n"));
        m->PutProperty("EMailAnhangDateiName", automation::Variant(folder + "/" + c.attachment));
        EXPECT_TRUE(m->Call("EMailClientAufrufen").AsBoolean());
        ASSERT_EQ(Outbox().size(), i + 1);
        // The reader's files go beside a copy.
        written.push_back(files / ("m" + std::to_string(i) + ".eml"));
        const std::string mail = ReadBytes(plat::OutboxMailer::LastMessageFile());
        EXPECT_EQ(LongOrRawHeaderLines(mail), "");
        WriteBytes(written.back(), mail);
    }
    const auto to = PythonDecodedAddresses(written, "To");
    const auto from = PythonDecodedAddresses(written, "From");
    const auto attachments = PythonDecodedAttachmentNames(written);
    ASSERT_TRUE(to && from && attachments) << "python3 (installed by scripts/setup)";
    // The sender's address is the user's at this host.
    auto withoutAddress = [](std::string s) {
        const size_t open = s.rfind(" <");
        return open == std::string::npos ? s : s.substr(0, open) + " <me>\n";
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to->at(i).strict, "");
        if (!c.readTo.empty()) {
            EXPECT_EQ(to->at(i).classic, c.readTo);
            if (!c.cut) EXPECT_EQ(to->at(i).modern, c.readTo);
            else EXPECT_EQ(NoBlanks(to->at(i).modern), NoBlanks(c.readTo));
        }
        if (!c.readFrom.empty()) {
            EXPECT_EQ(withoutAddress(from->at(i).classic), c.readFrom);
            EXPECT_EQ(withoutAddress(from->at(i).modern), c.readFrom);
        }
        if (!c.readAttachment.empty()) {
            EXPECT_EQ(attachments->at(i).classic, c.readAttachment);
            EXPECT_EQ(attachments->at(i).strict, "");
        }
    }
}
