// The Database handle: what it tells of its database, the recordsets opened
// on it and the action queries run on it.
#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/db/internal.h"
#include "platform/db/jetsql.h"
#include "platform/db/names.h"
#include "platform/rterror.h"
#include "platform/text.h"

namespace db {

// Every accessor goes through here. A handle that was never set fails with errObjectNotSet, and
// p_->Check() runs before any field is read, so Name, Version, Exclusive and ReadOnly raise an
// error rather than answer on a handle it rejects.
DatabaseImpl& Database::impl() const {
    if (!p_) Fail(plat::errObjectNotSet, "");
    p_->Check();
    return *p_;
}

std::string Database::Name() const { return impl().name; }
std::string Database::Version() const { return impl().version; }
bool Database::Exclusive() const { return impl().exclusive; }
bool Database::ReadOnly() const { return impl().readOnly; }

// Close does not use impl(). It makes its own checks for an unset handle and an already closed
// one, so a second Close raises errObjectInvalid with source "DAO.Database".
void Database::Close() {
    if (!p_) Fail(plat::errObjectNotSet, "");
    if (p_->closed) Fail(errObjectInvalid, "DAO.Database");
    p_->Close();
}

namespace {

// A source that names one table (bracketed or not): its name, else empty.
std::string SingleName(const std::string& source) {
    // Text the tokenizer cannot read is not one plain name. It gives the empty answer, and the
    // caller treats the source as SQL.
    std::vector<Token> t;
    try {
        t = Tokenize(source);
    } catch (...) {
        return {};
    }
    // Blanks are skipped, and a second token of any other kind means no single name. For "  [Order
    // Details]  " the one Quoted token unquotes to "Order Details"; a lone SELECT gives empty.
    const Token* only = nullptr;
    for (const auto& k : t) {
        if (k.kind == TokKind::Space) continue;
        if (only) return {};
        only = &k;
    }
    if (!only || (only->kind != TokKind::Word && only->kind != TokKind::Quoted)) return {};
    if (only->kind == TokKind::Word && IsWord(*only, "SELECT")) return {};
    return Unquote(*only);
}

// Collects the letters at the start after leading blanks, in upper case. " drop table t" gives
// "DROP"; "(SELECT" gives "" because '(' is not a letter.
std::string FirstWord(const std::string& translated) {
    size_t i = translated.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    std::string head;
    for (size_t k = i; k < translated.size() && std::isalpha(static_cast<unsigned char>(translated[k])); ++k)
        head.push_back(plat::UpperAscii(translated[k]));
    return head;
}

// Execute calls ForgetSchema on the database after a statement with one of these heads has run to
// its end.
bool IsDdl(const std::string& translated) {
    const std::string head = FirstWord(translated);
    return head == "CREATE" || head == "DROP" || head == "ALTER";
}

// A statement with one of these heads goes to ExplicitTransaction in Execute instead of
// BeforeWrite.
bool StartsTransaction(const std::string& translated) {
    const std::string head = FirstWord(translated);
    return head == "BEGIN" || head == "SAVEPOINT";
}

}  // namespace

Recordset Database::OpenRecordset(const std::string& source, int type, const std::vector<Variant>& params) {
    DatabaseImpl& d = impl();
    const char* src = "DAO.Database";
    // Only the four open types pass. Any other number is errInvalidArgument before the source is
    // examined.
    if (type != dbOpenDefault && type != dbOpenTable && type != dbOpenDynaset && type != dbOpenSnapshot)
        Fail(errInvalidArgument, src);
    std::string name = SingleName(source);
    const TableInfo* table = name.empty() ? nullptr : d.Table(name);
    // A table open, or a default open of a bare name, opens the table itself. A table open of SQL
    // text fails with errInvalidOperation, an unknown name with errNoSuchTable, and any parameters
    // with errInvalidArgument.
    if (type == dbOpenTable || (type == dbOpenDefault && !name.empty())) {
        if (name.empty()) Fail(errInvalidOperation, src);
        if (!table) Fail(errNoSuchTable, src, name);
        if (!params.empty()) Fail(errInvalidArgument, src);
        auto r = std::make_shared<RecordsetImpl>(d.shared_from_this(), dbOpenTable);
        r->OpenTable(*table);
        // Each recordset is added to the database's list before it is handed back.
        d.recordsets.push_back(r);
        return Recordset(r);
    }
    // A default open reaching here is SQL text, and it opens as a dynaset.
    if (type == dbOpenDefault) type = dbOpenDynaset;
    std::string sqlText = source;
    // A single name opened as dynaset or snapshot becomes a query over every column of the table,
    // using the table's stored name quoted.
    if (!name.empty()) {
        if (!table) Fail(errNoSuchTable, src, name);
        sqlText = "SELECT * FROM " + QuoteName(table->name);
    }
    auto r = std::make_shared<RecordsetImpl>(d.shared_from_this(), type);
    r->OpenQuery(sqlText, params);
    d.recordsets.push_back(r);
    return Recordset(r);
}

int32_t Database::Execute(const std::string& sqlText, const std::vector<Variant>& params) {
    DatabaseImpl& d = impl();
    const char* src = "DAO.Database";
    // Indexes are stored under names the file leaves free (names.h).
    auto indexName = [&](const std::string& table, const std::string& index, bool creating) {
        if (creating) return NameForNewIndex(d, table, index);
        const std::string stored = FindIndex(d, table, index, src);
        return stored.empty() ? table + ":" + index : stored;
    };
    std::string translated = Translate(sqlText, indexName);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(d.conn, translated.c_str(), -1, &raw, nullptr);
    Stmt s;
    s.st = raw;
    if (rc != SQLITE_OK) FailSqlite(d.conn, rc, src, d.name);
    if (!s.st) return 0;   // nothing but blanks
    // A statement that returns columns and writes nothing is a plain select, refused with 3065
    // before any binding.
    if (sqlite3_column_count(s.st) > 0 && sqlite3_stmt_readonly(s.st)) Fail(3065, src);
    BindParams(s.st, params);
    // On a read-only database any writing statement is refused before a transaction is begun or a
    // step is taken.
    if (d.readOnly && !sqlite3_stmt_readonly(s.st)) Fail(errReadOnly, src);
    if (StartsTransaction(translated)) d.ExplicitTransaction();
    else if (!sqlite3_stmt_readonly(s.st)) d.BeforeWrite();
    // Rows a statement yields are stepped past unread; only the final result code matters.
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) FailSqlite(d.conn, rc, src, d.name);
    if (IsDdl(translated)) d.ForgetSchema();
    // sqlite3_changes gives the rows changed by the most recent INSERT, UPDATE or DELETE on the
    // connection, returned as the count.
    return static_cast<int32_t>(sqlite3_changes(d.conn));
}

}  // namespace db
