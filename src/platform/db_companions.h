// Part of the file layer (files.h): the files SQLite keeps beside a
// database, its write-ahead log ("-wal"), the log's shared index ("-shm") and
// its rollback journal ("-journal"). They belong to the one file they were
// written for: left beside a file that was replaced, SQLite would apply them
// to the new content at its next open and damage it. The layer takes them
// along wherever it replaces, deletes or renames a file, on the exact native
// names SQLite gives them: looked at there, not resolved regardless of case.
#pragma once
#include <string>

namespace plat {

// Removes the companions of the file at the native path. Only files that
// carry SQLite's own mark go; anything else under such a name is left alone.
void DropDatabaseCompanions(const std::string& nativePath);
// The same for a name in the folder open as `dir` (AT_FDCWD: a path).
void DropDatabaseCompanionsAt(int dir, const std::string& name);

// A database renamed takes its companions along (its log may hold committed
// rows); stale ones under the new name go.
void MoveDatabaseCompanions(const std::string& fromNative, const std::string& toNative);

}  // namespace plat
