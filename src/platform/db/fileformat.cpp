#include "platform/db/fileformat.h"

namespace db {

FileFormat FormatOfHeader(std::string_view h) {
    constexpr std::string_view kSqlite("SQLite format 3\0", 16);
    if (h.substr(0, kSqlite.size()) == kSqlite) return FileFormat::Engine;
    // Page 0 of a Jet or ACE file: the signature from byte 4, then at byte
    // 20 the format's version (0 Jet 3, 1 Jet 4, 2 and up ACE).
    if (h.size() <= 20) return FileFormat::Foreign;
    const std::string_view signature = h.substr(4, 15);
    const unsigned char version = static_cast<unsigned char>(h[20]);
    if (signature == "Standard Jet DB") return version == 0 ? FileFormat::Jet3 : FileFormat::Jet4;
    if (signature == "Standard ACE DB") return FileFormat::Ace;
    return FileFormat::Foreign;
}

const char* FormatName(FileFormat f) {
    switch (f) {
        case FileFormat::Engine: return "SQLite";
        case FileFormat::Jet3: return "Jet 3";
        case FileFormat::Jet4: return "Jet 4";
        case FileFormat::Ace: return "ACE";
        case FileFormat::Foreign: break;
    }
    return "unknown";
}

}  // namespace db
