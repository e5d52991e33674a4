// Mail stand-in: a message becomes an RFC 5322 / MIME file in the user's
// outbox folder, and is handed to the system's sendmail only where a setting
// names it.
//
// Outbox: $XDG_DATA_HOME/lodrin4/outbox (default ~/.local/share/lodrin4/outbox),
// created with mode 0700 (as is each missing folder above it). Each message is
// written, for its owner only and forced to the disk, under a temporary name
// in that folder and then given its final name "<yyyymmdd-hhmmss>-<pid>-<n>.eml"
// where no file stands yet (the file layer's CreateNew), so a reader never
// sees a half-written message.
//
// Sendmail: the per-user setting of the application "VENTEKSoftware", section
// "Mail", key "Sendmail" (in $XDG_CONFIG_HOME/VENTEKSoftware.ini) names the
// program, e.g. "Sendmail=/usr/sbin/sendmail". When it is set, the message
// (the bytes of its file) is given to that program on its standard input as
// `<program> -oi -t` (recipients taken from the message's headers); its
// standard output goes nowhere, and what it writes to its standard error goes
// to the message's note when it fails (never to this program's own outputs). One that has not returned within
// kSendmailLimitMs is ended with every process of its process group, and the
// mail counts as not sent. The message stays in the outbox either way.
//
// Recipients: see ReadRecipients. A message none of whose recipients is an
// address is not written, and the mail counts as not sent.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/progenv.h"

namespace plat {

struct MailAttachment {
    std::string path;      // the file to attach (read when the message is sent)
    std::string fileName;  // the name the recipient sees
    std::string contentType = "application/octet-stream";
};

struct MailMessage {
    std::vector<std::string> to;
    std::string subject;
    std::string body;  // UTF-8 text
    std::vector<MailAttachment> attachments;
    LocalTime date;         // the "Date:" header (local time)
    std::string fromName;   // display name of the sender ("Lodrin4")
    // Told, one line at a time, what was left out and why a mail was not
    // sent (the caller's error trace); may be empty.
    std::function<void(const std::string&)> note;
};

class Mailer {
public:
    virtual ~Mailer() = default;
    // True when the message was stored (and, where configured, sendmail took it).
    virtual bool Send(const MailMessage& message) const = 0;
};

// How long a sendmail program may take before it is ended and the mail
// counts as not sent.
inline constexpr int32_t kSendmailLimitMs = 60000;

// The outbox mailer described above.
class OutboxMailer : public Mailer {
public:
    explicit OutboxMailer(int32_t sendmailLimitMs = kSendmailLimitMs) : sendmailLimitMs_(sendmailLimitMs) {}
    bool Send(const MailMessage& message) const override;
    // Path of the message file written by the last successful Send.
    static std::string LastMessageFile();

private:
    int32_t sendmailLimitMs_;
};

// The folder messages are written to (not created by this call).
std::string OutboxFolder();
// The sendmail program the setting names, "" when none.
std::string SendmailProgram();
inline constexpr const char* kMailSettingsApp = "VENTEKSoftware";
inline constexpr const char* kMailSettingsSection = "Mail";
inline constexpr const char* kMailSettingsKey = "Sendmail";

// The entries of a recipient text: separated by "," or ";" (the habit of
// Windows mail programs) outside a quoted name and the angle brackets of an
// address, and by every CR or LF; blanks around each dropped, empty ones left
// out. A "<" whose ">" does not follow before the next "<" is no bracket,
// and a quote left open on its line quotes nothing: neither takes the entries
// after it along. A piece without "@" that "," follows belongs to the next
// piece of its line when that one gives a name before its "<" (the unquoted
// "Müller, Jürg <j@x.ch>" is one entry); ";" always ends an entry.
std::vector<std::string> SplitAddresses(const std::string& recipients);

// One recipient as the To header names it.
struct MailRecipient {
    std::string name;     // display name (UTF-8), "" when none was given
    std::string address;  // the address in ASCII: local part "@" domain
};
struct RecipientList {
    std::vector<MailRecipient> kept;
    std::vector<std::string> leftOut;  // "<reason>: <entry as given>"
};
// The recipients of the texts of a message's `to` (each split by
// SplitAddresses). An entry is an address ("a@example.ch"), or one in angle
// brackets after an optional name ("Name <a@example.ch>", the name quoted or
// not). The address is a local part of ASCII letters, digits and the other
// characters RFC 5322 allows in an atom, in dot-separated runs, "@" and a
// domain of dot-separated labels of letters, digits and "-"; a domain beyond
// ASCII is written in its ASCII form (IDNA 2008 with the UTS #46 mapping). An
// entry that is no such address, or whose local part goes beyond ASCII
// (which needs a mail system this program cannot assume), is left out.
RecipientList ReadRecipients(const std::vector<std::string>& to);

// The message text (CR LF line ends). The To header names the recipients
// that ReadRecipients keeps. A display name, the sender's (From) as each
// recipient's, stands as it is where it is plain ASCII, in quotes where it
// holds specials (so "Kv4, Test" stays one mailbox), and as RFC 2047 encoded
// words where it holds more than ASCII, a word too long for a line, or
// anything a reader would take for an encoded word ("=?"). The subject gets
// the same. Header lines are folded to at most 76 characters. A text that is
// not well-formed UTF-8 is written with U+FFFD for each malformed piece.
// Attachments are read from their paths; an attachment that cannot be read
// is left out; its name goes into its part's headers in quotes where it is
// printable ASCII that fits a line, else by RFC 2231 (UTF-8, percent-encoded,
// in continuations). Header values lose any CR or LF, so a value can never
// add a header of its own.
std::string BuildMailText(const MailMessage& message, const std::string& fromAddress,
                          const std::string& messageId, const std::string& boundary);

// The mailer in use (the outbox one unless a test installed another).
const Mailer& CurrentMailer();
void SetMailer(const Mailer* mailer);  // nullptr restores the outbox one

}  // namespace plat
