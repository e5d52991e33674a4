// Making new database and workgroup files for the engine of dao.h. The
// programs only open existing databases; these serve the set-up tools and the
// test fixtures.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/dao.h"

namespace db {

struct NewDatabaseOptions {
    std::string password;   // the database password ("" = none); kept as a salted hash only
    std::string version = "4.0";   // what Database::Version reports
    // A workgroup file whose users alone may open the database: the open then
    // needs the engine's SystemDB to name that workgroup file (else 3033).
    std::string securedBy;
    // A file whose owner, group and permission bits the new file takes (as
    // far as the system lets it), with the owner's write bit added: a file that
    // replaces another is no more open to others than the one it replaces.
    std::string accessLike;
};

// Creates an empty database file and returns it opened exclusively, ready for
// CREATE TABLE, CREATE INDEX and rows; 3204 when the file exists already.
Database CreateDatabase(const std::string& path, const NewDatabaseOptions& options = {});

// The rows of one table of a database being filled in bulk (a conversion):
// the INSERT is prepared once, and each row's values, in the order of the
// columns named, are converted to the columns' types as a recordset's Update
// converts them (3163 for a text too long, 3421 for a value of another kind)
// and bound to it. Meant for a database made by CreateDatabase, inside a
// transaction of the caller's (Execute "BEGIN" ... "COMMIT"); the filler must
// go before the schema changes again.
class TableFiller {
public:
    TableFiller(Database& d, const std::string& table, const std::vector<std::string>& columns);
    ~TableFiller();
    TableFiller(const TableFiller&) = delete;
    TableFiller& operator=(const TableFiller&) = delete;
    void Add(const std::vector<Variant>& values);   // 3001 when the count differs from the columns'

private:
    Database db_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Creates a workgroup information file holding the given users (name,
// password); user names ignore case, passwords do not. 3204 when the file exists.
void CreateWorkgroup(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& users,
                     const std::string& accessLike = "");

}  // namespace db
