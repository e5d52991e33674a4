// Inside the engine: the objects behind the handles of dao.h.
#pragma once
#include <sqlite3.h>
#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/dao.h"
#include "platform/db/dataonly.h"
#include "platform/db/stmtcache.h"
#include "platform/files.h"

namespace db {

[[noreturn]] void Fail(int32_t number, const char* source, const std::string& fill = "");
[[noreturn]] void FailSqlite(sqlite3* conn, int rc, const char* source, const std::string& dbName);

std::string MakePasswordRecord(const std::string& password);
// Damaged: a record the engine cannot have written (unknown form, or more
// iterations than it allows).
enum class PasswordCheck { Match, NoMatch, Damaged };
PasswordCheck VerifyPassword(const std::string& record, const std::string& candidate);
// A keyed hash of a password under a key made for this process alone: what
// the process remembers of a password it checked, never the password itself.
std::string PasswordMac(const std::string& password);

struct FieldTypeInfo {
    int type = -1;      // FieldType; -1: whatever the value holds (an expression)
    int32_t size = 0;
    bool counter = false;
};
FieldTypeInfo TypeFromDecl(const char* decl);

struct ColMeta {
    std::string name;
    int type = -1;
    int32_t size = 0;
    bool counter = false;
    bool notNull = false;
    std::string dflt;          // default as SQL text, empty when none
    std::string baseColumn;    // column of the base table, empty for an expression
    bool updatable = false;
};

struct TableInfo {
    std::string name;
    std::vector<ColMeta> cols;
};

Variant ReadColumn(sqlite3_stmt* st, int i, int type);
void Bind(sqlite3_stmt* st, int idx, const Variant& v);
// A value for a column: as Bind, but bytes for a binary column.
void BindColumn(sqlite3_stmt* st, int idx, const Variant& v, const ColMeta& c);
Variant Coerce(const Variant& v, const ColMeta& c);
// Binds the values to the "?" of a statement in order: 3061 when too few, 3001 when too many.
void BindParams(sqlite3_stmt* st, const std::vector<Variant>& params);

// How long a statement waits for a lock another connection holds.
inline constexpr int kBusyMilliseconds = 1000;
void SetUpConnection(sqlite3* conn);
// The name of the file access the engine's connections go through (the
// system's, but for the full name of a file), registered at its first use.
const char* EngineVfs();
// Jet: a file of the Windows engine (fileformat.h), which needs converting.
enum class HeaderCheck { Ok, Foreign, Damaged, Jet };
HeaderCheck CheckHeader(plat::HeldFile& file);
// The same for the first bytes of a file of `size` bytes (up to 100 of them).
HeaderCheck CheckHeader(std::string_view header, int64_t size);
// The engine's facts of a file (empty without its table); nothing when they
// cannot be read.
std::optional<std::map<std::string, std::string>> ReadMeta(sqlite3* conn);

struct Stmt {
    Stmt() = default;
    Stmt(sqlite3* conn, const std::string& sqlText);   // st stays null when it does not prepare
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    sqlite3_stmt* st = nullptr;
};

struct RecordsetImpl;
struct DatabaseImpl;

// The database file held open for the database's use (plat::HeldFile).
// Closing any descriptor of a file drops every POSIX lock this process holds
// on it, SQLite's own included; so a held file is only dropped once no
// database of this process has the file open any more, and is parked (its use
// ended) until then.
// Opens d.path: the file layer's errors.
void HoldFile(DatabaseImpl& d, plat::Link link = plat::Link::Follow);
void ReleaseFile(DatabaseImpl& d);

struct DatabaseImpl : std::enable_shared_from_this<DatabaseImpl> {
    ~DatabaseImpl();
    void Close();
    void Check() const;
    const TableInfo* Table(const std::string& name);   // nullptr when missing
    // Before every statement that writes, and at the start of an explicit
    // transaction: see "Lazy commits" in database.cpp.
    void BeforeWrite();
    void ExplicitTransaction();

    std::string name;   // as given
    std::string path;   // native
    sqlite3* conn = nullptr;
    std::unique_ptr<plat::HeldFile> file;   // see HoldFile
    bool exclusive = false;
    bool readOnly = false;
    bool closed = false;
    bool lazyCommits = false;     // writes go to the write-ahead log, flushed at checkpoints
    bool syncedCommits = false;   // ... except in an explicit transaction, synced at its COMMIT
    std::string version = "4.0";
    std::vector<std::weak_ptr<RecordsetImpl>> recordsets;
    std::map<std::string, TableInfo> tables;   // by the name in lower case (ASCII)
    // The tables as the schema check at the open read them.
    void LearnTables(const std::vector<SchemaTable>& schema);
    StmtCache stmts;   // finalized before the connection closes
    // The schema changed: what was learnt of it goes.
    void ForgetSchema() {
        tables.clear();
        stmts.Clear();
    }
};

struct Access {
    static Database Wrap(std::shared_ptr<DatabaseImpl> p) { return Database(std::move(p)); }
    static DatabaseImpl& Impl(const Database& d) { return d.impl(); }
};

struct Row {
    int64_t rowid = 0;
    std::vector<Variant> vals;
    bool deleted = false;
};

struct RecordsetImpl {
    RecordsetImpl(std::shared_ptr<DatabaseImpl> d, int t) : db(std::move(d)), type(t) {}
    ~RecordsetImpl();
    void OpenTable(const TableInfo& t);
    void OpenQuery(const std::string& sqlText, const std::vector<Variant>& params);
    void MarkClosed();
    void Check() const;

    size_t Size() const;
    bool IsDeleted(size_t p) const;
    int64_t RowidAt(size_t p) const;
    const std::vector<Variant>& Current();   // 3021 without a current row
    void LoadKeys();
    void SetIndex(const std::string& name);
    void Seek(const std::string& cmp, const std::vector<Variant>& keys);
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    void Edit();
    void AddNew();
    void Update();
    void Delete();
    Variant Get(int col);
    void Set(int col, const Variant& v);
    int32_t Count() const;
    // Whether there is any row: at once when the current one stands, else by Count.
    bool AnyRow() const;
    int64_t BookmarkAt(size_t p) const;
    void SetBookmark(int64_t bookmark);
    Variant EvalDefault(const ColMeta& c);
    // The values of a new row before any is set: each column's default.
    const std::vector<Variant>& NewRow();
    // The base columns of the recordset as a list for SQL text ("" when none).
    std::string BaseColumnList() const;
    // The values of the base columns from a statement's row that gives them
    // in that list's order from column `first` on; Null for the other columns.
    std::vector<Variant> ReadBase(sqlite3_stmt* st, int first) const;
    std::vector<Variant> FetchBase(int64_t rowid);

    std::shared_ptr<DatabaseImpl> db;
    int type;
    bool updatable = false;
    bool closed = false;
    std::string table;   // the base table
    std::vector<ColMeta> cols;

    std::vector<Row> rows;          // dynaset and snapshot
    std::vector<int64_t> keys;      // table: rowids in the current order
    std::vector<bool> keyDeleted;
    std::unordered_map<int64_t, size_t> keyPos;
    Row cur;                        // table: the fetched current row
    bool curValid = false;

    std::string index;
    std::vector<std::string> indexCols;
    std::map<std::string, sqlite3_stmt*> seekCache;
    sqlite3_stmt* fetchStmt = nullptr;

    long pos = 0;   // -1 before the first row, Size() after the last
    bool noMatch = false;
    int editMode = dbEditNone;
    std::vector<Variant> buf;
    std::vector<Variant> newRow;    // NewRow, once evaluated
    std::vector<bool> dirty;
    int64_t editRowid = 0;
    std::optional<int64_t> lastModified;   // bookmark of the row last changed or added
};

}  // namespace db
