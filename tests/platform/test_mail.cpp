// The outbox mailer's message text: the recipients of the To header as a
// standard reader decodes them, and a sendmail that does not return.
#include "platform/mail.h"
#include "platform_test_util.h"
#include "support/mail_parser.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using platform_test::ReadBytes;
using platform_test::ScopedEnv;
using platform_test::TempFolder;
using platform_test::WriteBytes;

plat::MailMessage MessageTo(const std::string& to) {
    plat::MailMessage m;
    m.to = {to};
    m.subject = "Fehlerzettel:";
    m.body = "Text\r\n";
    m.date = {2026, 12, 14, 10, 20, 30};
    m.fromName = "Lodrin4";
    return m;
}

// The text with each run of blanks made one.
std::string OneBlank(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

// The header lines of a message text, folded lines joined to their header.
std::string Headers(const std::string& text) { return text.substr(0, text.find("\r\n\r\n") + 2); }

// Addresses separated by ";" (the Windows habit) or ",", display names beyond
// ASCII as encoded words: the header is ASCII in lines a reader takes, and
// the reader gets back every name and address as given.
TEST(Mail, RecipientsOfTheToHeader) {
    const std::string longName =
        "Technischer Dienst f\xC3\xBCr Kalkulation, Ausschreibung und Kataloge, B\xC3\xBCro Z\xC3\xBCrich";
    std::string many, manyDecoded;
    for (int i = 1; i <= 12; ++i) {
        many += "Empf\xC3\xA4nger " + std::to_string(i) + " <e" + std::to_string(i) + "@example.ch>; ";
        manyDecoded += "Empf\xC3\xA4nger " + std::to_string(i) + " <e" + std::to_string(i) + "@example.ch>\n";
    }
    struct Case {
        const char* name;
        std::string to;
        std::string decoded;
    };
    const std::vector<Case> cases = {
        {"a name beyond ASCII", "Technischer Dienst B\xC3\xBCro <support@example.ch>",
         "Technischer Dienst B\xC3\xBCro <support@example.ch>\n"},
        {"a second address after \";\"", "Technischer Dienst B\xC3\xBCro <support@example.ch>; zweite@example.ch",
         "Technischer Dienst B\xC3\xBCro <support@example.ch>\n<zweite@example.ch>\n"},
        {"\",\" and \";\" mixed, blanks and empty places", " a@example.ch,b@example.ch ;; c@example.ch ;",
         "<a@example.ch>\n<b@example.ch>\n<c@example.ch>\n"},
        {"a quoted name holding the separators", "\"M\xC3\xBCller; Hans, Dr.\" <hm@example.ch>; x@example.ch",
         "M\xC3\xBCller; Hans, Dr. <hm@example.ch>\n<x@example.ch>\n"},
        {"an ASCII name with specials", "\"Support (2. Stufe)\" <s@example.ch>", "Support (2. Stufe) <s@example.ch>\n"},
        {"a plain ASCII name", "Technischer Dienst <support@example.ch>", "Technischer Dienst <support@example.ch>\n"},
        {"a long name", "\"" + longName + "\" <lang@example.ch>", longName + " <lang@example.ch>\n"},
        {"many recipients", many, manyDecoded},
        {"a long run of words beyond ASCII",
         "\xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 \xC3\x9C\xC3\xBC \xC3\xA9\xC3\xA8 \xC3\xA0\xC3\xA7 \xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 \xC3\x9C\xC3\xBC "
         "\xC3\xA9\xC3\xA8 \xC3\xA0\xC3\xA7 \xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 <run@example.ch>",
         "\xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 \xC3\x9C\xC3\xBC \xC3\xA9\xC3\xA8 \xC3\xA0\xC3\xA7 \xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 \xC3\x9C\xC3\xBC "
         "\xC3\xA9\xC3\xA8 \xC3\xA0\xC3\xA7 \xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 <run@example.ch>\n"},
    };
    TempFolder t;
    std::vector<std::string> files;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string text = plat::BuildMailText(MessageTo(cases[i].to), "me@host", "id@host", "BOUNDARY");
        const std::string headers = Headers(text);
        for (unsigned char ch : headers) ASSERT_LT(ch, 0x80) << headers;
        for (size_t at = 0, next; (next = headers.find("\r\n", at)) != std::string::npos; at = next + 2)
            EXPECT_LE(next - at, 78u) << headers.substr(at, next - at);
        files.push_back(t / ("m" + std::to_string(i) + ".eml"));
        WriteBytes(files.back(), text);
    }
    const auto decoded = testutil::PythonDecodedAddresses(files, "To");
    ASSERT_TRUE(decoded.has_value()) << "python3 (installed by scripts/setup)";
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(decoded->at(i).classic, cases[i].decoded) << cases[i].name;
        // The package's newer reader puts a blank of its own between two
        // encoded words (which RFC 2047 drops): where a run of words too long
        // for one encoded word was cut, it reads two blanks.
        EXPECT_EQ(OneBlank(decoded->at(i).modern), cases[i].decoded) << cases[i].name;
    }
    EXPECT_EQ(decoded->at(0).modern, cases[0].decoded);
}

TEST(Mail, SplitAddresses) {
    EXPECT_EQ(plat::SplitAddresses("a@x.ch; \"B, C\" <b@x.ch>,<c;d@x.ch>"),
              (std::vector<std::string>{"a@x.ch", "\"B, C\" <b@x.ch>", "<c;d@x.ch>"}));
    EXPECT_EQ(plat::SplitAddresses(" ;, "), std::vector<std::string>{});
    EXPECT_EQ(plat::SplitAddresses("\"A \\\" ; B\" <a@x.ch>"), std::vector<std::string>{"\"A \\\" ; B\" <a@x.ch>"});
}

// A sendmail that does not return is ended after the limit: the mail counts
// as not sent, and the message stays in the outbox.
TEST(Mail, SendmailThatDoesNotReturnIsEnded) {
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path().c_str());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path().c_str());
    const std::string sendmail = config / "hanging-sendmail";
    WriteBytes(sendmail, "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 60\n");
    ::chmod(sendmail.c_str(), 0700);
    WriteBytes(config / "VENTEKSoftware.ini", "[Mail]\r\nSendmail=" + sendmail + "\r\n");
    EXPECT_EQ(plat::kSendmailLimitMs, 60000);  // what the programs allow it
    const plat::OutboxMailer mailer(300);
    EXPECT_FALSE(mailer.Send(MessageTo("support@example.ch")));
    EXPECT_EQ(testutil::Listing(data / "lodrin4/outbox").size(), 1u);
    const long pid = std::stol(ReadBytes(sendmail + ".pid"));
    errno = 0;
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0);  // ended and reaped
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
