// Ini files read with the semantics of GetPrivateProfileStringA.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Section and key ignore case, the first occurrence wins, the value is trimmed
// and one pair of enclosing quotes removed, a present key with an empty value
// gives "" (not the default), a missing file, section or key gives the default;
// the result is cut to bufferSize - 1 characters. The file is CP1252; the result
// is UTF-8.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    std::string_view iniPath);

// The value of a key (trimmed, one pair of enclosing quotes removed, UTF-8),
// uncut; nothing when the file, the section or the key is missing.
std::optional<std::string> ReadIniValue(std::string_view section, std::string_view key,
                                        std::string_view iniPath);
// The same lookup in the text of an ini file already read (UTF-8).
std::optional<std::string> FindIniValue(std::string_view utf8Text, std::string_view section,
                                        std::string_view key);

}  // namespace plat
