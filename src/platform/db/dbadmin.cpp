/*
 * Creates new database and workgroup files and fills tables in bulk. CreateFile makes a fresh
 * SQLite file, refusing a path that exists, and gives it the engine's key/value table; SetMeta
 * writes entries to that table through Exec. CreateDatabase writes the kind, version, password
 * record and workgroup id over a short-lived connection, closes it, then reopens the file as a
 * DatabaseImpl held exclusively. TableFiller looks up the named columns once, prepares one INSERT
 * and reuses it for every row. CreateWorkgroup adds a users table and a random id that
 * CreateDatabase later reads back from the workgroup file.
 */
#include "platform/db/dbadmin.h"

#include "platform/db/internal.h"
#include "platform/db/jetsql.h"
#include "platform/db/sha256.h"
#include "platform/files.h"
#include "platform/rterror.h"

namespace db {

namespace {

constexpr const char* kSrc = "DAO.DBEngine";

// A new SQLite file with the engine's table; the caller fills it.
sqlite3* CreateFile(const std::string& path, const std::string& accessLike) {
    std::string native;
    try {
        native = plat::Files().Resolve(path);
    } catch (...) {
        Fail(errFileNotFound, kSrc, path);
    }
    // An existing file is refused with 3204 before SQLite is asked to open anything.
    if (plat::Files().Status(native)) Fail(3204, kSrc);
    sqlite3* conn = nullptr;
    int rc = sqlite3_open_v2(native.c_str(), &conn,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a connection handle even when the open fails, so it is closed here
        // too.
        sqlite3_close_v2(conn);
        Fail(errCantOpenFile, kSrc, path);
    }
    // A database is data: a converted file of a delivery must not run with
    // its installer's rights, whatever bits its model carries.
    if (!accessLike.empty()) plat::Files().TakeAccessOf(native, accessLike);
    SetUpConnection(conn);
    // The journal stays in memory and nothing is synced while the few setup rows are written.
    sqlite3_exec(conn, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    char* err = nullptr;
    rc = sqlite3_exec(conn, "CREATE TABLE lodrin_engine (key TEXT PRIMARY KEY, value TEXT)", nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(conn);
        Fail(errCantOpenFile, kSrc, path);
    }
    return conn;
}

// Binds each value as text to ?1, ?2 and so on in the order given. Any step result other than
// SQLITE_DONE, a returned row included, is reported through FailSqlite.
void Exec(sqlite3* conn, const std::string& sqlText, const std::vector<std::string>& values) {
    Stmt s(conn, sqlText);
    if (!s.st) FailSqlite(conn, sqlite3_errcode(conn), kSrc, "");
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(s.st, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s.st);
    if (rc != SQLITE_DONE) FailSqlite(conn, rc, kSrc, "");
}

void SetMeta(sqlite3* conn, const std::string& key, const std::string& value) {
    Exec(conn, "INSERT OR REPLACE INTO lodrin_engine (key, value) VALUES (?, ?)", {key, value});
}

// Closes the connection when its scope ends, whichever way the scope is left.
struct ConnCloser {
    sqlite3* c;
    ~ConnCloser() { sqlite3_close_v2(c); }
};

}  // namespace

Database CreateDatabase(const std::string& path, const NewDatabaseOptions& options) {
    std::string workgroupId;
    if (!options.securedBy.empty()) {
        // The workgroup's id, read from its file.
        std::string native;
        try {
            native = plat::Files().Resolve(options.securedBy);
        } catch (...) {
            Fail(errCantStartWorkgroup, kSrc);
        }
        sqlite3* w = nullptr;
        if (sqlite3_open_v2(native.c_str(), &w, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(w);
            Fail(errCantStartWorkgroup, kSrc);
        }
        ConnCloser wc{w};
        // A file without readable meta acts as an empty map, so the check below rejects it. A file
        // whose kind is not workgroup is rejected the same way.
        auto meta = ReadMeta(w).value_or(std::map<std::string, std::string>{});
        if (meta["kind"] != "workgroup" || meta["workgroup_id"].empty()) Fail(errCantStartWorkgroup, kSrc);
        workgroupId = meta["workgroup_id"];
    }
    {
        // This inner scope closes the creating connection before the file is held and reopened
        // below.
        sqlite3* conn = CreateFile(path, options.accessLike);
        ConnCloser cc{conn};
        SetMeta(conn, "kind", "database");
        SetMeta(conn, "version", options.version);
        if (!options.password.empty()) SetMeta(conn, "password", MakePasswordRecord(options.password));
        if (!workgroupId.empty()) SetMeta(conn, "secured_by", workgroupId);
    }
    // The new file, held exclusively by its maker.
    auto d = std::make_shared<DatabaseImpl>();
    d->name = path;
    d->path = plat::Files().Resolve(path);
    d->exclusive = true;
    d->version = options.version;
    bool held = false;
    try {
        HoldFile(*d);
        // An RtError while holding the file and a refused exclusive use both end in errFileInUse.
        held = d->file->TryUse(true);
    } catch (const plat::RtError&) {
    }
    if (!held) Fail(errFileInUse, kSrc, path);
    if (sqlite3_open_v2(d->path.c_str(), &d->conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Fail(errCantOpenFile, kSrc, path);
    SetUpConnection(d->conn);
    // Filling a new file needs no journal on disk and no sync per statement:
    // a file whose making fails is of no use either way.
    sqlite3_exec(d->conn, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    d->lazyCommits = true;   // stays so: no write-ahead log for the maker
    return Access::Wrap(d);
}

struct TableFiller::Impl {
    std::vector<ColMeta> cols;
    Stmt insert;
};

// The matched columns are copied into impl_, so the filler does not keep pointers into the table
// cache.
TableFiller::TableFiller(Database& d, const std::string& table, const std::vector<std::string>& columns)
    : db_(d), impl_(std::make_unique<Impl>()) {
    DatabaseImpl& di = Access::Impl(db_);
    const TableInfo* t = di.Table(table);
    if (!t) Fail(errNoSuchTable, kSrc, table);
    std::string names, marks;
    for (const auto& name : columns) {
        const ColMeta* found = nullptr;
        for (const auto& c : t->cols)
            if (CompareNoCase(c.name, name) == 0) found = &c;
        if (!found) Fail(errItemNotFound, kSrc);
        impl_->cols.push_back(*found);
        names += (names.empty() ? "" : ", ") + QuoteName(found->name);
        marks += marks.empty() ? "?" : ", ?";
    }
    // The column list follows the caller's order, so Add's values bind by position. For columns
    // (a, b) the statement is INSERT INTO "t" ("a", "b") VALUES (?, ?).
    const std::string q = "INSERT INTO " + QuoteName(t->name) + " (" + names + ") VALUES (" + marks + ")";
    if (sqlite3_prepare_v2(di.conn, q.c_str(), -1, &impl_->insert.st, nullptr) != SQLITE_OK)
        FailSqlite(di.conn, sqlite3_errcode(di.conn), kSrc, di.name);
}

TableFiller::~TableFiller() = default;

void TableFiller::Add(const std::vector<Variant>& values) {
    DatabaseImpl& di = Access::Impl(db_);
    if (values.size() != impl_->cols.size()) Fail(errInvalidArgument, kSrc);
    sqlite3_stmt* st = impl_->insert.st;
    // The reset before binding returns the statement to its start even if an earlier Add failed in
    // its step.
    sqlite3_reset(st);
    for (size_t i = 0; i < values.size(); ++i)
        BindColumn(st, static_cast<int>(i + 1), Coerce(values[i], impl_->cols[i]), impl_->cols[i]);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) FailSqlite(di.conn, rc, kSrc, di.name);
    // This reset ends the statement after each row rather than leaving it active between rows.
    sqlite3_reset(st);
}

void CreateWorkgroup(const std::string& path, const std::vector<std::pair<std::string, std::string>>& users,
                     const std::string& accessLike) {
    sqlite3* conn = CreateFile(path, accessLike);
    ConnCloser cc{conn};
    SetMeta(conn, "kind", "workgroup");
    // The 16 random bytes, written as hex, become the id a secured database stores as secured_by.
    SetMeta(conn, "workgroup_id", ToHex(RandomBytes(16)));
    // NOCASE on the primary key makes user names unique regardless of ASCII case, so a repeated
    // name fails its INSERT.
    Exec(conn, "CREATE TABLE lodrin_users (name TEXT COLLATE NOCASE PRIMARY KEY, password TEXT NOT NULL)", {});
    for (const auto& u : users)
        Exec(conn, "INSERT INTO lodrin_users (name, password) VALUES (?, ?)", {u.first, MakePasswordRecord(u.second)});
}

}  // namespace db
