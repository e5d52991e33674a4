// The open database behind a Database handle: its file held, its lazy
// commits, its closing, and what it knows of its tables.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/dataonly.h"
#include "platform/db/internal.h"
#include "platform/files.h"
#include "platform/text.h"

namespace db {

namespace {
struct FileUse {
    int users = 0;
    std::vector<std::unique_ptr<plat::HeldFile>> parked;
};
// Kept for the whole process: shared objects that hold databases (the dialog
// texts) are closed during the program's exit, after other statics are gone.
std::map<std::pair<uint64_t, uint64_t>, FileUse>& FileUses() {
    static auto* uses = new std::map<std::pair<uint64_t, uint64_t>, FileUse>();
    return *uses;
}
std::pair<uint64_t, uint64_t> IdOf(const plat::HeldFile& f) { return {f.Status().device, f.Status().inode}; }
}  // namespace

void HoldFile(DatabaseImpl& d, plat::Link link) {
    d.file = plat::Files().OpenHeld(d.path, link);
    ++FileUses()[IdOf(*d.file)].users;
}

namespace {
bool LastUserInProcess(const DatabaseImpl& d) {
    if (!d.file) return false;
    auto it = FileUses().find(IdOf(*d.file));
    return it != FileUses().end() && it->second.users == 1;
}
}  // namespace

void ReleaseFile(DatabaseImpl& d) {
    if (!d.file) return;
    std::unique_ptr<plat::HeldFile> file = std::move(d.file);
    file->EndUse();
    auto it = FileUses().find(IdOf(*file));
    if (it == FileUses().end()) return;
    if (--it->second.users > 0) {
        it->second.parked.push_back(std::move(file));
        return;
    }
    file.reset();
    FileUses().erase(it);
}

// Lazy commits. The engine the callers knew committed a write outside a
// transaction at once, so that every other connection saw it, but flushed it
// to disk asynchronously, not once per row. The stand-in: a read-write
// connection moves its file to a write-ahead log at its first write, with
// synchronous=NORMAL, so a commit is an append to the log and the disk is
// synced at checkpoints only; an explicit transaction (BEGIN ... COMMIT)
// is still synced at its commit, as the engine's were. Every commit is still complete or absent: a
// killed program leaves the file and its log consistent, and the next open
// takes the committed rows from the log. At its close the last connection of
// this process checkpoints the log into the file and returns the file to its
// journal of rest (a plain file again, which copies and read-only opens of
// the next program take as it is). Where the log cannot be had at the moment
// (another program reads the file in the plain journal, or a statement of
// this connection is still running), the write is synced as before; nothing
// waits for it.
namespace {

std::string PragmaText(sqlite3* conn, const char* pragma) {
    Stmt s(conn, pragma);
    if (!s.st || sqlite3_step(s.st) != SQLITE_ROW) return {};
    const unsigned char* t = sqlite3_column_text(s.st, 0);
    return t ? plat::LowerAscii(reinterpret_cast<const char*>(t)) : std::string();
}

}  // namespace

void DatabaseImpl::BeforeWrite() {
    // Inside an explicit transaction the write waits for its COMMIT, which
    // is synced (see ExplicitTransaction).
    if (readOnly || closed || !conn || !sqlite3_get_autocommit(conn)) return;
    if (!lazyCommits) {
        sqlite3_busy_timeout(conn, 0);
        lazyCommits = PragmaText(conn, "PRAGMA journal_mode=WAL") == "wal";
        sqlite3_busy_timeout(conn, kBusyMilliseconds);
        if (!lazyCommits) return;
    } else if (!syncedCommits) {
        return;
    }
    sqlite3_exec(conn, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    syncedCommits = false;
}

void DatabaseImpl::ExplicitTransaction() {
    // The engine flushed an explicit transaction's commit at once.
    if (!lazyCommits || syncedCommits || !conn) return;
    sqlite3_exec(conn, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    syncedCommits = true;
}

DatabaseImpl::~DatabaseImpl() { Close(); }

void DatabaseImpl::Close() {
    if (closed) return;
    closed = true;
    for (auto& w : recordsets)
        if (auto r = w.lock()) r->MarkClosed();
    recordsets.clear();
    ForgetSchema();
    if (conn && !readOnly && LastUserInProcess(*this)) {
        // Checkpoints the log and goes back to the journal of rest; another
        // program that still has the file open keeps the log, and its own
        // last close does this.
        sqlite3_busy_timeout(conn, 0);
        if (PragmaText(conn, "PRAGMA journal_mode") == "wal")
            sqlite3_exec(conn, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    if (conn) sqlite3_close_v2(conn);   // releases SQLite's own locks first
    conn = nullptr;
    ReleaseFile(*this);
}

void DatabaseImpl::Check() const {
    if (closed) Fail(errObjectInvalid, "DAO.Database");
}

namespace {

// A column of a table as the schema declares it.
ColMeta ColumnOf(const std::string& name, const char* decl, bool notNull, const std::optional<std::string>& dflt) {
    ColMeta c;
    c.name = name;
    FieldTypeInfo ti = TypeFromDecl(decl);
    c.type = ti.type;
    c.size = ti.size;
    c.counter = ti.counter;
    c.notNull = notNull;
    if (dflt) c.dflt = *dflt;
    c.baseColumn = c.name;
    c.updatable = true;
    return c;
}

bool AsciiName(const std::string& n) {
    return std::all_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void DatabaseImpl::LearnTables(const std::vector<SchemaTable>& schema) {
    // A name beyond ASCII may equal another one regardless of case in more
    // ways than the key below knows: such a schema is looked up by Table.
    for (const SchemaTable& t : schema)
        if (!AsciiName(t.name)) return;
    for (const SchemaTable& t : schema) {
        TableInfo info;
        info.name = t.name;
        for (const SchemaColumn& c : t.cols) info.cols.push_back(ColumnOf(c.name, c.type.c_str(), c.notNull, c.dflt));
        tables.emplace(plat::LowerAscii(t.name), std::move(info));
    }
}

const TableInfo* DatabaseImpl::Table(const std::string& name) {
    std::string key = plat::LowerAscii(name);
    auto it = tables.find(key);
    if (it != tables.end()) return &it->second;
    TableInfo info;
    // The table's own name and its columns in one statement (a database is
    // opened and one table read for each of hundreds of chapters).
    Stmt s(conn,
           "SELECT m.name, c.name, c.type, c.\"notnull\", c.dflt_value FROM sqlite_master AS m "
           "LEFT JOIN pragma_table_info(m.name) AS c WHERE m.type IN ('table','view') AND m.name = ? COLLATE NOCASE");
    if (!s.st) return nullptr;
    sqlite3_bind_text(s.st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        const std::string tabelle = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0));
        if (info.name.empty()) info.name = tabelle;
        if (tabelle != info.name) break;   // one table only
        if (sqlite3_column_type(s.st, 1) == SQLITE_NULL) continue;
        const char* dflt = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 4));
        info.cols.push_back(ColumnOf(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1)),
                                     reinterpret_cast<const char*>(sqlite3_column_text(s.st, 2)),
                                     sqlite3_column_int(s.st, 3) != 0, dflt ? std::optional<std::string>(dflt) : std::nullopt));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) FailSqlite(conn, rc, "DAO.Database", this->name);
    if (info.name.empty()) return nullptr;
    return &tables.emplace(key, std::move(info)).first->second;
}

}  // namespace db
