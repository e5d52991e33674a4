// Keys for finding rows by equality without asking the engine once per value:
// two values get the same key exactly when the engine's "column = value"
// holds between them, for a column of the given type (a value read from such
// a column, or one given for it as a parameter).
//
//   std::unordered_map<std::string, int64_t> rows;         // key -> bookmark
//   rows.emplace(db::EqualityKey(rs.Fields("Art").Value(), db::dbText), rs.Bookmark());
//   auto it = rows.find(db::EqualityKey(Variant("n"), db::dbText));   // finds "N" as well
//
// The engine's rules: Null never equals anything, so a key is kept for it of
// its own (a caller that lets Null match Null, as "IS NULL" does, uses it so);
// a text column compares texts regardless of case, and a number given for it
// as its text; a number column compares numbers by value (5 and 5.0 alike),
// and a text given for it as the number it spells when it spells one, else
// as a text that no number equals.
#pragma once
#include <string>

#include "platform/db/dao.h"

namespace db {

// columnType: the column's FieldType (Field::Type()).
std::string EqualityKey(const Variant& value, int columnType);

}  // namespace db
