/*
 * Turns the tables described through TableBuilder and DbBuilder into a database file through the
 * db layer, and adds file helpers for tests. TableBuilder calls append to the builder's lists and
 * return the same builder, so a chain keeps adding to one table until Table starts another through
 * the owning DbBuilder. Its deque keeps references to earlier tables valid. Write creates the
 * database with the password, version and workgroup options, then runs, table by table, CREATE
 * TABLE, its CREATE INDEX statements and one INSERT per row.
 */
#include "support/dbfixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/db/dbadmin.h"

namespace dbfix {

TableBuilder& TableBuilder::Col(const std::string& name, const std::string& type, const std::string& defaultSql,
                                bool required) {
    cols_.push_back({name, type, defaultSql, required});
    return *this;
}

TableBuilder& TableBuilder::Index(const std::string& name, const std::vector<std::string>& columns, bool unique) {
    indexes_.push_back({name, columns, unique});
    return *this;
}

TableBuilder& TableBuilder::PrimaryKey(const std::vector<std::string>& columns) {
    return Index("PrimaryKey", columns, true);
}

TableBuilder& TableBuilder::Row(const std::vector<db::Variant>& values) {
    // A row may be shorter than the columns but not longer, because Write pairs values with
    // columns by position: two values for three columns fill the first two.
    if (values.size() > cols_.size()) throw std::invalid_argument("dbfix: more values than columns in " + name_);
    rows_.push_back(values);
    return *this;
}

// The reference returned is into the owner's deque, so the chain goes on with the new table.
TableBuilder& TableBuilder::Table(const std::string& name) { return owner_->Table(name); }

TableBuilder& DbBuilder::Table(const std::string& name) {
    tables_.emplace_back(*this, name);
    return tables_.back();
}

DbBuilder& DbBuilder::Password(const std::string& password) {
    password_ = password;
    return *this;
}

DbBuilder& DbBuilder::Version(const std::string& version) {
    version_ = version;
    return *this;
}

DbBuilder& DbBuilder::SecuredBy(const std::string& workgroupPath) {
    securedBy_ = workgroupPath;
    return *this;
}

namespace {
std::string Bracket(const std::string& name) { return "[" + name + "]"; }
}  // namespace

void DbBuilder::Write(const std::string& path) const {
    db::NewDatabaseOptions o;
    o.password = password_;
    o.version = version_;
    o.securedBy = securedBy_;
    db::Database d = db::CreateDatabase(path, o);
    for (const auto& t : tables_) {
        std::string ddl = "CREATE TABLE " + Bracket(t.Name()) + " (";
        for (size_t i = 0; i < t.Columns().size(); ++i) {
            const auto& c = t.Columns()[i];
            // A required column with default "0" becomes [Nr] LONG NOT NULL DEFAULT 0; the default
            // text is put in as written.
            ddl += (i ? ", " : "") + Bracket(c.name) + " " + c.type;
            if (c.required) ddl += " NOT NULL";
            if (!c.defaultSql.empty()) ddl += " DEFAULT " + c.defaultSql;
        }
        ddl += ")";
        d.Execute(ddl);
        for (const auto& ix : t.Indexes()) {
            std::string cols;
            for (size_t i = 0; i < ix.columns.size(); ++i) cols += (i ? ", " : "") + Bracket(ix.columns[i]);
            d.Execute(std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " + Bracket(ix.name) + " ON " +
                      Bracket(t.Name()) + " (" + cols + ")");
        }
        // Only the first r.size() columns are named, and values are bound as parameters, so text
        // needs no quoting: {12, 1, "Hallo"} gives ([Nr], [Sprache], [Txt]) VALUES (?, ?, ?).
        for (const auto& r : t.Rows()) {
            std::string names, marks;
            for (size_t i = 0; i < r.size(); ++i) {
                names += (i ? ", " : "") + Bracket(t.Columns()[i].name);
                marks += i ? ", ?" : "?";
            }
            // A row without values has no column list, so every column takes its default.
            if (r.empty())
                d.Execute("INSERT INTO " + Bracket(t.Name()) + " DEFAULT VALUES");
            else
                d.Execute("INSERT INTO " + Bracket(t.Name()) + " (" + names + ") VALUES (" + marks + ")", r);
        }
    }
    d.Close();
}

void MakeWorkgroup(const std::string& path, const std::vector<std::pair<std::string, std::string>>& users) {
    db::CreateWorkgroup(path, users);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, this catches a failed open as well as a failed write.
    if (!f) throw std::runtime_error("dbfix: cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened gives an empty string rather than an error.
    ss << f.rdbuf();
    return ss.str();
}

void DamageDatabase(const std::string& path) {
    std::string bytes = ReadFile(path);
    if (bytes.size() < 200) throw std::runtime_error("dbfix: not a database: " + path);
    // Page 1 holds the schema right after the 100-byte file header: garble it.
    for (size_t i = 100; i < std::min<size_t>(bytes.size(), 4096); ++i) bytes[i] = static_cast<char>(0xA5);
    WriteFile(path, bytes);
}

TempDir::TempDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/lodrin-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable NUL-terminated buffer.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("dbfix: mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* c = nullptr;
    std::string r = "cannot open";
    // Opened read-only, so the check cannot change the file; the handle is closed outside the if
    // because an open that fails can still leave one.
    if (sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(c);
    return r;
}

}  // namespace dbfix
