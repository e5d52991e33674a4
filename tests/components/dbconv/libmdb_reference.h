// The rows of a Jet or ACE file as libmdb itself reads them, through its own
// text forms (the values a user of mdbtools sees): the reference the
// converted databases are compared with. Dates in the form
// "yyyy-mm-dd hh:nn:ss" (libmdb's form is right only from 1900 to about 4600),
// Booleans "1" and "0", money with four decimals, OLE values as their bytes,
// Null as "".
#pragma once
#include <string>
#include <vector>

namespace jetref {

struct Table {
    std::string name;
    std::vector<std::string> columns;
    std::vector<int> types;   // libmdb's column types (MDB_TEXT ...)
    std::vector<std::vector<std::string>> rows;
};

// Every user table, in the file's order. Empty when the file cannot be read.
std::vector<Table> Read(const std::string& path);

}  // namespace jetref
