// The suite's mail component (ProgID "Kv4_2Std.ckomail"), shipped with the
// project: the error report window sets its five text properties and calls
// EMailClientAufrufen, which writes one RFC 5322 message with the named file
// attached into the user's outbox (platform/mail.h). The message goes on to
// sendmail only when the user's settings name a sendmail program; nothing is
// ever sent by the component on its own.
#pragma once
#include <string>

#include "platform/automation/automation.h"

namespace components {

class CKoMail : public automation::Dispatchable {
public:
    static constexpr const char* kProgId = "Kv4_2Std.ckomail";

    const automation::ClassInfo& Class() const override;

    std::string ProgrammVerzeichnis;   // the suite's program directory (kept, not used)
    std::string EMailAn;               // recipient
    std::string EMailBetreff;          // subject
    std::string EMailText;             // body, CR LF line ends
    std::string EMailAnhangDateiName;  // the file to attach ("" or missing: none)

    // Writes the message; true when it reached the outbox (and sendmail, where
    // set). Otherwise run-time error 57 (device I/O error): no entry of EMailAn
    // is an address, the outbox could not be made or written, or sendmail did
    // not take the message. Entries of EMailAn that are no address are left
    // out; they, and the reason of a failure, are lines of the error trace.
    bool EMailClientAufrufen();
};

// Registers the component by its ProgID (again: no harm). Done when the
// component is linked into a program.
void RegisterMailComponent();

}  // namespace components
