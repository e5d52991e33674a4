// Prepared statements kept per connection, keyed by their SQL text. The list
// renewal and the recordsets run the same few statements once per row; each
// is prepared once for the connection and reset for its next use. A statement
// is lent out while it runs, so a second use of the same text at the same time
// (a nested recordset) prepares one of its own; none is kept running between
// uses, so the cache holds no lock of the file.
#pragma once
#include <sqlite3.h>

#include <string>
#include <unordered_map>

namespace db {

class StmtCache {
public:
    StmtCache() = default;
    ~StmtCache() { Clear(); }
    StmtCache(const StmtCache&) = delete;
    StmtCache& operator=(const StmtCache&) = delete;

    // A kept statement of that text (reset, without bindings), else null.
    sqlite3_stmt* Take(const std::string& sqlText);
    // Keeps the statement for the next use of its text (or finalizes it).
    void Give(const std::string& sqlText, sqlite3_stmt* st);
    // Finalizes every kept statement: at the close, and when the schema changes.
    void Clear();

private:
    static constexpr size_t kMaxKept = 64;
    std::unordered_map<std::string, sqlite3_stmt*> kept_;
};

struct DatabaseImpl;

// One use of a statement of the connection: from its cache, else prepared
// (rc holds the preparation's result; st stays null when it fails); given
// back at the end of the scope.
class CachedStmt {
public:
    CachedStmt(DatabaseImpl& d, std::string sqlText);
    ~CachedStmt();
    CachedStmt(const CachedStmt&) = delete;
    CachedStmt& operator=(const CachedStmt&) = delete;

    sqlite3_stmt* st = nullptr;
    int rc = SQLITE_OK;

private:
    DatabaseImpl& d_;
    std::string sql_;
};

}  // namespace db
