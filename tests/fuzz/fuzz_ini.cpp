// Fuzzes the ini reader with the profile function's semantics: any bytes as
// an ini file, looked up with the names the suite uses and with a section and
// key taken from the input itself, so that lookups also find something.
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "harness.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/unicode.h"

namespace {

// The first "[name]" of the text and the first "key=" after it, when there are.
void NamesFrom(std::string_view text, std::string& section, std::string& key) {
    size_t open = text.find('[');
    if (open == std::string_view::npos) return;
    size_t close = text.find(']', open);
    if (close == std::string_view::npos) return;
    section = std::string(text.substr(open + 1, close - open - 1));
    size_t eol = text.find('\n', close);
    if (eol == std::string_view::npos) return;
    size_t eq = text.find('=', eol);
    if (eq == std::string_view::npos) return;
    size_t start = text.rfind('\n', eq);
    key = std::string(text.substr(start + 1, eq - start - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = plat::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string section = "Deployment", key = "WorkgroupPassword";
    NamesFrom(text, section, key);

    // Once through the file, as the suite reads its settings ...
    const std::string path = fuzz::WritePrivateFile("korvo.ini", data, size);
    const size_t buffer = size % 300;
    const std::string v = plat::GetPrivateProfileString(section, key, "default", buffer, path);
    // The result is cut to the buffer, less one character for the terminator.
    if (!v.empty() && plat::Utf8Length(v) + 1 > buffer) std::abort();

    // ... and in the text read, with other names.
    for (const auto& [s, k] : {std::pair<std::string, std::string>{section, key}, {"Deployment", "ScratchFolder"},
                               {"Korvo", "Pfad"}, {"", ""}}) {
        if (auto found = plat::FindIniValue(text, s, k)) {
            if (plat::Utf8Length(plat::Utf8Left(*found, 7)) > 7) std::abort();
        }
    }
    return 0;
}
