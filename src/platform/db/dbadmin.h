// Making new database and workgroup files for the engine of dao.h. The
// programs only open existing databases; these serve the set-up tools and the
// test fixtures.
#pragma once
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
};

// Creates an empty database file and returns it opened exclusively, ready for
// CREATE TABLE, CREATE INDEX and rows; 3204 when the file exists already.
Database CreateDatabase(const std::string& path, const NewDatabaseOptions& options = {});

// Creates a workgroup information file holding the given users (name,
// password); user names ignore case, passwords do not. 3204 when the file exists.
void CreateWorkgroup(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& users);

}  // namespace db
