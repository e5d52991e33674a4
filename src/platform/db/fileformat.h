// What a database file is, told by its first bytes: a file of this engine
// (SQLite's mark), a file of the Windows engine the suite's databases come
// from (Jet 3, Jet 4, or ACE, whose page 0 carries "Standard Jet DB" or
// "Standard ACE DB" from byte 4 and the format's version at byte 20), or
// anything else.
//
// The engine refuses a Jet or ACE file with 3033, the number its callers take
// as "this database needs converting"; the converter (Kv4_1dbc.CAppDbConv)
// takes only such files.
#pragma once
#include <cstddef>
#include <string_view>

namespace db {

enum class FileFormat { Engine, Jet3, Jet4, Ace, Foreign };

// The bytes a caller reads from the start of a file to tell its format.
inline constexpr size_t kFormatHeaderBytes = 32;

// The format of a file that starts with these bytes (fewer than
// kFormatHeaderBytes: what they allow; a Jet or ACE file needs 21).
FileFormat FormatOfHeader(std::string_view firstBytes);

// Jet 3, Jet 4 or ACE.
inline bool IsJetFormat(FileFormat f) { return f == FileFormat::Jet3 || f == FileFormat::Jet4 || f == FileFormat::Ace; }

// The format's name for people: "Jet 3", "Jet 4", "ACE", "SQLite", "unknown".
const char* FormatName(FileFormat f);

}  // namespace db
