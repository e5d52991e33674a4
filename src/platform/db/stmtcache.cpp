/*
 * Pairs a per-connection map of idle statements with CachedStmt, which borrows one by its SQL text
 * or prepares it, then on destruction resets it and hands it back, or finalizes it once the
 * connection is closed.
 */
#include "platform/db/stmtcache.h"

#include "platform/db/internal.h"

namespace db {

sqlite3_stmt* StmtCache::Take(const std::string& sqlText) {
    auto it = kept_.find(sqlText);
    if (it == kept_.end()) return nullptr;
    sqlite3_stmt* st = it->second;
    kept_.erase(it);
    return st;
}

void StmtCache::Give(const std::string& sqlText, sqlite3_stmt* st) {
    if (!st) return;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    // A full cache, or a text already kept by an overlapping use, finalizes the statement instead;
    // emplace never replaces the one already kept.
    if (kept_.size() >= kMaxKept || !kept_.emplace(sqlText, st).second) sqlite3_finalize(st);
}

void StmtCache::Clear() {
    for (auto& [text, st] : kept_) sqlite3_finalize(st);
    kept_.clear();
}

CachedStmt::CachedStmt(DatabaseImpl& d, std::string sqlText) : d_(d), sql_(std::move(sqlText)) {
    st = d_.stmts.Take(sql_);
    if (st) return;
    rc = sqlite3_prepare_v2(d_.conn, sql_.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
    }
}

CachedStmt::~CachedStmt() {
    if (!st) return;
    if (d_.closed || !d_.conn) {
        sqlite3_finalize(st);
        return;
    }
    d_.stmts.Give(sql_, st);
}

}  // namespace db
