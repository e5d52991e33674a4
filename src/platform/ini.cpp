// Ini reading as the original's profile function did it.
#include "platform/ini.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace plat {

namespace {

// The profile functions drop tabs and line ends around names and values as well.
std::string_view TrimField(std::string_view s) { return TrimView(s, " \t\r\n\f\v"); }

// Needs two characters of the same quote kind at both ends, so a lone quote or "'x\"" stays
// unchanged.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::optional<std::string> ReadIniValue(std::string_view section, std::string_view key,
                                        std::string_view iniPath) {
    std::string text;
    // Any RtError while checking or reading the file counts as a missing file.
    try {
        if (!Files().FileExists(iniPath)) return std::nullopt;
        // FindIniValue expects UTF-8, so the CP1252 bytes are converted first.
        text = Cp1252ToUtf8(Files().ReadAll(iniPath));
    } catch (const RtError&) {
        return std::nullopt;
    }
    return FindIniValue(text, section, key);
}

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    std::string_view wantSection = TrimField(section);
    std::string_view wantKey = TrimField(key);
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        // Trimming also drops the "\r" that a CRLF line end leaves.
        std::string_view line = TrimField(text.substr(pos, eol - pos));
        pos = eol + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // A header without "]" takes the rest of the line as its name: "[abc" names "abc".
            std::string_view name = TrimField(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            // Each header resets the flag, so a repeated section is searched again and the first
            // matching key in any of them wins.
            inSection = EqualsIgnoreCase(name, wantSection);
            continue;
        }
        if (!inSection) continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (!EqualsIgnoreCase(TrimField(line.substr(0, eq)), wantKey)) continue;
        return std::string(Unquote(TrimField(line.substr(eq + 1))));
    }
    return std::nullopt;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    std::string_view iniPath) {
    // A zero size returns "" without reading the file; otherwise size 4 keeps at most 3
    // characters.
    if (bufferSize == 0) return {};
    auto v = ReadIniValue(section, key, iniPath);
    return Utf8Left(v ? std::string_view(*v) : defaultValue, bufferSize - 1);
}

}  // namespace plat
