// The engine's errors: its text for each of its numbers, and the raising of
// an engine error, for SQLite's result codes too.
#include <sqlite3.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/db/dao.h"
#include "platform/db/internal.h"
#include "platform/files.h"
#include "platform/rterror.h"

namespace db {

namespace {
// One engine error: its number and message, in which a '|' marks where Fail puts its fill.
struct ErrEntry {
    int32_t number;
    const char* text;
};
// Searched front to back by ErrorText, so the entries need not be in number order (3125 stands
// before 3078).
constexpr ErrEntry kTexts[] = {
    {3000, "Reserved error (|); there is no message for this error."},
    {3001, "Invalid argument."},
    {3010, "Table '|' already exists."},
    {3019, "Operation invalid without a current index."},
    {3020, "Update or CancelUpdate without AddNew or Edit."},
    {3021, "No current record."},
    {3022, "The changes you requested to the table were not successful because they would create "
           "duplicate values in the index, primary key, or relationship."},
    {3024, "Could not find file '|'."},
    {3026, "Not enough space on disk."},
    {3027, "Cannot update. Database or object is read-only."},
    {3028, "Cannot start your application. The workgroup information file is missing or opened "
           "exclusively by another user."},
    {3029, "Not a valid account name or password."},
    {3031, "Not a valid password."},
    {3033, "You do not have the necessary permissions to use the '|' object."},
    {3045, "Could not use '|'; file already in use."},
    {3051, "The database engine cannot open or write to the file '|'. It is already opened exclusively "
           "by another user, or you need permission to view and write its data."},
    {3061, "Too few parameters. Expected |."},
    {3065, "Cannot execute a select query."},
    {3075, "Syntax error in query expression."},
    {3125, "'|' is not a valid name: the database engine keeps it for itself."},
    {3078, "The database engine cannot find the input table or query '|'. Make sure it exists and that "
           "its name is spelled correctly."},
    {3129, "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'."},
    {3142, "Characters found after end of SQL statement."},
    {3159, "Not a valid bookmark."},
    {3163, "The field is too small to accept the amount of data you attempted to add."},
    {3164, "Field cannot be updated."},
    {3167, "Record is deleted."},
    {3204, "Database already exists."},
    {3218, "Could not update; currently locked."},
    {3219, "Invalid operation."},
    {3251, "Operation is not supported for this type of object."},
    {3265, "Item not found in this collection."},
    {3284, "Index already exists."},
    {3314, "The field '|' cannot contain a Null value because the Required property for this field is "
           "set to True."},
    {3317, "One or more values are prohibited by the validation rule set for '|'."},
    {3343, "Unrecognized database format '|'."},
    {3356, "You attempted to open a database that is already opened exclusively by another user."},
    {3420, "Object invalid or no longer set."},
    {3421, "Data type conversion error."},
    {3800, "'|' is not an index in this table."},
};
}  // namespace

// Returns the text of the first entry with this number, or empty when the number is not listed.
std::string ErrorText(int32_t number) {
    for (const auto& e : kTexts)
        if (e.number == number) return e.text;
    return {};
}

// A number not listed takes the platform's standard text. Only the first '|' is replaced:
// Fail(3024, src, "a.db") gives "Could not find file 'a.db'.", and a text with no bar drops the
// fill.
[[noreturn]] void Fail(int32_t number, const char* source, const std::string& fill) {
    std::string text = ErrorText(number);
    if (text.empty()) text = plat::StandardErrorText(number);
    size_t bar = text.find('|');
    if (bar != std::string::npos) text.replace(bar, 1, fill);
    throw plat::RtError(number, source, text);
}

// Turns a SQLite result code, with the connection's last message, into an engine error; it never
// returns.
[[noreturn]] void FailSqlite(sqlite3* conn, int rc, const char* source, const std::string& dbName) {
    // With no connection the message is empty, so the code alone decides the error.
    std::string msg = conn ? sqlite3_errmsg(conn) : "";
    // Gives the text after the first occurrence of prefix in the message, or nothing when the
    // prefix is absent.
    auto after = [&](const char* prefix) -> std::optional<std::string> {
        size_t p = msg.find(prefix);
        if (p == std::string::npos) return std::nullopt;
        return msg.substr(p + std::strlen(prefix));
    };
    // The switch uses the primary code in the low byte. Extended codes such as
    // SQLITE_CONSTRAINT_NOTNULL are compared whole in the constraint case.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: Fail(errLocked, source);
        case SQLITE_READONLY: Fail(errReadOnly, source);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_INTERRUPT:   // over the statement's budget of work
            Fail(errUnrecognizedFormat, source, plat::NativePath(dbName));
        // 3026 is the disk-full text of the table.
        case SQLITE_FULL: Fail(3026, source);
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_IOERR:
        case SQLITE_AUTH: Fail(errCantOpenFile, source, plat::NativePath(dbName));
        case SQLITE_MISMATCH: Fail(errConversion, source);
        case SQLITE_CONSTRAINT:
            // "NOT NULL constraint failed: t.Qty" leaves "t.Qty", and the text after the last dot,
            // "Qty", becomes the fill.
            if (rc == SQLITE_CONSTRAINT_NOTNULL) {
                std::string col = after("NOT NULL constraint failed: ").value_or("");
                size_t dot = col.rfind('.');
                Fail(errRequired, source, dot == std::string::npos ? col : col.substr(dot + 1));
            }
            if (rc == SQLITE_CONSTRAINT_CHECK) Fail(3317, source, after("CHECK constraint failed: ").value_or(""));
            // Every other constraint failure, unique and primary key included, becomes
            // errDuplicateKey.
            Fail(errDuplicateKey, source);
        case SQLITE_ERROR:
            if (auto t = after("no such table: ")) {
                size_t dot = t->find('.');
                // Only a "main." prefix is stripped: "main.Orders" gives "Orders", while
                // "temp.Orders" stays whole.
                if (t->rfind("main.", 0) == 0 && dot != std::string::npos) *t = t->substr(dot + 1);
                Fail(errNoSuchTable, source, *t);
            }
            // An unknown column is reported as one missing parameter, with fill "1".
            if (after("no such column: ")) Fail(errTooFewParameters, source, "1");
            if (auto t = after("no such index: ")) Fail(errNotAnIndex, source, *t);
            // A name SQLite keeps ("sqlite_..."), or one an index of the file
            // is stored under (names.h).
            if (auto t = after("object name reserved for internal use: ")) Fail(errReservedName, source, *t);
            if (auto t = after("there is already an index named ")) Fail(errReservedName, source, *t);
            if (msg.find("already exists") != std::string::npos) {
                // A message starting "index " means 3284. Otherwise the word between the first
                // space and " already exists" is the name: "table Orders already exists" gives
                // "Orders".
                if (msg.rfind("index ", 0) == 0) Fail(3284, source);
                size_t a = msg.find(' '), b = msg.find(" already exists");
                std::string name = (a != std::string::npos && b > a) ? msg.substr(a + 1, b - a - 1) : "";
                Fail(3010, source, name);
            }
            // Any other SQLITE_ERROR message is a syntax error.
            Fail(errSyntax, source);
        // Every result code not named above becomes errInvalidArgument.
        default: Fail(errInvalidArgument, source);
    }
}

}  // namespace db
