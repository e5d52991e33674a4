// A connection's set-up (the text rules of the callers, the guards of
// dataonly.h, the file access SQLite goes through), and what is read of a
// file before and beside its tables: its header and the engine's facts.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/db/dataonly.h"
#include "platform/db/fileformat.h"
#include "platform/db/internal.h"
#include "platform/db/jetsql.h"
#include "platform/files.h"
#include "platform/rterror.h"

namespace db {

namespace {

int CollateNoCase(void*, int la, const void* a, int lb, const void* b) {
    return CompareNoCase(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
                         std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)));
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // like(pattern, text[, escape]): the original's patterns; no escape character.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    int pn = sqlite3_value_bytes(argv[0]);
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    int tn = sqlite3_value_bytes(argv[1]);
    (void)argc;
    sqlite3_result_int(ctx, JetLike(std::string_view(p, static_cast<size_t>(pn)),
                                    std::string_view(t, static_cast<size_t>(tn))) ? 1 : 0);
}

}  // namespace

void SetUpConnection(sqlite3* conn) {
    sqlite3_extended_result_codes(conn, 1);
    sqlite3_busy_timeout(conn, kBusyMilliseconds);
    // Text compares regardless of case beyond ASCII, in every use of NOCASE.
    sqlite3_create_collation_v2(conn, "NOCASE", SQLITE_UTF8, nullptr, CollateNoCase, nullptr);
    GuardConnection(conn);
    sqlite3_create_function_v2(conn, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, LikeFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(conn, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, LikeFunction,
                               nullptr, nullptr, nullptr);
}

namespace {

// The system's file access for SQLite, except for the full name of a file:
// SQLite finds it by looking at every folder of its path for a link, at each
// open. A path that names the file plainly (absolute, no "." or ".." step, no
// doubled separator) and is no link itself is the file's full name as it
// stands; a link in a folder of the path leads to the same folder for the
// database and for its journal and log beside it. Any other path is left to
// the system's own way.
sqlite3_vfs* gSystemVfs = nullptr;

bool PlainPath(const char* p) {
    if (p[0] != '/') return false;
    for (const char* c = p; *c; ++c) {
        if (*c != '/') continue;
        if (c[1] == '/' || c[1] == '\0') return false;
        if (c[1] == '.' && (c[2] == '/' || c[2] == '\0' || (c[2] == '.' && (c[3] == '/' || c[3] == '\0'))))
            return false;
    }
    return true;
}

int PlainFullPathname(sqlite3_vfs*, const char* name, int nOut, char* out) {
    struct stat st {};
    const size_t n = std::strlen(name);
    if (PlainPath(name) && n < static_cast<size_t>(nOut) && ::lstat(name, &st) == 0 && !S_ISLNK(st.st_mode)) {
        std::memcpy(out, name, n + 1);
        return SQLITE_OK;
    }
    return gSystemVfs->xFullPathname(gSystemVfs, name, nOut, out);
}

}  // namespace

const char* EngineVfs() {
    static const char* const name = [] {
        gSystemVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs = *gSystemVfs;
        vfs.zName = "lodrin-unix";
        vfs.pNext = nullptr;
        vfs.xFullPathname = PlainFullPathname;
        sqlite3_vfs_register(&vfs, 0);
        return vfs.zName;
    }();
    return name;
}

HeaderCheck CheckHeader(plat::HeldFile& file) {
    const int64_t size = file.Status().size;
    char h[100];
    size_t got = 0;
    try {
        got = size > 0 ? file.ReadAt(0, h, sizeof h) : 0;
    } catch (const plat::RtError&) {
        return HeaderCheck::Foreign;
    }
    return CheckHeader(std::string_view(h, got), size);
}

HeaderCheck CheckHeader(std::string_view header, int64_t size) {
    const auto* h = reinterpret_cast<const unsigned char*>(header.data());
    if (!header.empty() && IsJetFormat(FormatOfHeader(header))) return HeaderCheck::Jet;
    if (size < 100 || header.size() < 100) return HeaderCheck::Foreign;
    if (std::memcmp(h, "SQLite format 3\0", 16) != 0) return HeaderCheck::Foreign;
    uint32_t pageSize = (uint32_t(h[16]) << 8) | h[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return HeaderCheck::Damaged;
    if (size % pageSize != 0) return HeaderCheck::Damaged;
    auto be32 = [&](int o) {
        return (uint32_t(h[o]) << 24) | (uint32_t(h[o + 1]) << 16) | (uint32_t(h[o + 2]) << 8) | uint32_t(h[o + 3]);
    };
    uint32_t pages = be32(28);
    bool countValid = pages != 0 && be32(24) == be32(92);
    if (countValid && static_cast<uint64_t>(size) < static_cast<uint64_t>(pages) * pageSize)
        return HeaderCheck::Damaged;
    return HeaderCheck::Ok;
}

std::optional<std::map<std::string, std::string>> ReadMeta(sqlite3* conn) {
    std::map<std::string, std::string> meta;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT key, value FROM lodrin_engine", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return meta;   // a file without the engine's table: defaults
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto col = [&](int i) {
            const unsigned char* p = sqlite3_column_text(st, i);
            return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
        };
        meta[col(0)] = col(1);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return std::nullopt;
    return meta;
}

Stmt::Stmt(sqlite3* conn, const std::string& sqlText) {
    if (sqlite3_prepare_v2(conn, sqlText.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
    }
}
Stmt::~Stmt() { sqlite3_finalize(st); }

}  // namespace db
