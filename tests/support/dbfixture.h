// Test databases made by code from a short description: tables with columns
// (type names as the original engine spelled them: TEXT(n), MEMO, BYTE,
// SHORT/SMALLINT, LONG/INTEGER, SINGLE, DOUBLE, CURRENCY, YESNO/BIT, DATETIME,
// COUNTER), defaults, required columns, indexes ("PrimaryKey" included), rows,
// and optionally a database password, a version text and a workgroup that
// secures the file.
//
//   dbfix::DbBuilder b;
//   b.Table("GText").Col("Nr", "LONG").Col("Sprache", "SHORT").Col("Txt", "TEXT(255)")
//       .PrimaryKey({"Nr", "Sprache"})
//       .Row({int32_t(12), int16_t(1), "Hallo"})
//       .Row({int32_t(12), int16_t(2), db::Variant(db::kNull)});
//   b.Table("tblReorg").Col("fldReorg", "YESNO", "False");
//   b.Password("secret").Write(dir + "/ko_grund.mdb");
//
// Write fails (3204) when the file exists. The builder does not touch the
// engine's workgroup settings.
#pragma once
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/dao.h"

namespace dbfix {

struct ColumnSpec {
    std::string name;
    std::string type;
    std::string defaultSql;   // SQL text of the default ("0", "True", "'x'"); empty: none
    bool required = false;    // NOT NULL
};

struct IndexSpec {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
};

class DbBuilder;

class TableBuilder {
public:
    TableBuilder(DbBuilder& owner, std::string name) : owner_(&owner), name_(std::move(name)) {}
    TableBuilder& Col(const std::string& name, const std::string& type, const std::string& defaultSql = "",
                      bool required = false);
    TableBuilder& Index(const std::string& name, const std::vector<std::string>& columns, bool unique = false);
    // The unique index "PrimaryKey" on these columns.
    TableBuilder& PrimaryKey(const std::vector<std::string>& columns);
    // One row, values in column order; fewer values than columns leave the
    // rest to their defaults.
    TableBuilder& Row(const std::vector<db::Variant>& values);
    // Another table of the same database.
    TableBuilder& Table(const std::string& name);

    const std::string& Name() const { return name_; }
    const std::vector<ColumnSpec>& Columns() const { return cols_; }
    const std::vector<IndexSpec>& Indexes() const { return indexes_; }
    const std::vector<std::vector<db::Variant>>& Rows() const { return rows_; }

private:
    DbBuilder* owner_;
    std::string name_;
    std::vector<ColumnSpec> cols_;
    std::vector<IndexSpec> indexes_;
    std::vector<std::vector<db::Variant>> rows_;
};

class DbBuilder {
public:
    TableBuilder& Table(const std::string& name);
    DbBuilder& Password(const std::string& password);
    DbBuilder& Version(const std::string& version);
    DbBuilder& SecuredBy(const std::string& workgroupPath);
    // Makes the file (raises the engine's errors, 3204 when it exists).
    void Write(const std::string& path) const;

private:
    std::deque<TableBuilder> tables_;
    std::string password_;
    std::string version_ = "4.0";
    std::string securedBy_;
};

// A workgroup information file with these users (name, password).
void MakeWorkgroup(const std::string& path, const std::vector<std::pair<std::string, std::string>>& users);

// Files that are not databases of the engine.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// A copy of a database whose schema page is overwritten (header intact).
void DamageDatabase(const std::string& path);
// SQLite's own consistency check of the file: "ok" when it is whole.
std::string IntegrityCheck(const std::string& path);

// A fresh empty folder under the system's temporary folder; removed by the
// TempDir's destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace dbfix
