// The suite version text and the support address.
#include "trace/suite_settings.h"

#include "platform/ini.h"
#include "platform/settings.h"
#include "platform/step.h"
#include "trace/trace.h"

namespace trace {

namespace {

const char* const kSettingsApp = "VENTEKSoftware";

// The version key of the korvo.ini in one directory; "" when the directory
// is empty or the file, section or key is missing or empty.
std::string VersionIn(const std::string& directory) {
    if (directory.empty()) return std::string();
    try {
        // 128 characters of buffer: at most 127 come back.
        return plat::GetPrivateProfileString("Version", "KORVO-VodaVersion", "", 128, directory + "\\korvo.ini");
    } catch (...) {
        return std::string();
    }
}

}  // namespace

std::string pfSuiteVersion() {
    std::string v = VersionIn(ProgrammVerzeichnis());
    if (!v.empty()) return v;
    std::string dialogDirectory;
    plat::Step([&] { dialogDirectory = plat::GetSetting(kSettingsApp, "Dialog", "Verzeichnis", ""); });
    return VersionIn(dialogDirectory);
}

std::string pfSupportAddress() {
    try {
        std::string a = plat::GetSetting(kSettingsApp, "Fehler", "EMailAdresseSupport", "");
        if (!a.empty()) return a;
    } catch (...) {
    }
    try {
        const std::string& d = plat::Deployment().supportAddress;
        if (!d.empty()) return d;
    } catch (...) {
    }
    return kDefaultSupportAddress;
}

}  // namespace trace
