// Mail stand-in: a message becomes an RFC 5322 / MIME file in the user's
// outbox folder, and is handed to the system's sendmail only where a setting
// names it.
//
// Outbox: $XDG_DATA_HOME/lodrin4/outbox (default ~/.local/share/lodrin4/outbox),
// created with mode 0700. Each message is written under a temporary name in
// that folder and then linked to its final name "<yyyymmdd-hhmmss>-<pid>-<n>.eml",
// so a reader never sees a half-written message.
//
// Sendmail: the per-user setting of the application "VENTEKSoftware", section
// "Mail", key "Sendmail" (in $XDG_CONFIG_HOME/VENTEKSoftware.ini) names the
// program, e.g. "Sendmail=/usr/sbin/sendmail". When it is set, the message
// file is given to that program on its standard input as
// `<program> -oi -t` (recipients taken from the message's headers); one that
// has not returned within kSendmailLimitMs is ended and the mail counts as not
// sent. The message stays in the outbox either way.
#pragma once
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

// The addresses of a recipient text: separated by "," or by ";" (the habit of
// Windows mail programs), outside a quoted name and the angle brackets of an
// address; blanks around each dropped, empty ones left out.
std::vector<std::string> SplitAddresses(const std::string& recipients);

// The message text (CR LF line ends). Each entry of `to` may hold several
// addresses (SplitAddresses); a display name ("Name <address>") is written as
// RFC 2047 encoded words when it holds more than ASCII, as Subject and the
// sender's name are. Attachments are read from their paths;
// an attachment that cannot be read is left out. Header values lose any CR or
// LF, so a value can never add a header of its own.
std::string BuildMailText(const MailMessage& message, const std::string& fromAddress,
                          const std::string& messageId, const std::string& boundary);

// The mailer in use (the outbox one unless a test installed another).
const Mailer& CurrentMailer();
void SetMailer(const Mailer* mailer);  // nullptr restores the outbox one

}  // namespace plat
