// Recordsets: table recordsets walk the table's row ids in the order of the
// current index and read the current row when it is used; dynasets and
// snapshots hold the rows the query gave at open. A dynaset over one table
// also holds each row's id, so that Edit, AddNew, Update and Delete write to
// that table (values bound, never spliced into the SQL text).
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/db/dataonly.h"
#include "platform/db/internal.h"
#include "platform/db/jetsql.h"
#include "platform/db/names.h"
#include "platform/rterror.h"
#include "platform/text.h"

namespace db {

namespace {
// The source named in the errors this file raises for the recordset itself.
constexpr const char* kSrc = "DAO.Recordset";
// The alias of the row id column added in front of a dynaset's select list, read back as result
// column 0.
constexpr const char* kRowidAlias = "__lodrin_rowid";

bool SameName(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

}  // namespace

// The numbers must match exactly: with 3 markers and 1 value the error names "2" missing; extra
// values fail as an invalid argument. SQLite numbers parameters from 1.
void BindParams(sqlite3_stmt* st, const std::vector<Variant>& params) {
    int expected = sqlite3_bind_parameter_count(st);
    if (static_cast<int>(params.size()) < expected)
        Fail(errTooFewParameters, "DAO.Database", std::to_string(expected - static_cast<int>(params.size())));
    if (static_cast<int>(params.size()) > expected) Fail(errInvalidArgument, "DAO.Database");
    for (int i = 0; i < expected; ++i) Bind(st, i + 1, params[static_cast<size_t>(i)]);
}

// sqlite3_finalize of a null pointer does nothing, so a recordset that never prepared these
// statements needs no check.
RecordsetImpl::~RecordsetImpl() {
    for (auto& kv : seekCache) sqlite3_finalize(kv.second);
    seekCache.clear();
    sqlite3_finalize(fetchStmt);
    fetchStmt = nullptr;
}

// Releases the statements and the rows but keeps the object. `closed` makes every later Check
// fail, so handles still holding it get an error and not stale data.
void RecordsetImpl::MarkClosed() {
    for (auto& kv : seekCache) sqlite3_finalize(kv.second);
    seekCache.clear();
    sqlite3_finalize(fetchStmt);
    fetchStmt = nullptr;
    closed = true;
    rows.clear();
    keys.clear();
    keyDeleted.clear();
    keyPos.clear();
    buf.clear();
    editMode = dbEditNone;
}

// A recordset is unusable once its database has closed, even if it was never closed itself.
void RecordsetImpl::Check() const {
    if (closed || db->closed) Fail(errObjectInvalid, kSrc);
}

// Deleted rows keep their places and are counted here; Count leaves them out.
size_t RecordsetImpl::Size() const { return type == dbOpenTable ? keys.size() : rows.size(); }

// A deleted row is only marked, so the places, and dynaset bookmarks, of the other rows do not
// move.
bool RecordsetImpl::IsDeleted(size_t p) const {
    return type == dbOpenTable ? keyDeleted[p] : rows[p].deleted;
}

// For a dynaset this is only meaningful when the query was opened with row ids (OpenQuery).
int64_t RecordsetImpl::RowidAt(size_t p) const { return type == dbOpenTable ? keys[p] : rows[p].rowid; }

int32_t RecordsetImpl::Count() const {
    int32_t n = 0;
    for (size_t i = 0; i < Size(); ++i)
        if (!IsDeleted(i)) ++n;
    return n;
}

// Walking a recordset row by row asks this at every step: a current row that
// stands answers it without counting them all.
bool RecordsetImpl::AnyRow() const {
    // A row at `pos` that is in range and not deleted settles it; otherwise every row is scanned.
    if (pos >= 0 && static_cast<size_t>(pos) < Size() && !IsDeleted(static_cast<size_t>(pos))) return true;
    return Count() > 0;
}

// A table recordset's bookmark is the row's id (its place moves when keys are
// read again); a dynaset's or snapshot's is the row's place, which stays.
int64_t RecordsetImpl::BookmarkAt(size_t p) const { return type == dbOpenTable ? keys[p] : static_cast<int64_t>(p); }

// Any edit in progress is dropped. A table recordset looks its row id up in keyPos, reading the
// keys again once if it is missing. A dynaset's bookmark is range checked: with 5 rows, 5 or -1
// fails. `pos` changes only when the bookmark names a row that stands.
void RecordsetImpl::SetBookmark(int64_t bookmark) {
    editMode = dbEditNone;
    size_t p = 0;
    if (type == dbOpenTable) {
        auto it = keyPos.find(bookmark);
        if (it == keyPos.end()) {   // a row added since the keys were read
            LoadKeys();
            it = keyPos.find(bookmark);
        }
        if (it == keyPos.end()) Fail(errNotABookmark, kSrc);
        p = it->second;
        curValid = false;
    } else {
        if (bookmark < 0 || static_cast<uint64_t>(bookmark) >= Size()) Fail(errNotABookmark, kSrc);
        p = static_cast<size_t>(bookmark);
    }
    if (IsDeleted(p)) Fail(errRecordDeleted, kSrc);
    pos = static_cast<long>(p);
}

// indexCols is empty until SetIndex, so a table opens in row id order.
void RecordsetImpl::OpenTable(const TableInfo& t) {
    table = t.name;
    cols = t.cols;
    updatable = !db->readOnly;
    LoadKeys();
    pos = 0;
}

// Ties in the index columns fall back to the row id, so the order is total. With indexCols {a, b}
// the query is SELECT rowid FROM "t" ORDER BY "a", "b", rowid. Reading again clears every deleted
// mark and the current-row cache.
void RecordsetImpl::LoadKeys() {
    std::string q = "SELECT rowid FROM " + QuoteName(table) + " ORDER BY ";
    for (const auto& c : indexCols) q += QuoteName(c) + ", ";
    q += "rowid";
    CachedStmt s(*db, std::move(q));
    if (!s.st) FailSqlite(db->conn, sqlite3_errcode(db->conn), kSrc, db->name);
    keys.clear();
    keyPos.clear();
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        int64_t id = sqlite3_column_int64(s.st, 0);
        keyPos[id] = keys.size();
        keys.push_back(id);
    }
    if (rc != SQLITE_DONE) FailSqlite(db->conn, rc, kSrc, db->name);
    keyDeleted.assign(keys.size(), false);
    curValid = false;
}

// Only a SELECT gives rows; the shape decides whether a dynaset can carry row ids for writing.
void RecordsetImpl::OpenQuery(const std::string& sqlText, const std::vector<Variant>& params) {
    std::string translated = Translate(sqlText);
    SelectShape shape = AnalyzeSelect(translated);
    if (!shape.isSelect) {
        // An action query cannot give rows (3219); anything else is not a statement at all (3129).
        std::vector<Token> t = Tokenize(translated);
        // Only the first token that is not space is examined.
        for (const auto& k : t) {
            if (k.kind == TokKind::Space) continue;
            for (const char* w : {"INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER"})
                if (IsWord(k, w)) Fail(errInvalidOperation, "DAO.Database");
            break;
        }
        Fail(errInvalidStatement, "DAO.Database");
    }
    const TableInfo* base = shape.singleTable ? db->Table(shape.table) : nullptr;

    std::optional<CachedStmt> s;
    bool withRowid = false;
    // Only a dynaset over one table of a writable file gets row ids: "SELECT a FROM t" becomes
    // "SELECT t.rowid AS "__lodrin_rowid", a FROM t". If that text does not prepare, the plain
    // text is used and the recordset is read-only.
    if (type == dbOpenDynaset && base && !db->readOnly) {
        std::string injected = translated.substr(0, shape.selectListPos) + " " + shape.qualifier + ".rowid AS " +
                               QuoteName(kRowidAlias) + "," + translated.substr(shape.selectListPos);
        s.emplace(*db, std::move(injected));
        if (s->st) withRowid = true;
        else s.reset();
    }
    if (!withRowid) {
        s.emplace(*db, translated);
        // A text that fails to prepare reports SQLite's error; one that prepares to no statement
        // at all is an invalid operation.
        if (s->rc != SQLITE_OK) FailSqlite(db->conn, s->rc, "DAO.Database", db->name);
        if (!s->st) Fail(errInvalidOperation, "DAO.Database");
    }
    BindParams(s->st, params);

    // The injected row id column is skipped, so cols matches the caller's select list.
    int first = withRowid ? 1 : 0;
    int n = sqlite3_column_count(s->st);
    for (int i = first; i < n; ++i) {
        ColMeta c;
        c.name = sqlite3_column_name(s->st, i);
        FieldTypeInfo ti = TypeFromDecl(sqlite3_column_decltype(s->st, i));
        c.type = ti.type;
        c.size = ti.size;
        c.counter = ti.counter;
        const char* originTable = sqlite3_column_table_name(s->st, i);
        const char* originCol = sqlite3_column_origin_name(s->st, i);
        // A field is updatable only when it reads a column of the base table directly; an
        // expression has no origin and stays read-only.
        if (withRowid && originTable && originCol && SameName(originTable, base->name)) {
            for (const auto& bc : base->cols) {
                if (SameName(bc.name, originCol)) {
                    c.baseColumn = bc.name;
                    c.notNull = bc.notNull;
                    c.dflt = bc.dflt;
                    c.counter = bc.counter;
                    c.updatable = true;
                }
            }
        }
        cols.push_back(std::move(c));
    }
    int rc;
    while ((rc = sqlite3_step(s->st)) == SQLITE_ROW) {
        Row r;
        if (withRowid) r.rowid = sqlite3_column_int64(s->st, 0);
        r.vals.reserve(static_cast<size_t>(n - first));
        for (int i = first; i < n; ++i) r.vals.push_back(ReadColumn(s->st, i, cols[static_cast<size_t>(i - first)].type));
        rows.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) FailSqlite(db->conn, rc, "DAO.Database", db->name);
    // table is set only for a writable dynaset: Update, Delete and FetchBase write and read it by
    // name.
    if (withRowid) table = base->name;
    updatable = withRowid && type == dbOpenDynaset;
    pos = 0;
}

// Base columns in field order, skipping fields that are not; a base column read by two fields
// appears twice. Used for FetchBase and for RETURNING.
std::string RecordsetImpl::BaseColumnList() const {
    std::string list;
    for (const auto& c : cols) {
        if (c.baseColumn.empty()) continue;
        if (!list.empty()) list += ", ";
        list += QuoteName(c.baseColumn);
    }
    return list;
}

// Consecutive result columns from `first` fill only the base-column slots. Example: fields {a,
// a+1, b} take result 0 into slot 0 and result 1 into slot 2; slot 1 is Null.
std::vector<Variant> RecordsetImpl::ReadBase(sqlite3_stmt* st, int first) const {
    std::vector<Variant> out(cols.size(), Variant(automation::kNull));
    int k = first;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (cols[i].baseColumn.empty()) continue;
        out[i] = ReadColumn(st, k++, cols[i].type);
    }
    return out;
}

// With no base column nothing is queried and the row is all Null. A row id no longer in the table
// counts as a deleted record.
std::vector<Variant> RecordsetImpl::FetchBase(int64_t rowid) {
    const std::string list = BaseColumnList();
    if (list.empty()) return std::vector<Variant>(cols.size(), Variant(automation::kNull));
    CachedStmt s(*db, "SELECT " + list + " FROM " + QuoteName(table) + " WHERE rowid = ?");
    if (!s.st) FailSqlite(db->conn, sqlite3_errcode(db->conn), kSrc, db->name);
    sqlite3_bind_int64(s.st, 1, rowid);
    int rc = sqlite3_step(s.st);
    if (rc == SQLITE_DONE) Fail(errRecordDeleted, kSrc);
    if (rc != SQLITE_ROW) FailSqlite(db->conn, rc, kSrc, db->name);
    return ReadBase(s.st, 0);
}

// A table recordset reads its row only when asked and keeps it until the position moves to another
// id or curValid is cleared; dynasets return the rows held since open.
const std::vector<Variant>& RecordsetImpl::Current() {
    if (pos < 0 || static_cast<size_t>(pos) >= Size()) Fail(errNoCurrentRecord, kSrc);
    size_t p = static_cast<size_t>(pos);
    if (IsDeleted(p)) Fail(errRecordDeleted, kSrc);
    if (type != dbOpenTable) return rows[p].vals;
    int64_t id = keys[p];
    if (curValid && cur.rowid == id) return cur.vals;
    cur.rowid = id;
    cur.vals = FetchBase(id);
    curValid = true;
    return cur.vals;
}

// The name is looked up as a stored index first. "PrimaryKey" then falls back to the table's
// PRIMARY KEY constraint index, and failing that to its key columns (an INTEGER PRIMARY KEY has no
// index of its own).
void RecordsetImpl::SetIndex(const std::string& name) {
    if (type != dbOpenTable) Fail(errNotSupported, kSrc);
    std::string found = FindIndex(*db, table, name, kSrc);
    std::vector<std::string> columns;
    if (found.empty() && SameName(name, "PrimaryKey")) {
        // A primary key declared with the table (PRIMARY KEY constraint) answers to "PrimaryKey".
        Stmt s(db->conn, "SELECT name FROM pragma_index_list(?) WHERE origin = 'pk'");
        if (s.st) {
            sqlite3_bind_text(s.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s.st) == SQLITE_ROW) found = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0));
        }
        if (found.empty()) {   // INTEGER PRIMARY KEY: the row id itself
            Stmt t(db->conn, "SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk");
            if (t.st) {
                sqlite3_bind_text(t.st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
                while (sqlite3_step(t.st) == SQLITE_ROW)
                    columns.push_back(reinterpret_cast<const char*>(sqlite3_column_text(t.st, 0)));
            }
        }
    }
    if (!found.empty()) {
        Stmt s(db->conn, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        if (!s.st) FailSqlite(db->conn, sqlite3_errcode(db->conn), kSrc, db->name);
        sqlite3_bind_text(s.st, 1, found.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s.st) == SQLITE_ROW) {
            const unsigned char* c = sqlite3_column_text(s.st, 0);
            if (c) columns.push_back(reinterpret_cast<const char*>(c));
        }
    }
    // The index, its columns and the seek cache change only after the name resolves, so a failed
    // call leaves the old index in force.
    if (columns.empty()) Fail(errNotAnIndex, kSrc, name);
    // Cached seek statements name the old index's columns and must be prepared again.
    for (auto& kv : seekCache) sqlite3_finalize(kv.second);
    seekCache.clear();
    index = name;
    indexCols = columns;
    editMode = dbEditNone;
    LoadKeys();
    pos = 0;
    noMatch = false;
}

// Seeks on the first n columns of the current index; the comparison may carry spaces or tabs
// around it.
void RecordsetImpl::Seek(const std::string& comparison, const std::vector<Variant>& keyValues) {
    if (type != dbOpenTable) Fail(errNotSupported, kSrc);
    if (index.empty()) Fail(errIndexNotSet, kSrc);
    std::string cmp = plat::Trim(comparison, " \t");
    if (cmp != "=" && cmp != "<" && cmp != "<=" && cmp != ">" && cmp != ">=") Fail(errInvalidArgument, kSrc);
    size_t n = keyValues.size();
    if (n == 0 || n > indexCols.size()) Fail(errInvalidArgument, kSrc);
    editMode = dbEditNone;

    // One prepared statement per comparison and key count, for example ">=#2".
    std::string cacheKey = cmp + "#" + std::to_string(n);
    sqlite3_stmt*& st = seekCache[cacheKey];
    if (!st) {
        std::string q = "SELECT rowid FROM " + QuoteName(table) + " WHERE ";
        // "=" or one column compares each column on its own. Otherwise a row value comparison,
        // ("a", "b") > (?, ?), orders key columns one after another, as the index does.
        if (cmp == "=" || n == 1) {
            for (size_t i = 0; i < n; ++i)
                q += (i ? " AND " : "") + QuoteName(indexCols[i]) + " " + cmp + " ?";
        } else {
            std::string l = "(", r = "(";
            for (size_t i = 0; i < n; ++i) {
                l += (i ? ", " : "") + QuoteName(indexCols[i]);
                r += i ? ", ?" : "?";
            }
            q += l + ") " + cmp + " " + r + ")";
        }
        // For "<" and "<=" the rows are read in descending order, so LIMIT 1 gives the nearest row
        // below the key rather than the first in the table.
        bool desc = cmp[0] == '<';
        q += " ORDER BY ";
        for (const auto& c : indexCols) q += QuoteName(c) + (desc ? " DESC, " : ", ");
        q += desc ? "rowid DESC LIMIT 1" : "rowid LIMIT 1";
        int rc = sqlite3_prepare_v2(db->conn, q.c_str(), -1, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            // The failed entry is removed, so the next Seek prepares it again instead of finding a
            // null statement.
            seekCache.erase(cacheKey);
            FailSqlite(db->conn, rc, kSrc, db->name);
        }
    }
    // The statement is reused, so its earlier run and values are cleared first.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < n; ++i) Bind(st, static_cast<int>(i + 1), keyValues[i]);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        int64_t id = sqlite3_column_int64(st, 0);
        // Reset before LoadKeys, which runs other statements on the connection.
        sqlite3_reset(st);
        auto it = keyPos.find(id);
        if (it == keyPos.end()) {   // a row added since the keys were read
            LoadKeys();
            it = keyPos.find(id);
        }
        noMatch = it == keyPos.end();
        pos = noMatch ? static_cast<long>(Size()) : static_cast<long>(it->second);
        // The found row stands in the table, so a deleted mark at its place is cleared.
        if (!noMatch) keyDeleted[it->second] = false;
        curValid = false;
        return;
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) FailSqlite(db->conn, rc, kSrc, db->name);
    noMatch = true;
    // No match leaves the position past the last row, so there is no current record.
    pos = static_cast<long>(Size());   // no current record
}

// The pending edit is dropped even when the move fails because all rows are deleted.
void RecordsetImpl::MoveFirst() {
    editMode = dbEditNone;
    for (size_t i = 0; i < Size(); ++i) {
        if (!IsDeleted(i)) {
            pos = static_cast<long>(i);
            return;
        }
    }
    Fail(errNoCurrentRecord, kSrc);
}

void RecordsetImpl::MoveLast() {
    editMode = dbEditNone;
    for (size_t i = Size(); i > 0; --i) {
        if (!IsDeleted(i - 1)) {
            pos = static_cast<long>(i - 1);
            return;
        }
    }
    Fail(errNoCurrentRecord, kSrc);
}

// Moving on from the last row stands at Size(), which is EOF; a second MoveNext there fails.
void RecordsetImpl::MoveNext() {
    if (!AnyRow() || pos >= static_cast<long>(Size())) Fail(errNoCurrentRecord, kSrc);
    editMode = dbEditNone;
    do {
        ++pos;
    } while (pos < static_cast<long>(Size()) && IsDeleted(static_cast<size_t>(pos)));
}

// Moving back from the first row stands at -1, which is BOF.
void RecordsetImpl::MovePrevious() {
    if (!AnyRow() || pos < 0) Fail(errNoCurrentRecord, kSrc);
    editMode = dbEditNone;
    do {
        --pos;
    } while (pos >= 0 && IsDeleted(static_cast<size_t>(pos)));
}

// Only a literal default is ever evaluated: a file with another kind is
// refused at open, and one made since by the program itself counts as none.
Variant RecordsetImpl::EvalDefault(const ColMeta& c) {
    // The default text is evaluated by SQLite as "SELECT <default>"; any failure gives Null.
    if (c.dflt.empty() || !IsLiteralDefault(c.dflt)) return Variant(automation::kNull);
    Stmt s(db->conn, "SELECT " + c.dflt);
    if (!s.st || sqlite3_step(s.st) != SQLITE_ROW) return Variant(automation::kNull);
    return ReadColumn(s.st, 0, c.type);
}

const std::vector<Variant>& RecordsetImpl::NewRow() {
    // A literal value is the same at every row: evaluated once for the
    // recordset, not once a row added.
    if (newRow.size() != cols.size()) {
        // Built on the first call; the size check makes a later call reuse it.
        newRow.clear();
        for (const auto& c : cols) newRow.push_back(c.updatable ? EvalDefault(c) : Variant(automation::kNull));
    }
    return newRow;
}

// The buffer starts as a copy of the current row; Current fails without one. editRowid is the key
// of a table row or the stored row id of a dynaset row.
void RecordsetImpl::Edit() {
    if (!updatable) Fail(errReadOnly, kSrc);
    std::vector<Variant> vals = Current();
    buf = std::move(vals);
    dirty.assign(cols.size(), false);
    editRowid = RowidAt(static_cast<size_t>(pos));
    editMode = dbEditInProgress;
}

// Fields not drawn from the base table start as Null.
void RecordsetImpl::AddNew() {
    if (!updatable) Fail(errReadOnly, kSrc);
    buf = NewRow();
    dirty.assign(cols.size(), false);
    editMode = dbEditAdd;
}

// While editing or adding, fields read the buffer, so unwritten changes show.
Variant RecordsetImpl::Get(int col) {
    if (editMode != dbEditNone) return buf[static_cast<size_t>(col)];
    return Current()[static_cast<size_t>(col)];
}

void RecordsetImpl::Set(int col, const Variant& v) {
    if (editMode == dbEditNone) Fail(errUpdateWithoutEdit, "DAO.Field");
    const ColMeta& c = cols[static_cast<size_t>(col)];
    if (!c.updatable) Fail(errFieldNotUpdatable, "DAO.Field");
    // The value is converted to the column's type when set, not when written.
    buf[static_cast<size_t>(col)] = Coerce(v, c);
    dirty[static_cast<size_t>(col)] = true;
}

void RecordsetImpl::Update() {
    if (editMode == dbEditNone) Fail(errUpdateWithoutEdit, kSrc);
    if (db->readOnly) Fail(errReadOnly, kSrc);
    // Columns to write: each dirty one once (a base column may appear twice in a query).
    std::vector<size_t> write;
    std::vector<std::string> seen;
    // Walking from the last field keeps the later field when two read the same base column. Fields
    // [a, b, a] all dirty give write [2, 1], reversed to [1, 2].
    for (size_t i = cols.size(); i > 0; --i) {
        size_t k = i - 1;
        if (!dirty[k]) continue;
        bool dup = false;
        for (const auto& s : seen)
            if (SameName(s, cols[k].baseColumn)) dup = true;
        if (dup) continue;
        seen.push_back(cols[k].baseColumn);
        write.push_back(k);
    }
    std::reverse(write.begin(), write.end());
    db->BeforeWrite();

    // A dynaset's or snapshot's row shows the row as stored once it is
    // written: the statement that writes it gives it back (RETURNING), so a
    // row costs one statement, prepared once for the recordset's table.
    const std::string stored = type == dbOpenTable ? std::string() : BaseColumnList();
    if (editMode == dbEditInProgress) {
        std::optional<std::vector<Variant>> fresh;
        // With nothing changed no statement runs, but the edit still ends.
        if (!write.empty()) {
            std::string q = "UPDATE " + QuoteName(table) + " SET ";
            for (size_t i = 0; i < write.size(); ++i)
                q += (i ? ", " : "") + QuoteName(cols[write[i]].baseColumn) + " = ?";
            q += " WHERE rowid = ?";
            if (!stored.empty()) q += " RETURNING " + stored;
            CachedStmt s(*db, std::move(q));
            if (!s.st) FailSqlite(db->conn, sqlite3_errcode(db->conn), kSrc, db->name);
            for (size_t i = 0; i < write.size(); ++i) BindColumn(s.st, static_cast<int>(i + 1), buf[write[i]], cols[write[i]]);
            sqlite3_bind_int64(s.st, static_cast<int>(write.size() + 1), editRowid);
            int rc = sqlite3_step(s.st);
            // RETURNING gives one row; a second step finishes the statement.
            if (rc == SQLITE_ROW && !stored.empty()) {
                fresh = ReadBase(s.st, 0);
                rc = sqlite3_step(s.st);
            }
            if (rc != SQLITE_DONE) FailSqlite(db->conn, rc, kSrc, db->name);
            // No changed row means the row was gone from the table.
            if (sqlite3_changes(db->conn) == 0) Fail(errRecordDeleted, kSrc);
        }
        editMode = dbEditNone;
        // A table's LastModified is a row id, a dynaset's a position, matching each type's
        // bookmarks.
        lastModified = type == dbOpenTable ? editRowid : static_cast<int64_t>(pos);
        if (type == dbOpenTable) {
            curValid = false;
        } else {
            // Only base-column slots take the stored values; other fields keep what the query gave
            // at open.
            if (!fresh) fresh = FetchBase(editRowid);
            for (size_t i = 0; i < cols.size(); ++i)
                if (!cols[i].baseColumn.empty()) rows[static_cast<size_t>(pos)].vals[i] = (*fresh)[i];
        }
        return;
    }

    // AddNew: a counter column left unset gets the next number.
    for (size_t i = 0; i < cols.size(); ++i) {
        if (!cols[i].counter || dirty[i] || !cols[i].updatable) continue;
        bool covered = false;
        for (size_t w : write)
            if (SameName(cols[w].baseColumn, cols[i].baseColumn)) covered = true;
        if (covered) continue;
        Stmt s(db->conn, "SELECT IFNULL(MAX(" + QuoteName(cols[i].baseColumn) + "), 0) + 1 FROM " +
                             QuoteName(table));
        if (!s.st || sqlite3_step(s.st) != SQLITE_ROW) FailSqlite(db->conn, sqlite3_errcode(db->conn), kSrc, db->name);
        buf[i] = Variant(static_cast<int32_t>(sqlite3_column_int64(s.st, 0)));
        write.push_back(i);
    }
    std::string q = "INSERT INTO " + QuoteName(table);
    // With no column to write, every column takes its default.
    if (write.empty()) {
        q += " DEFAULT VALUES";
    } else {
        std::string names, marks;
        for (size_t i = 0; i < write.size(); ++i) {
            names += (i ? ", " : "") + QuoteName(cols[write[i]].baseColumn);
            marks += i ? ", ?" : "?";
        }
        q += " (" + names + ") VALUES (" + marks + ")";
    }
    if (!stored.empty()) q += " RETURNING " + stored;
    CachedStmt s(*db, std::move(q));
    if (!s.st) FailSqlite(db->conn, sqlite3_errcode(db->conn), kSrc, db->name);
    for (size_t i = 0; i < write.size(); ++i) BindColumn(s.st, static_cast<int>(i + 1), buf[write[i]], cols[write[i]]);
    int rc = sqlite3_step(s.st);
    std::optional<std::vector<Variant>> fresh;
    if (rc == SQLITE_ROW && !stored.empty()) {
        fresh = ReadBase(s.st, 0);
        rc = sqlite3_step(s.st);
    }
    if (rc != SQLITE_DONE) FailSqlite(db->conn, rc, kSrc, db->name);
    int64_t newId = sqlite3_last_insert_rowid(db->conn);
    editMode = dbEditNone;
    // For a dynaset the new row is the one pushed below, at index Size() before the push.
    lastModified = type == dbOpenTable ? newId : static_cast<int64_t>(Size());   // appended below

    // The row that was current before AddNew stays current.
    bool wasEof = pos >= static_cast<long>(Size());
    bool wasBof = pos < 0;
    if (type == dbOpenTable) {
        int64_t curId = (!wasEof && !wasBof) ? keys[static_cast<size_t>(pos)] : 0;
        LoadKeys();
        if (wasEof) pos = static_cast<long>(Size());
        else if (wasBof) pos = -1;
        else pos = static_cast<long>(keyPos[curId]);
    } else {
        Row r;
        r.rowid = newId;
        r.vals = fresh ? std::move(*fresh) : FetchBase(newId);
        rows.push_back(std::move(r));
        // If the recordset was at EOF it stays there, past the new row; otherwise `pos` is
        // unchanged.
        if (wasEof) pos = static_cast<long>(Size());
    }
}

void RecordsetImpl::Delete() {
    if (!updatable) Fail(errReadOnly, kSrc);
    // Fails with no current row or a deleted one before anything is written.
    Current();
    int64_t id = RowidAt(static_cast<size_t>(pos));
    db->BeforeWrite();
    Stmt s(db->conn, "DELETE FROM " + QuoteName(table) + " WHERE rowid = ?");
    if (!s.st) FailSqlite(db->conn, sqlite3_errcode(db->conn), kSrc, db->name);
    sqlite3_bind_int64(s.st, 1, id);
    int rc = sqlite3_step(s.st);
    if (rc != SQLITE_DONE) FailSqlite(db->conn, rc, kSrc, db->name);
    editMode = dbEditNone;
    // The position does not move: the current row is now a deleted one until the next move.
    if (type == dbOpenTable) {
        keyDeleted[static_cast<size_t>(pos)] = true;
        curValid = false;
    } else {
        rows[static_cast<size_t>(pos)].deleted = true;
    }
}

// ------------------------------------------------------------------ handles

RecordsetImpl& Recordset::impl() const {
    // A handle without an object fails as not set; a closed recordset or database fails in Check.
    if (!p_) Fail(plat::errObjectNotSet, "");
    p_->Check();
    return *p_;
}

int Recordset::Type() const { return impl().type; }
bool Recordset::Updatable() const { return impl().updatable; }

std::string Recordset::Index() const {
    auto& r = impl();
    if (r.type != dbOpenTable) Fail(errNotSupported, "DAO.Recordset");
    return r.index;
}
void Recordset::SetIndex(const std::string& name) { impl().SetIndex(name); }
void Recordset::Seek(const std::string& comparison, const std::vector<Variant>& keys) { impl().Seek(comparison, keys); }
bool Recordset::NoMatch() const { return impl().noMatch; }

bool Recordset::Eof() const {
    auto& r = impl();
    // With no rows standing, Eof and Bof are both true.
    return !r.AnyRow() || r.pos >= static_cast<long>(r.Size());
}
bool Recordset::Bof() const {
    auto& r = impl();
    return !r.AnyRow() || r.pos < 0;
}
int32_t Recordset::RecordCount() const { return impl().Count(); }
void Recordset::MoveFirst() { impl().MoveFirst(); }
void Recordset::MoveNext() { impl().MoveNext(); }
void Recordset::MovePrevious() { impl().MovePrevious(); }
void Recordset::MoveLast() { impl().MoveLast(); }

int Recordset::FieldCount() const { return static_cast<int>(impl().cols.size()); }

Field Recordset::Fields(const std::string& name) const {
    auto& r = impl();
    for (size_t i = 0; i < r.cols.size(); ++i)
        if (CompareNoCase(r.cols[i].name, name) == 0) return Field(p_, static_cast<int>(i));
    Fail(errItemNotFound, "DAO.Fields");
}

Field Recordset::Fields(int index) const {
    auto& r = impl();
    if (index < 0 || static_cast<size_t>(index) >= r.cols.size()) Fail(errItemNotFound, "DAO.Fields");
    return Field(p_, index);
}

int64_t Recordset::Bookmark() const {
    auto& r = impl();
    r.Current();   // 3021 without a current row, 3167 on a deleted one
    return r.BookmarkAt(static_cast<size_t>(r.pos));
}
void Recordset::SetBookmark(int64_t bookmark) { impl().SetBookmark(bookmark); }
int64_t Recordset::LastModified() const {
    auto& r = impl();
    // Empty until an Update has written a row.
    if (!r.lastModified) Fail(errNoCurrentRecord, "DAO.Recordset");
    return *r.lastModified;
}

void Recordset::Edit() { impl().Edit(); }
void Recordset::AddNew() { impl().AddNew(); }
void Recordset::Update() { impl().Update(); }
void Recordset::CancelUpdate() {
    auto& r = impl();
    if (r.editMode == dbEditNone) Fail(errUpdateWithoutEdit, "DAO.Recordset");
    // The buffer is left as it is but never written; the next Edit or AddNew replaces it.
    r.editMode = dbEditNone;
}
void Recordset::Delete() { impl().Delete(); }
int Recordset::EditMode() const { return impl().editMode; }

void Recordset::Close() {
    auto& r = impl();
    r.MarkClosed();
}

std::string Field::Name() const {
    if (!rs_) Fail(plat::errObjectNotSet, "");
    // Each call checks again, since the recordset may have closed after the field was taken.
    rs_->Check();
    return rs_->cols[static_cast<size_t>(col_)].name;
}
int Field::Type() const {
    if (!rs_) Fail(plat::errObjectNotSet, "");
    rs_->Check();
    int t = rs_->cols[static_cast<size_t>(col_)].type;
    // A column whose type is below zero reports as text.
    return t < 0 ? dbText : t;
}
int32_t Field::Size() const {
    if (!rs_) Fail(plat::errObjectNotSet, "");
    rs_->Check();
    return rs_->cols[static_cast<size_t>(col_)].size;
}
Variant Field::Value() const {
    if (!rs_) Fail(plat::errObjectNotSet, "");
    rs_->Check();
    return rs_->Get(col_);
}
void Field::SetValue(const Variant& v) {
    if (!rs_) Fail(plat::errObjectNotSet, "");
    rs_->Check();
    rs_->Set(col_, v);
}

}  // namespace db
