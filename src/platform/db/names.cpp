/*
 * Finds and chooses the names under which a table's indexes are stored in the SQLite file.
 * FindIndex reads the table's indexes from sqlite_master and prefers the exact "t:name", then the
 * first numbered form, then an index stored under the bare name. NameForNewIndex returns any name
 * FindIndex finds; otherwise it picks the first free name among every name in the file, with ASCII
 * case folded as SQLite does.
 */
#include "platform/db/names.h"

#include <set>
#include <vector>

#include "platform/db/internal.h"
#include "platform/db/jetsql.h"
#include "platform/text.h"

namespace db {

namespace {

// Ends the base name before the number, as in "t:x", this separator, then "2".
constexpr char kSeparator = '\x1F';

bool SameName(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

// Whether the stored name is the base followed by the separator and a number.
bool NumberedForm(std::string_view stored, std::string_view base) {
    // The last separator is taken, so "t:x" + sep + "12" answers for base "t:x"; a stored name
    // that ends at the separator, or has a non-digit after it, does not.
    const size_t p = stored.rfind(kSeparator);
    if (p == std::string_view::npos || p + 1 == stored.size()) return false;
    for (char c : stored.substr(p + 1))
        if (c < '0' || c > '9') return false;
    return SameName(stored.substr(0, p), base);
}

// Runs a query with at most one text parameter and gathers the first column of every row, a NULL
// as "". A failure to prepare or to step is reported under `source` and the file's name.
std::vector<std::string> Column0(const DatabaseImpl& d, const char* source, const char* sqlText,
                                 const std::string* param) {
    sqlite3* conn = d.conn;
    std::vector<std::string> out;
    Stmt s(conn, sqlText);
    if (!s.st) FailSqlite(conn, sqlite3_errcode(conn), source, d.name);
    if (param) sqlite3_bind_text(s.st, 1, param->c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s.st, 0);
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    if (rc != SQLITE_DONE) FailSqlite(conn, rc, source, d.name);
    return out;
}

}  // namespace

bool IsReservedName(std::string_view name) {
    // Only ASCII letters are folded: "SQLITE_x" and "Lodrin_Engine" are both kept names.
    const std::string lower = plat::LowerAscii(name);
    return lower == "lodrin_engine" || lower.rfind("sqlite_", 0) == 0;
}

std::string FindIndex(const DatabaseImpl& d, const std::string& table, const std::string& index, const char* source) {
    const std::string base = table + ":" + index;
    std::string numbered, bare;
    for (const std::string& stored :
         Column0(d, source, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE",
                 &table)) {
        if (SameName(stored, base)) return stored;
        // Only the first numbered and the first bare match are kept. The exact "t:name" returns at
        // once, whichever row it is in.
        if (numbered.empty() && NumberedForm(stored, base)) numbered = stored;
        if (bare.empty() && SameName(stored, index)) bare = stored;
    }
    return !numbered.empty() ? numbered : bare;
}

std::string NameForNewIndex(const DatabaseImpl& d, const std::string& table, const std::string& index) {
    constexpr const char* kSource = "DAO.Database";
    const std::string own = FindIndex(d, table, index, kSource);
    if (!own.empty()) return own;
    // SQLite's names ignore the case of ASCII letters only.
    std::set<std::string> taken;
    for (const std::string& name : Column0(d, kSource, "SELECT name FROM sqlite_master", nullptr))
        taken.insert(plat::LowerAscii(name));
    const std::string base = table + ":" + index;
    // Example: with "t:x" and "t:x" + sep + "2" both taken, the loop returns "t:x" + sep + "3".
    if (taken.count(plat::LowerAscii(base)) == 0) return base;
    for (size_t n = 2;; ++n) {
        const std::string candidate = base + kSeparator + std::to_string(n);
        if (taken.count(plat::LowerAscii(candidate)) == 0) return candidate;
    }
}

}  // namespace db
