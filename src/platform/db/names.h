// The names the engine keeps for itself, and the names under which it stores
// the indexes of a table.
//
// A file holds the engine's own table (lodrin_engine, engine.cpp) beside the
// user's tables, and SQLite keeps every name that begins with "sqlite_": a
// table of either name is refused (3125, naming it), whatever the original
// engine allowed.
//
// Index names are per table in the original engine and per file in SQLite, so
// index "name" of table "t" is stored as "t:name". Where that name is taken in
// the file (a table "t:name", or an index of another table: table "a:b" with
// index "x" beside table "a" with index "b:x"), the index is stored as
// "t:name", a unit separator (U+001F, which no name of the original engine
// holds) and the first number from 2 on that makes the name free. Files
// written before keep their names; an index is found by its table and its name
// either way.
#pragma once
#include <string>
#include <string_view>

namespace db {

// Whether the engine keeps the name of a table for itself (ASCII case
// ignored, as SQLite compares names).
bool IsReservedName(std::string_view name);

struct DatabaseImpl;

// The stored name of the index of the table that answers to the name: "t:name"
// (case ignored), else "t:name" with a number after the separator, else an
// index of the table stored under the bare name (a file made by other means);
// empty when the table has none.
// source: the object named in a failure of the file.
std::string FindIndex(const DatabaseImpl& d, const std::string& table, const std::string& index, const char* source);

// The name to store a new index of the table under: "t:name" where that is
// free, else the first free name with a number. Where the table already has
// an index of that name, its stored name (creating it again then fails as a
// duplicate, 3284).
std::string NameForNewIndex(const DatabaseImpl& d, const std::string& table, const std::string& index);

}  // namespace db
