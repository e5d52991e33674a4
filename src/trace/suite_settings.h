// The two settings of the suite that the error report reads: the suite's
// version text (korvo.ini) and the recipient of the suite's error mail.
// Both are read anew at every call.
#pragma once
#include <string>

namespace trace {

// Recipient when neither the user's setting nor the deployment names one.
// A reserved domain: a mail to it reaches nobody, so an installation that
// forgot to set its recipient is noticed in the outbox.
inline constexpr const char* kDefaultSupportAddress = "support@korvo.invalid";

// "KORVO-VodaVersion" of section "Version" in the korvo.ini of the program
// directory, else in the korvo.ini of the dialog directory (per-user setting
// "Verzeichnis" of section "Dialog"); at most 127 characters, "" when none.
// A place whose directory is empty is skipped: it would name the root.
std::string pfSuiteVersion();

// The per-user setting "EMailAdresseSupport" of section "Fehler"; when it is
// empty, the deployment's "SupportAddress", else kDefaultSupportAddress.
std::string pfSupportAddress();

}  // namespace trace
