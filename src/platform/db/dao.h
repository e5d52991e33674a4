// The database engine: the suite's ".mdb" databases are SQLite files behind
// this small object model, which keeps the names and the behaviour that the
// callers were written against (engine, database, recordset, field).
//
//   db::Engine().SetSystemDB(path);            // workgroup file (optional)
//   db::Engine().SetDefaultUser("Korvo");
//   db::Engine().SetDefaultPassword(pwd);       // write-only, never traced
//   db::Database d = db::Engine().OpenDatabase(path, false, false, ";pwd=" + pwd);
//   std::string v = d.Version();                // "4.0"
//   db::Recordset rs = d.OpenRecordset("GText", db::dbOpenTable);
//   rs.SetIndex("PrimaryKey");
//   rs.Seek("=", {db::Variant(int32_t(12)), db::Variant(int16_t(1))});
//   if (!rs.NoMatch()) text = rs.Fields("Txt").Value().AsString();
//   db::Recordset q = d.OpenRecordset("SELECT * FROM tblX WHERE Art = ?", db::dbOpenDynaset,
//                                     {db::Variant("N")});
//   if (q.RecordCount() > 0) { q.Edit(); q.Fields("fldReorg") = db::Variant(true); q.Update(); }
//   q.Close(); d.Close();
//
// Behaviour kept from the engine the callers knew:
//  - Text comparison, ORDER BY, DISTINCT, LIKE and index seeks ignore case
//    (text columns carry the case-folding collation; LIKE takes "*", "?", "#",
//    "[...]" and "[!...]" and ignores case).
//  - Booleans are stored as -1 / 0; a Yes/No column reads as a Boolean Variant
//    whose numeric value is -1 / 0. True and False in SQL text mean -1 and 0.
//  - A column left unset on AddNew gets its default.
//  - Indexes are named per table; "PrimaryKey" is found by that name for Seek.
//  - Dynasets on one table are updatable (Edit / AddNew / Update); snapshots are not.
//  - OpenDatabase never creates a file: a missing one raises 3024.
//  - Exclusive and shared opens exclude each other across processes as the
//    engine did: 3356 (held exclusively elsewhere), 3045 (an exclusive open of a
//    database in use). A file of the Windows engine (Jet or ACE, fileformat.h)
//    raises 3033 at open, which callers take as a database to convert; any
//    other foreign or damaged file raises 3343.
//  - A database or workgroup file may carry a password (a salted hash, never
//    the password itself). A wrong database password raises 3031, a workgroup
//    login with an unknown user or a wrong password 3029, as the engine did;
//    3033 (no permission) is kept for a database secured by another workgroup
//    and for a Jet or ACE file, which callers take as an old database to
//    convert. No password ever
//    appears in an error text.
//  - Values reach SQL only as bound parameters ("?" in the SQL text).
//  - A database file is data, never code (dataonly.h): only regular files are
//    opened; a file with views, triggers, defaults other than literal values
//    or computed columns raises 3343 at open; triggers and views are off on
//    every connection; a statement over its budget of work raises 3343.
//
// Handles (Database, Recordset, Field) are shared references like the original
// object variables: copies refer to the same object, and dropping the last
// reference closes it. A default-constructed handle is "Nothing"; using it
// raises 91. Every failure raises plat::RtError with the engine's number.
// The engine is meant for one thread, as the programs that use it.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/files.h"

namespace db {

// A field value: Null, Boolean, Integer (16-bit), Long (32-bit), Single,
// Double or String. Empty written to a field counts as Null.
using Variant = automation::Variant;
using automation::kNull;

// Recordset types; 0 (left out) gives a table recordset for a table name and a
// dynaset for SQL text.
enum RecordsetType : int {
    dbOpenDefault = 0,
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
};

// Field types as the engine reported them (Field::Type).
enum FieldType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,   // 16-bit
    dbLong = 4,      // 32-bit
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,      // read and written as text "yyyy-mm-dd hh:nn:ss"
    dbBinary = 9,    // bytes, read and written as a String holding them
    dbText = 10,
    dbLongBinary = 11,   // OLE objects: bytes, as dbBinary
    dbMemo = 12,
};

// Edit modes (Recordset::EditMode).
enum EditModeEnum : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

// Engine error numbers raised by this layer.
enum DaoError : int32_t {
    errReserved = 3000,             // reserved error: the file is locked by another program right now
    errInvalidArgument = 3001,
    errCantStartWorkgroup = 3028,   // workgroup file missing, damaged or held exclusively
    errIndexNotSet = 3019,          // Seek without a current index
    errUpdateWithoutEdit = 3020,
    errNoCurrentRecord = 3021,
    errDuplicateKey = 3022,
    errFileNotFound = 3024,
    errReadOnly = 3027,             // database or object is read-only
    errInvalidAccount = 3029,       // workgroup login: unknown user or wrong password
    errInvalidPassword = 3031,      // wrong database password
    errNoPermission = 3033,         // no permission: the database is secured by another workgroup
    errFileInUse = 3045,            // exclusive open of a database in use
    errCantOpenFile = 3051,         // the file system refused the file
    errTooFewParameters = 3061,     // an unknown name in a query, or parameters missing
    errSyntax = 3075,               // syntax error in the SQL text
    errNoSuchTable = 3078,
    errReservedName = 3125,         // a name the engine keeps for itself (names.h)
    errInvalidStatement = 3129,     // not an SQL statement the engine knows
    errFieldNotUpdatable = 3164,
    errFieldTooSmall = 3163,
    errNotABookmark = 3159,
    errRecordDeleted = 3167,
    errLocked = 3218,               // could not update; currently locked
    errInvalidOperation = 3219,
    errNotSupported = 3251,         // operation not supported for this type of object
    errItemNotFound = 3265,         // no such field
    errRequired = 3314,             // a required field is Null
    errUnrecognizedFormat = 3343,   // foreign or damaged file
    errExclusiveElsewhere = 3356,   // database opened exclusively by another user
    errObjectInvalid = 3420,        // object invalid or no longer set (closed)
    errConversion = 3421,           // data type conversion error
    errNotAnIndex = 3800,           // "'name' is not an index in this table."
};

// The engine's text for one of its numbers ("" for numbers it does not own).
// "|" stands where the engine puts a name; FormatError fills it.
std::string ErrorText(int32_t number);

struct DatabaseImpl;
struct RecordsetImpl;
struct Access;

class Field {
public:
    Field() = default;
    std::string Name() const;
    int Type() const;          // FieldType
    int32_t Size() const;      // characters of a text column, bytes of the others
    Variant Value() const;     // Null for a null value
    // Writes the value into the edit buffer (Edit or AddNew must be in progress),
    // converted to the column's type: 3421 when it cannot be, 3163 when a text
    // is longer than the column, 3164 for a column that cannot be written.
    void SetValue(const Variant& v);
    Field& operator=(const Variant& v) { SetValue(v); return *this; }

private:
    friend class Recordset;
    Field(std::shared_ptr<RecordsetImpl> rs, int col) : rs_(std::move(rs)), col_(col) {}
    std::shared_ptr<RecordsetImpl> rs_;
    int col_ = -1;
};

class Recordset {
public:
    Recordset() = default;                      // Nothing
    explicit operator bool() const { return static_cast<bool>(p_); }
    bool IsNothing() const { return !p_; }

    int Type() const;                           // RecordsetType
    bool Updatable() const;

    // Table recordsets only (3251 otherwise): the current index by name
    // ("PrimaryKey" included; 3800 when the table has none of that name), and
    // Seek with "=", "<", "<=", ">=", ">" and key values in index order (fewer
    // keys than index columns match on the leading columns). A seek without a
    // match raises nothing and sets NoMatch; it leaves no current record.
    std::string Index() const;
    void SetIndex(const std::string& name);
    void Seek(const std::string& comparison, const std::vector<Variant>& keys);
    void Seek(const std::string& comparison, std::initializer_list<Variant> keys) {
        Seek(comparison, std::vector<Variant>(keys));
    }
    bool NoMatch() const;

    bool Eof() const;   // named EOF in the original (a macro in C)
    bool Bof() const;
    // Rows in the recordset; callers rely on "greater than 0 means there are rows".
    int32_t RecordCount() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();

    int FieldCount() const;
    Field Fields(const std::string& name) const;   // ignores case; 3265 when missing
    Field Fields(int index) const;                 // 0-based; 3265 when out of range

    // Bookmarks: the current row's (3021 without one), a move to the row of
    // one (3159 for a bookmark that names no row of this recordset, 3167 for a
    // deleted row), and the bookmark of the row last changed or added through
    // this recordset (3021 before any). A bookmark belongs to its recordset.
    int64_t Bookmark() const;
    void SetBookmark(int64_t bookmark);
    int64_t LastModified() const;

    void Edit();           // 3027 on a snapshot or a read-only database; 3021 without a current row
    void AddNew();         // unset columns get their defaults
    void Update();         // 3020 without Edit or AddNew
    void CancelUpdate();
    void Delete();         // deletes the current row
    int EditMode() const;  // EditModeEnum
    void Close();          // a pending Edit or AddNew is discarded

private:
    friend class Database;
    explicit Recordset(std::shared_ptr<RecordsetImpl> p) : p_(std::move(p)) {}
    RecordsetImpl& impl() const;
    std::shared_ptr<RecordsetImpl> p_;
};

class Database {
public:
    Database() = default;                       // Nothing
    explicit operator bool() const { return static_cast<bool>(p_); }
    bool IsNothing() const { return !p_; }

    std::string Name() const;      // the path as it was given
    std::string Version() const;   // a numeric text, "4.0" unless the file says otherwise
    bool Exclusive() const;
    bool ReadOnly() const;

    // source: a table name (bracketed or not) or an SQL text with "?" for each
    // parameter, whose values are bound in order. type 0: table for a table
    // name, dynaset for SQL. A table recordset of SQL text raises 3219.
    Recordset OpenRecordset(const std::string& source, int type = dbOpenDefault,
                            const std::vector<Variant>& params = {});
    // Runs an action query (INSERT, UPDATE, DELETE, CREATE TABLE, CREATE INDEX
    // ... ON table, DROP ...) and returns the number of rows it touched.
    int32_t Execute(const std::string& sql, const std::vector<Variant>& params = {});
    // Closes the database and every recordset opened on it.
    void Close();

private:
    friend class DBEngine;
    friend struct Access;
    explicit Database(std::shared_ptr<DatabaseImpl> p) : p_(std::move(p)) {}
    DatabaseImpl& impl() const;
    std::shared_ptr<DatabaseImpl> p_;
};

class DBEngine {
public:
    // Workgroup information file; empty (the default) means no workgroup
    // check. The file must exist when a database is opened (else 3028).
    std::string SystemDB() const;
    void SetSystemDB(const std::string& path);
    // Default user and password checked against the workgroup file ("Admin"
    // and empty by default). The password can be set, never read back.
    std::string DefaultUser() const;
    void SetDefaultUser(const std::string& user);
    void SetDefaultPassword(const std::string& password);
    std::string Version() const;   // "3.6"

    // Opens a database file (paths in the original's form: "\" or "/",
    // components resolved regardless of case). connect: "" or ";pwd=<password>"
    // (other ";key=value" parts are ignored). Errors: 3024 missing file (nothing
    // is created), 3343 foreign or damaged file, 3356 / 3045 in use, 3000 locked
    // at the moment, 3031 wrong database password, 3029 workgroup login refused,
    // 3033 no permission (secured by another workgroup, or a Jet or ACE file to
    // convert), 3028 workgroup file unusable. With plat::Link::Refuse only the
    // regular file under the name itself is opened, by the engine and by
    // SQLite alike: a link there, or anything but a regular file, is 75
    // ("Path/File access error"), and nothing of it is read. readOnly opens
    // the file for reading alone, as a file to read many of (a chapter) wants
    // it: the same checks and guards (a regular file, its header, schema and
    // password, triggers and views off, every statement's work bounded), but
    // nothing of what writing needs: the file is opened read-only, never moved
    // to a write-ahead log, and not looked at again when it is closed. A file
    // of up to 4 MB whose committed pages are all in it (no log, no journal
    // beside it) is read whole at the open, through the file held, and read
    // from that copy: the database as it stood at the open.
    Database OpenDatabase(const std::string& name, bool exclusive = false, bool readOnly = false,
                          const std::string& connect = "", plat::Link link = plat::Link::Follow);

    // A database's bytes in a file without a name that the caller holds (a
    // member of an archive kept until it is installed), the first `size`
    // bytes of the file, opened for reading alone as OpenDatabase opens a
    // small file for reading alone: read whole at once, with the same checks
    // and errors (3343, 3033, 3031, 3029, 3028), and 3051 where they cannot
    // be read whole, are larger than 4 MB or in write-ahead mode. The name
    // is the database's (Name) and that of its error texts only: nothing is
    // opened by it.
    Database OpenCopy(const std::string& name, plat::UnnamedFile& file, int64_t size, const std::string& connect = "");

    // Tests: back to the engine's defaults (no workgroup file, "Admin", "").
    void Reset();

private:
    friend DBEngine& Engine();
    DBEngine() = default;
    std::string systemDb_;
    std::string defaultUser_ = "Admin";
    std::string defaultPassword_;
};

// The process's engine, created on first use.
DBEngine& Engine();

}  // namespace db
