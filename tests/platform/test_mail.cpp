// The outbox mailer's message text: the recipients of the To header as a
// standard reader decodes them, and a sendmail that does not return.
#include "platform/mail.h"
#include "platform_test_util.h"
#include "support/mail_parser.h"
#include "support/outputs_of.h"
#include "support/recording_files.h"
#include "support/watched_files.h"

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

// Each header line of a message text is ASCII and at most 76 characters
// long, and so is every encoded word in it (75 at most).
void ExpectAsciiHeaderLines(const std::string& text) {
    const std::string headers = Headers(text);
    for (unsigned char ch : headers) ASSERT_LT(ch, 0x80) << headers;
    for (size_t at = 0, next; (next = headers.find("\r\n", at)) != std::string::npos; at = next + 2)
        EXPECT_LE(next - at, 76u) << headers.substr(at, next - at);
    for (size_t at = 0; (at = headers.find("=?", at)) != std::string::npos;) {
        const size_t end = headers.find("?=", headers.find('?', headers.find('?', at + 2) + 1) + 1);
        ASSERT_NE(end, std::string::npos) << headers.substr(at);
        EXPECT_LE(end + 2 - at, 75u) << headers.substr(at, end + 2 - at);
        at = end + 2;
    }
}

// A message to a@example.ch for each value, given to it by `set`.
template <typename Set>
std::vector<plat::MailMessage> MessagesWith(const std::vector<std::string>& values, Set set) {
    std::vector<plat::MailMessage> messages;
    for (const auto& value : values) {
        messages.push_back(MessageTo("a@example.ch"));
        set(messages.back(), value);
    }
    return messages;
}

// The texts of the messages, each checked by ExpectAsciiHeaderLines and
// written to a file of the folder; the files' paths.
std::vector<std::string> WrittenMessages(const TempFolder& t, const std::vector<plat::MailMessage>& messages) {
    std::vector<std::string> files;
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        const std::string text = plat::BuildMailText(messages[i], "me@host", "id@host", "BOUNDARY");
        ExpectAsciiHeaderLines(text);
        files.push_back(t / ("m" + std::to_string(i) + ".eml"));
        WriteBytes(files.back(), text);
    }
    return files;
}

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
        // What looks like an encoded word is the name's own text, not decoded.
        {"a name that looks like an encoded word", "=?UTF-8?B?RXZpbA==?= <a@x.ch>", "=?UTF-8?B?RXZpbA==?= <a@x.ch>\n"},
        {"such a word among others", "\"Herr =?UTF-8?Q?B=C3=B6se?= M\xC3\xBCller\" <b@x.ch>",
         "Herr =?UTF-8?Q?B=C3=B6se?= M\xC3\xBCller <b@x.ch>\n"},
        // Each malformed piece of UTF-8 is written as U+FFFD.
        {"a name of malformed UTF-8", "M\xFCller \xC3 Z\xC3\xBCrich <m@x.ch>",
         "M\xEF\xBF\xBDller \xEF\xBF\xBD Z\xC3\xBCrich <m@x.ch>\n"},
        {"a long name", "\"" + longName + "\" <lang@example.ch>", longName + " <lang@example.ch>\n"},
        {"many recipients", many, manyDecoded},
        {"a long run of words beyond ASCII",
         "\xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 \xC3\x9C\xC3\xBC \xC3\xA9\xC3\xA8 \xC3\xA0\xC3\xA7 \xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 \xC3\x9C\xC3\xBC "
         "\xC3\xA9\xC3\xA8 \xC3\xA0\xC3\xA7 \xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 <run@example.ch>",
         "\xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 \xC3\x9C\xC3\xBC \xC3\xA9\xC3\xA8 \xC3\xA0\xC3\xA7 \xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 \xC3\x9C\xC3\xBC "
         "\xC3\xA9\xC3\xA8 \xC3\xA0\xC3\xA7 \xC3\x84\xC3\xA4 \xC3\x96\xC3\xB6 <run@example.ch>\n"},
    };
    TempFolder t;
    std::vector<plat::MailMessage> messages;
    for (const auto& c : cases) messages.push_back(MessageTo(c.to));
    const auto files = WrittenMessages(t, messages);
    const auto decoded = testutil::PythonDecodedAddresses(files, "To");
    ASSERT_TRUE(decoded.has_value()) << "python3 (installed by scripts/setup)";
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(decoded->at(i).classic, cases[i].decoded) << cases[i].name;
        // The package's newer reader puts a blank of its own between two
        // encoded words (which RFC 2047 drops): where a run of words too long
        // for one encoded word was cut, it reads two blanks.
        EXPECT_EQ(OneBlank(decoded->at(i).modern), cases[i].decoded) << cases[i].name;
        EXPECT_EQ(decoded->at(i).strict, "") << cases[i].name;
    }
    EXPECT_EQ(decoded->at(0).modern, cases[0].decoded);
}

// Entries that are no address are left out, one recipient's name keeps its
// comma, a domain beyond ASCII is written in its ASCII form, and a line break
// separates entries: as a standard reader takes the To header, it names just
// the addresses meant, and every header is ASCII.
TEST(Mail, RecipientsThatAreNoAddressesAreLeftOut) {
    struct Case {
        const char* name;
        std::string to;
        std::string decoded;                // as the reader lists the To header
        std::vector<std::string> leftOut;  // with the reason
    };
    const std::vector<Case> cases = {
        {"the Windows habit: a name with a comma, unquoted", "M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>",
         "M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>\n", {}},
        {"the same in ASCII, with a title", "Dr., Mueller, Juerg <j@x.ch>; b@x.ch",
         "Dr., Mueller, Juerg <j@x.ch>\n<b@x.ch>\n", {}},
        {"\";\" ends a name", "keine adresse; Mueller, Juerg <j@x.ch>", "Mueller, Juerg <j@x.ch>\n",
         {"no address: keine adresse"}},
        {"a piece without \"@\" before a bare address", "keine adresse; a@example.ch",
         "<a@example.ch>\n", {"no address: keine adresse"}},
        {"two \"@\"", "a@b@c, ok@example.ch", "<ok@example.ch>\n", {"no address: a@b@c"}},
        {"an unclosed bracket", "<unclosed@x.ch; ok@example.ch", "<ok@example.ch>\n",
         {"no address: <unclosed@x.ch"}},
        // A "<" whose ">" does not come before the next "<" takes nothing along.
        {"an unclosed bracket before a named entry", "<offen@beispiel.ch; Zweite <b@y.ch>", "Zweite <b@y.ch>\n",
         {"no address: <offen@beispiel.ch"}},
        {"an unclosed bracket between named entries",
         "M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>; <offen@beispiel.ch; Meier <m@y.ch>",
         "M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>\nMeier <m@y.ch>\n", {"no address: <offen@beispiel.ch"}},
        {"an unclosed bracket before \",\"", "<offen@beispiel.ch, Zweite <b@y.ch>, c@y.ch",
         "Zweite <b@y.ch>\n<c@y.ch>\n", {"no address: <offen@beispiel.ch"}},
        {"a name whose bracket stays open", "a@x.ch; Name <n@x.ch; Dritte <d@x.ch>", "<a@x.ch>\nDritte <d@x.ch>\n",
         {"no address: Name <n@x.ch"}},
        {"empty brackets", "Name <>, ok@example.ch", "<ok@example.ch>\n", {"no address: Name <>"}},
        {"text after the brackets", "Name <n@x.ch> Zusatz", "", {"no address: Name <n@x.ch> Zusatz"}},
        {"dots and blanks out of place", ".a@x.ch; a..b@x.ch; a b@x.ch; a@x..ch; a@-x.ch; a@x.ch.", "",
         {"no address: .a@x.ch", "no address: a..b@x.ch", "no address: a b@x.ch", "no address: a@x..ch",
          "no address: a@-x.ch", "no address: a@x.ch."}},
        {"a local part beyond ASCII, a domain beyond ASCII",
         "j\xC3\xBCrg@beispiel.ch; j@b\xC3\xBC" "cher.ch; J\xC3\xBCrg <j@B\xC3\x9C" "CHER.ch>",
         "<j@xn--bcher-kva.ch>\nJ\xC3\xBCrg <j@xn--bcher-kva.ch>\n",
         {"local part beyond ASCII: j\xC3\xBCrg@beispiel.ch"}},
        {"a domain that has no ASCII form", "a@b\xFF.ch; b@\xE2\x98\x83.ch", "",
         {"domain without an ASCII form: a@b\xFF.ch", "domain without an ASCII form: b@\xE2\x98\x83.ch"}},
        {"a line break separates entries", "a@example.ch\r\nBcc: x@y", "<a@example.ch>\n",
         {"no address: Bcc: x@y"}},
        {"a line break ends an open quote", "\"Name\nb@example.ch", "<b@example.ch>\n", {"no address: \"Name"}},
        {"only separators", " ;, ;\r\n", "", {}},
    };
    TempFolder t;
    std::vector<plat::MailMessage> messages;
    for (const auto& c : cases) {
        EXPECT_EQ(plat::ReadRecipients({c.to}).leftOut, c.leftOut) << c.name;
        messages.push_back(MessageTo(c.to));
    }
    const auto files = WrittenMessages(t, messages);
    const auto decoded = testutil::PythonDecodedAddresses(files, "To");
    ASSERT_TRUE(decoded.has_value()) << "python3 (installed by scripts/setup)";
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(decoded->at(i).classic, cases[i].decoded) << cases[i].name;
        EXPECT_EQ(decoded->at(i).modern, cases[i].decoded) << cases[i].name;
        EXPECT_EQ(decoded->at(i).strict, "") << cases[i].name;
    }
}

// A mail none of whose recipients is an address is not written and counts
// as not sent; the message's note hears why, and what was left out.
TEST(Mail, NoAddressLeftIsAFailure) {
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path().c_str());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path().c_str());
    const plat::OutboxMailer mailer;
    struct Case {
        std::string to;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {" ;, ; ", {"no recipient address: the mail is not written"}},
        {"keine adresse",
         {"recipient left out, no address: keine adresse", "no recipient address: the mail is not written"}},
        {"j\xC3\xBCrg@beispiel.ch",
         {"recipient left out, local part beyond ASCII: j\xC3\xBCrg@beispiel.ch",
          "no recipient address: the mail is not written"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        plat::MailMessage m = MessageTo(c.to);
        std::vector<std::string> notes;
        m.note = [&notes](const std::string& line) { notes.push_back(line); };
        EXPECT_FALSE(mailer.Send(m));
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(testutil::Listing(data / "lodrin4/outbox"), std::vector<std::string>{});
    }
    // One address is enough; what was left out is told all the same.
    plat::MailMessage m = MessageTo("keine adresse; a@example.ch");
    std::vector<std::string> notes;
    m.note = [&notes](const std::string& line) { notes.push_back(line); };
    EXPECT_TRUE(mailer.Send(m));
    EXPECT_EQ(notes, std::vector<std::string>{"recipient left out, no address: keine adresse"});
    EXPECT_EQ(testutil::Listing(data / "lodrin4/outbox").size(), 1u);
}

// A subject too long for one line is folded: at its blanks where its runs
// fit a line, else as encoded words; a standard reader gets it back whole.
TEST(Mail, LongSubjectsAreFolded) {
    std::string words, run, umlauts, umlautRun;
    while (words.size() < 1200) words += "Fehler beim Kopieren von Kapitel 241 ";
    while (run.size() < 1200) run += "Kapitel241";
    while (umlauts.size() < 1200) umlauts += "\xC3\x9C" "berpr\xC3\xBC" "fung der L\xC3\xA4nge ";
    while (umlautRun.size() < 1200) umlautRun += "\xC3\xA4\xE2\x82\xAC" "x";
    const std::vector<std::string> subjects = {
        "Fehlerzettel:", words, run, umlauts, umlautRun, "=?UTF-8?B?YWJj?= is no encoded word",
        std::string(67, 'a'), std::string(68, 'a') + " b", "a " + std::string(76, 'b'),
    };
    TempFolder t;
    const auto files = WrittenMessages(
        t, MessagesWith(subjects, [](plat::MailMessage& m, const std::string& v) { m.subject = v; }));
    EXPECT_NE(ReadBytes(files[0]).find("\r\nSubject: Fehlerzettel:\r\n"), std::string::npos);
    EXPECT_NE(ReadBytes(files[6]).find("\r\nSubject: " + subjects[6] + "\r\n"), std::string::npos);
    const auto decoded = testutil::PythonDecodedText(files, "Subject");
    ASSERT_TRUE(decoded.has_value()) << "python3 (installed by scripts/setup)";
    for (size_t i = 0; i < subjects.size(); ++i) {
        EXPECT_EQ(decoded->at(i).classic, subjects[i]) << i;
        EXPECT_EQ(decoded->at(i).modern, subjects[i]) << i;
        EXPECT_EQ(decoded->at(i).strict, "") << i;
    }
}

// A display name too long for a line, with or without blanks, in ASCII or
// beyond, is written as encoded words that fold (the subject's way), so no
// header line passes 76 characters; the reader that follows RFC 2047 gets
// it back whole.
TEST(Mail, LongNamesAreFolded) {
    std::string umlauts;
    while (umlauts.size() < 1200) umlauts += "\xC3\x9C" "berpr\xC3\xBC" "fung";
    const std::vector<std::string> names = {
        std::string(80, 'a'),
        std::string(1200, 'a'),
        "Dr. " + std::string(80, 'b') + " Z\xC3\xBCrich",
        umlauts,
        std::string(70, 'c'),  // the longest word that stands as it is
    };
    TempFolder t;
    std::vector<plat::MailMessage> messages;
    for (const auto& name : names) messages.push_back(MessageTo("\"" + name + "\" <lang@example.ch>"));
    const auto files = WrittenMessages(t, messages);
    EXPECT_NE(ReadBytes(files[4]).find("\r\nTo: " + names[4] + "\r\n <lang@example.ch>\r\n"), std::string::npos);
    const auto decoded = testutil::PythonDecodedAddresses(files, "To");
    ASSERT_TRUE(decoded.has_value()) << "python3 (installed by scripts/setup)";
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decoded->at(i).classic, names[i] + " <lang@example.ch>\n");
        // The newer reader puts a blank of its own between two encoded words
        // of a name (which RFC 2047 drops), wherever a long word was cut.
        EXPECT_EQ(testutil::NoBlanks(decoded->at(i).modern), testutil::NoBlanks(names[i] + " <lang@example.ch>\n"));
        EXPECT_EQ(decoded->at(i).strict, "");
    }
}

// The sender's name (the program file's) is one mailbox, whatever it holds:
// a comma, brackets, what looks like an encoded word, letters beyond ASCII,
// a length beyond a line.
TEST(Mail, TheSendersNameIsOneMailbox) {
    const std::vector<std::string> names = {
        "Lodrin4", "Kv4, Test", "x<y>z", "=?UTF-8?B?RXZpbA==?=", "Pr\xC3\xBC" "fprogramm (Z\xC3\xBCrich)",
        std::string(90, 'L'), "\"Zitat\" \\ ende",
    };
    TempFolder t;
    const auto files =
        WrittenMessages(t, MessagesWith(names, [](plat::MailMessage& m, const std::string& v) { m.fromName = v; }));
    EXPECT_NE(ReadBytes(files[0]).find("\r\nFrom: Lodrin4 <me@host>\r\n"), std::string::npos);
    EXPECT_NE(ReadBytes(files[1]).find("\r\nFrom: \"Kv4, Test\" <me@host>\r\n"), std::string::npos);
    const auto decoded = testutil::PythonDecodedAddresses(files, "From");
    ASSERT_TRUE(decoded.has_value()) << "python3 (installed by scripts/setup)";
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(decoded->at(i).classic, names[i] + " <me@host>\n");
        EXPECT_EQ(testutil::NoBlanks(decoded->at(i).modern), testutil::NoBlanks(names[i] + " <me@host>\n"));
        EXPECT_EQ(decoded->at(i).strict, "");
    }
}

// An attachment's name beyond ASCII, with a control character, malformed or
// too long for a line goes into its part's headers by RFC 2231; a short
// printable ASCII name stays in quotes.
TEST(Mail, AttachmentNamesBeyondAscii) {
    TempFolder t;
    WriteBytes(t / "picture", "JPEG");
    const std::vector<std::pair<std::string, std::string>> names = {
        {"PS.jpg", "PS.jpg"},
        {"Bildschirm Z\xC3\xBCrich.jpg", "Bildschirm Z\xC3\xBCrich.jpg"},
        {"Fehler\tbild \xE2\x82\xAC 100%.jpg", "Fehler\tbild \xE2\x82\xAC 100%.jpg"},
        {"Bild \xFC.jpg", "Bild \xEF\xBF\xBD.jpg"},
        {std::string(150, 'n') + ".jpg", std::string(150, 'n') + ".jpg"},
        {std::string(60, 'x') + "\xC3\xA4" + std::string(60, 'y') + ".jpg",
         std::string(60, 'x') + "\xC3\xA4" + std::string(60, 'y') + ".jpg"},
    };
    std::vector<plat::MailMessage> messages;
    for (const auto& [given, read] : names) {
        messages.push_back(MessageTo("a@example.ch"));
        messages.back().attachments.push_back({t / "picture", given, "image/jpeg"});
    }
    const auto files = WrittenMessages(t, messages);
    const std::string first = ReadBytes(files[0]);
    EXPECT_NE(first.find("\r\nContent-Type: image/jpeg; name=\"PS.jpg\"\r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\nContent-Disposition: attachment; filename=\"PS.jpg\"\r\n"), std::string::npos);
    for (const auto& file : files) {
        // Every line of the part's headers too is ASCII within 76 characters.
        const std::string text = ReadBytes(file);
        const std::string part = text.substr(text.find("Content-Type: image/jpeg"));
        ExpectAsciiHeaderLines(part);
    }
    const auto decoded = testutil::PythonDecodedAttachmentNames(files);
    ASSERT_TRUE(decoded.has_value()) << "python3 (installed by scripts/setup)";
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string& read = names[i].second;
        EXPECT_EQ(decoded->at(i).modern, read + " | " + read + "\n");
        EXPECT_EQ(decoded->at(i).classic, read + "\n");
        EXPECT_EQ(decoded->at(i).strict, "");
    }
}

TEST(Mail, SplitAddresses) {
    EXPECT_EQ(plat::SplitAddresses("a@x.ch; \"B, C\" <b@x.ch>,<c;d@x.ch>"),
              (std::vector<std::string>{"a@x.ch", "\"B, C\" <b@x.ch>", "<c;d@x.ch>"}));
    EXPECT_EQ(plat::SplitAddresses(" ;, "), std::vector<std::string>{});
    EXPECT_EQ(plat::SplitAddresses("\"A \\\" ; B\" <a@x.ch>"), std::vector<std::string>{"\"A \\\" ; B\" <a@x.ch>"});
    EXPECT_EQ(plat::SplitAddresses("Dr., M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>;\nkeine, Adresse\r\nx@y.ch; A; B, C <c@x.ch>"),
              (std::vector<std::string>{"Dr., M\xC3\xBCller, J\xC3\xBCrg <j@x.ch>", "keine", "Adresse", "x@y.ch", "A",
                                        "B, C <c@x.ch>"}));
}

// The outbox is made and written through the file layer: each missing
// folder only its owner may enter, the message its owner's alone, under a
// name where none stood; sendmail reads the very bytes stored.
TEST(Mail, TheOutboxIsMadeAndWrittenThroughTheFileLayer) {
    TempFolder data, config;
    const std::string share = data / "share";
    ScopedEnv xdgData("XDG_DATA_HOME", share.c_str());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path().c_str());
    const std::string sendmail = config / "sendmail";
    WriteBytes(sendmail, "#!/bin/sh\ncat > \"$0.in\"\n");
    ::chmod(sendmail.c_str(), 0700);
    WriteBytes(config / "VENTEKSoftware.ini", "[Mail]\r\nSendmail=" + sendmail + "\r\n");
    testutil::RecordingFiles files;
    {
        testutil::ScopedFileLayer layer(files);
        EXPECT_TRUE(plat::OutboxMailer().Send(MessageTo("support@example.ch")));
    }
    const std::string outbox = share + "/lodrin4/outbox";
    EXPECT_EQ(files.Of("MkPrivateDir"), (std::vector<std::string>{"MkPrivateDir " + share,
                                                                  "MkPrivateDir " + share + "/lodrin4",
                                                                  "MkPrivateDir " + outbox}));
    const std::vector<std::string> stored = testutil::Listing(outbox);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(files.Of("CreateNew"), std::vector<std::string>{"CreateNew " + outbox + "/" + stored[0]});
    EXPECT_EQ(plat::OutboxMailer::LastMessageFile(), outbox + "/" + stored[0]);
    struct stat st {};
    for (const std::string& folder : {share, share + "/lodrin4", outbox}) {
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    ASSERT_EQ(::stat((outbox + "/" + stored[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(sendmail + ".in"), ReadBytes(outbox + "/" + stored[0]));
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

// A sendmail that starts a process which ignores the request to end, and
// waits for it: past the limit the process ends with it, and neither holds
// the caller's outputs open. The note hears what became of sendmail, and
// what it said on its standard error.
TEST(Mail, SendmailPastItsLimitLeavesNothingBehind) {
    TempFolder data, config;
    ScopedEnv xdgData("XDG_DATA_HOME", data.path().c_str());
    ScopedEnv xdgConfig("XDG_CONFIG_HOME", config.path().c_str());
    const std::string sendmail = config / "lingering-sendmail";
    WriteBytes(sendmail,
               "#!/bin/sh\necho gestartet\necho Warteschlange voll >&2\n"
               "( trap '' TERM; exec sleep 600 ) &\necho $! > \"$0.child\"\nwait\n");
    ::chmod(sendmail.c_str(), 0700);
    WriteBytes(config / "VENTEKSoftware.ini", "[Mail]\r\nSendmail=" + sendmail + "\r\n");
    std::vector<std::string> notes;
    const auto run = testutil::OutputsOf([&] {
        return plat::OutboxMailer(300).Send(MessageTo("support@example.ch")) ? 1 : 0;
    });
    EXPECT_TRUE(run.closed) << "a process sendmail left holds the caller's outputs";
    EXPECT_EQ(run.status, 0) << "the mail counts as sent";
    EXPECT_EQ(run.text, "");
    const long child = std::stol(ReadBytes(sendmail + ".child"));
    EXPECT_TRUE(testutil::ProcessEnded(child));
    if (!testutil::ProcessEnded(child, 1)) ::kill(static_cast<pid_t>(child), SIGKILL);

    // What the note hears (in this process).
    plat::MailMessage m = MessageTo("support@example.ch");
    m.note = [&notes](const std::string& line) { notes.push_back(line); };
    EXPECT_FALSE(plat::OutboxMailer(300).Send(m));
    EXPECT_EQ(notes, (std::vector<std::string>{"sendmail " + sendmail + " did not return within 0.3 s and was ended",
                                                "sendmail: Warteschlange voll"}));
    EXPECT_EQ(testutil::Listing(data / "lodrin4/outbox").size(), 2u);
}

}  // namespace
