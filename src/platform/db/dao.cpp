// The engine over SQLite. Layout of a database file: the user's tables and
// indexes (index "name" of table "t" is stored as "t:name"), and the table
// lodrin_engine (key, value) with the engine's own facts: "version", and when
// the file carries them "password" (a salted PBKDF2 record, never the
// password) and "secured_by" (the id of the workgroup file whose users alone
// may open it). A workgroup file is such a file with "kind" = "workgroup", its
// "workgroup_id" and the table lodrin_users (name, password record).
//
// Opens exclude each other through the database file held by the file layer
// (plat::HeldFile, the system's flock): shared for a shared open, exclusive
// for an exclusive one; the use is per open file, so it holds between the
// opens of one process as between processes, and it is independent of the
// byte-range locks SQLite takes itself.
#include "platform/db/dao.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "platform/db/dataonly.h"
#include "platform/db/dbadmin.h"
#include "platform/db/fileformat.h"
#include "platform/db/internal.h"
#include "platform/db/jetsql.h"
#include "platform/db/names.h"
#include "platform/db/sha256.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace db {

using automation::NullTag;

// ------------------------------------------------------------------ texts

namespace {
struct ErrEntry {
    int32_t number;
    const char* text;
};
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

std::string ErrorText(int32_t number) {
    for (const auto& e : kTexts)
        if (e.number == number) return e.text;
    return {};
}

[[noreturn]] void Fail(int32_t number, const char* source, const std::string& fill) {
    std::string text = ErrorText(number);
    if (text.empty()) text = plat::StandardErrorText(number);
    size_t bar = text.find('|');
    if (bar != std::string::npos) text.replace(bar, 1, fill);
    throw plat::RtError(number, source, text);
}

[[noreturn]] void FailSqlite(sqlite3* conn, int rc, const char* source, const std::string& dbName) {
    std::string msg = conn ? sqlite3_errmsg(conn) : "";
    auto after = [&](const char* prefix) -> std::optional<std::string> {
        size_t p = msg.find(prefix);
        if (p == std::string::npos) return std::nullopt;
        return msg.substr(p + std::strlen(prefix));
    };
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: Fail(errLocked, source);
        case SQLITE_READONLY: Fail(errReadOnly, source);
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_INTERRUPT:   // over the statement's budget of work
            Fail(errUnrecognizedFormat, source, plat::NativePath(dbName));
        case SQLITE_FULL: Fail(3026, source);
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_IOERR:
        case SQLITE_AUTH: Fail(errCantOpenFile, source, plat::NativePath(dbName));
        case SQLITE_MISMATCH: Fail(errConversion, source);
        case SQLITE_CONSTRAINT:
            if (rc == SQLITE_CONSTRAINT_NOTNULL) {
                std::string col = after("NOT NULL constraint failed: ").value_or("");
                size_t dot = col.rfind('.');
                Fail(errRequired, source, dot == std::string::npos ? col : col.substr(dot + 1));
            }
            if (rc == SQLITE_CONSTRAINT_CHECK) Fail(3317, source, after("CHECK constraint failed: ").value_or(""));
            Fail(errDuplicateKey, source);
        case SQLITE_ERROR:
            if (auto t = after("no such table: ")) {
                size_t dot = t->find('.');
                if (t->rfind("main.", 0) == 0 && dot != std::string::npos) *t = t->substr(dot + 1);
                Fail(errNoSuchTable, source, *t);
            }
            if (after("no such column: ")) Fail(errTooFewParameters, source, "1");
            if (auto t = after("no such index: ")) Fail(errNotAnIndex, source, *t);
            // A name SQLite keeps ("sqlite_..."), or one an index of the file
            // is stored under (names.h).
            if (auto t = after("object name reserved for internal use: ")) Fail(errReservedName, source, *t);
            if (auto t = after("there is already an index named ")) Fail(errReservedName, source, *t);
            if (msg.find("already exists") != std::string::npos) {
                if (msg.rfind("index ", 0) == 0) Fail(3284, source);
                size_t a = msg.find(' '), b = msg.find(" already exists");
                std::string name = (a != std::string::npos && b > a) ? msg.substr(a + 1, b - a - 1) : "";
                Fail(3010, source, name);
            }
            Fail(errSyntax, source);
        default: Fail(errInvalidArgument, source);
    }
}

// ------------------------------------------------------------------ passwords

namespace {
constexpr uint32_t kIterations = 10000;
// What a file may ask for: ten times what the engine writes. A record asking
// more would make every open take minutes; it marks a damaged file.
constexpr unsigned long kMaxIterations = 100000;

// Key derivations done in this process, so that repeated opens (the
// workgroup login at every open, a list opened again) do not pay for them
// again. Keyed by salt, iteration count and a keyed hash of the password
// under a key made for this process alone: the password itself is not kept,
// and nothing of this leaves the process's memory. Only the derivation is
// remembered; every open still compares it with the record it reads.
struct Derivation {
    std::string salt;
    unsigned long iterations;
    std::string passwordMac;
    bool operator<(const Derivation& o) const {
        return std::tie(salt, iterations, passwordMac) < std::tie(o.salt, o.iterations, o.passwordMac);
    }
};
// More distinct derivations than a program meets (a damaged or hostile set of
// files could ask for any number): the memory is emptied and starts again.
constexpr size_t kMaxRemembered = 256;
std::map<Derivation, Digest>& Derivations() {
    static auto* cache = new std::map<Derivation, Digest>();
    return *cache;
}
const std::string& ProcessKey() {
    static const std::string key = RandomBytes(32);
    return key;
}
Digest Derive(const std::string& password, const std::string& salt, unsigned long iterations) {
    Derivation k{salt, iterations, {}};
    const Digest mac = HmacSha256(ProcessKey(), password);
    k.passwordMac.assign(reinterpret_cast<const char*>(mac.data()), mac.size());
    auto& cache = Derivations();
    auto it = cache.find(k);
    if (it != cache.end()) return it->second;
    const Digest d = Pbkdf2Sha256(password, salt, static_cast<uint32_t>(iterations));
    if (cache.size() >= kMaxRemembered) cache.clear();
    cache.emplace(std::move(k), d);
    return d;
}
std::string FromHex(std::string_view h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) {
        auto v = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return 0;
        };
        out.push_back(static_cast<char>(v(h[i]) * 16 + v(h[i + 1])));
    }
    return out;
}
}  // namespace

std::string MakePasswordRecord(const std::string& password) {
    std::string salt = RandomBytes(16);
    Digest d = Pbkdf2Sha256(password, salt, kIterations);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + ToHex(salt) + "$" + ToHex(d);
}

PasswordCheck VerifyPassword(const std::string& record, const std::string& candidate) {
    // pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t p = record.find('$', start);
        parts.push_back(record.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return PasswordCheck::Damaged;
    const std::string& count = parts[1];
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos)
        return PasswordCheck::Damaged;
    unsigned long iter = std::strtoul(count.c_str(), nullptr, 10);
    if (iter == 0 || iter > kMaxIterations) return PasswordCheck::Damaged;
    const Digest d = Derive(candidate, FromHex(parts[2]), iter);
    return ConstantTimeEquals(ToHex(d), parts[3]) ? PasswordCheck::Match : PasswordCheck::NoMatch;
}

// ------------------------------------------------------------------ types and values

FieldTypeInfo TypeFromDecl(const char* decl) {
    FieldTypeInfo r;
    if (!decl || !*decl) return r;
    std::string d(decl);
    size_t open = d.find('(');
    std::string word = d.substr(0, open);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    size_t sp = word.find(' ');
    if (sp != std::string::npos) word = word.substr(0, sp);
    std::string size;
    if (open != std::string::npos) {
        size_t close = d.find(')', open);
        size = d.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    std::string canon = CanonicalType(word, size);
    if (canon.rfind("TEXT(", 0) == 0) {
        r.type = dbText;
        r.size = static_cast<int32_t>(std::strtol(canon.c_str() + 5, nullptr, 10));
        if (r.size <= 0) r.size = 255;
    } else if (canon == "LONGTEXT") { r.type = dbMemo; r.size = 0; }
    else if (canon == "TINYINT") { r.type = dbByte; r.size = 1; }
    else if (canon == "SMALLINT") { r.type = dbInteger; r.size = 2; }
    else if (canon == "INT") { r.type = dbLong; r.size = 4; }
    else if (canon == "COUNTER") { r.type = dbLong; r.size = 4; r.counter = true; }
    else if (canon == "REAL") { r.type = dbSingle; r.size = 4; }
    else if (canon == "DOUBLE") { r.type = dbDouble; r.size = 8; }
    else if (canon == "CURRENCY") { r.type = dbCurrency; r.size = 8; }
    else if (canon == "BIT") { r.type = dbBoolean; r.size = 1; }
    else if (canon == "DATETIME") { r.type = dbDate; r.size = 8; }
    else if (canon.rfind("BINARY(", 0) == 0) {
        r.type = dbBinary;
        r.size = static_cast<int32_t>(std::strtol(canon.c_str() + 7, nullptr, 10));
        if (r.size <= 0) r.size = 255;
    } else if (canon == "LONGBINARY") { r.type = dbLongBinary; r.size = 0; }
    return r;
}

Variant ReadColumn(sqlite3_stmt* st, int i, int type) {
    int storage = sqlite3_column_type(st, i);
    if (storage == SQLITE_NULL) return Variant(automation::kNull);
    auto text = [&] {
        const unsigned char* p = sqlite3_column_text(st, i);
        return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, i)));
    };
    switch (type) {
        case dbText:
        case dbMemo:
        case dbDate: return Variant(text());
        case dbBinary:
        case dbLongBinary: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, i));
            const int n = sqlite3_column_bytes(st, i);
            return Variant(p && n > 0 ? std::string(p, static_cast<size_t>(n)) : std::string());
        }
        case dbByte:
        case dbInteger: return Variant(static_cast<int16_t>(sqlite3_column_int(st, i)));
        case dbLong: return Variant(static_cast<int32_t>(sqlite3_column_int64(st, i)));
        case dbSingle: return Variant(static_cast<float>(sqlite3_column_double(st, i)));
        case dbDouble:
        case dbCurrency: return Variant(sqlite3_column_double(st, i));
        case dbBoolean: {
            if (storage == SQLITE_TEXT) {
                std::string t = text();
                if (CompareNoCase(t, "true") == 0) return Variant(true);
                if (CompareNoCase(t, "false") == 0) return Variant(false);
            }
            return Variant(sqlite3_column_double(st, i) != 0.0);
        }
        default: break;
    }
    // An expression of a query: by what the value holds.
    switch (storage) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(st, i);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                return Variant(static_cast<int32_t>(v));
            return Variant(static_cast<double>(v));
        }
        case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, i));
        default: return Variant(text());
    }
}

void Bind(sqlite3_stmt* st, int idx, const Variant& v) {
    if (v.IsEmpty() || v.IsNull()) {
        sqlite3_bind_null(st, idx);
    } else if (auto b = v.get_if<bool>()) {
        sqlite3_bind_int(st, idx, *b ? -1 : 0);
    } else if (auto i16 = v.get_if<int16_t>()) {
        sqlite3_bind_int(st, idx, *i16);
    } else if (auto i32 = v.get_if<int32_t>()) {
        sqlite3_bind_int(st, idx, *i32);
    } else if (auto f = v.get_if<float>()) {
        sqlite3_bind_double(st, idx, *f);
    } else if (auto d = v.get_if<double>()) {
        sqlite3_bind_double(st, idx, *d);
    } else if (auto s = v.get_if<std::string>()) {
        sqlite3_bind_text(st, idx, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
        Fail(plat::errTypeMismatch, "DAO.Database");
    }
}

void BindColumn(sqlite3_stmt* st, int idx, const Variant& v, const ColMeta& c) {
    // Bytes stay bytes: bound as text, SQLite could take them for a number.
    if (c.type == dbBinary || c.type == dbLongBinary) {
        if (auto s = v.get_if<std::string>()) {
            sqlite3_bind_blob(st, idx, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            return;
        }
    }
    Bind(st, idx, v);
}

namespace {

double ToNumber(const Variant& v) {
    try {
        return v.AsDouble();
    } catch (const plat::RtError& e) {
        if (e.number == plat::errTypeMismatch) Fail(errConversion, "DAO.Field");
        throw;
    }
}

int64_t ToWhole(const Variant& v, int64_t lo, int64_t hi) {
    double d = ToNumber(v);
    if (auto b = v.get_if<bool>()) d = *b ? -1 : 0;
    double r = std::nearbyint(d);   // half to even under the default rounding mode
    if (std::isnan(r) || r < static_cast<double>(lo) || r > static_cast<double>(hi))
        Fail(plat::errOverflow, "DAO.Field");
    return static_cast<int64_t>(r);
}

}  // namespace

Variant Coerce(const Variant& v, const ColMeta& c) {
    if (v.IsEmpty() || v.IsNull()) return Variant(automation::kNull);
    if (v.IsObject()) Fail(errConversion, "DAO.Field");
    switch (c.type) {
        case dbText:
        case dbMemo:
        case dbDate: {
            std::string s = v.get_if<std::string>() ? *v.get_if<std::string>() : v.AsString();
            if (c.type == dbText && c.size > 0 && plat::Utf8Length(s) > static_cast<size_t>(c.size))
                Fail(errFieldTooSmall, "DAO.Field");
            return Variant(s);
        }
        case dbBinary:
        case dbLongBinary: {
            auto s = v.get_if<std::string>();
            if (!s) Fail(errConversion, "DAO.Field");
            if (c.type == dbBinary && c.size > 0 && s->size() > static_cast<size_t>(c.size))
                Fail(errFieldTooSmall, "DAO.Field");
            return Variant(*s);
        }
        case dbByte: return Variant(static_cast<int16_t>(ToWhole(v, 0, 255)));
        case dbInteger: return Variant(static_cast<int16_t>(ToWhole(v, -32768, 32767)));
        case dbLong: return Variant(static_cast<int32_t>(ToWhole(v, std::numeric_limits<int32_t>::min(),
                                                                std::numeric_limits<int32_t>::max())));
        case dbSingle: return Variant(static_cast<float>(ToNumber(v)));
        case dbDouble:
        case dbCurrency: return Variant(ToNumber(v));
        case dbBoolean: {
            if (auto b = v.get_if<bool>()) return Variant(*b);
            if (auto s = v.get_if<std::string>()) {
                for (const char* t : {"true", "yes", "on"})
                    if (CompareNoCase(*s, t) == 0) return Variant(true);
                for (const char* f : {"false", "no", "off"})
                    if (CompareNoCase(*s, f) == 0) return Variant(false);
            }
            return Variant(ToNumber(v) != 0.0);
        }
        default: return v;
    }
}

// ------------------------------------------------------------------ connection set-up

namespace {

// How long a statement waits for a lock another connection holds.
constexpr int kBusyMilliseconds = 1000;

int CollateNoCase(void*, int la, const void* a, int lb, const void* b) {
    return CompareNoCase(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
                         std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)));
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // like(pattern, text[, escape]): the original's patterns; no escape character.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    int pn = sqlite3_value_bytes(argv[0]);
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    int tn = sqlite3_value_bytes(argv[1]);
    (void)argc;
    sqlite3_result_int(ctx, JetLike(std::string_view(p, static_cast<size_t>(pn)),
                                    std::string_view(t, static_cast<size_t>(tn))) ? 1 : 0);
}

}  // namespace

void SetUpConnection(sqlite3* conn) {
    sqlite3_extended_result_codes(conn, 1);
    sqlite3_busy_timeout(conn, kBusyMilliseconds);
    // Text compares regardless of case beyond ASCII, in every use of NOCASE.
    sqlite3_create_collation_v2(conn, "NOCASE", SQLITE_UTF8, nullptr, CollateNoCase, nullptr);
    GuardConnection(conn);
    sqlite3_create_function_v2(conn, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, LikeFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(conn, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, LikeFunction,
                               nullptr, nullptr, nullptr);
}

namespace {

// The system's file access for SQLite, except for the full name of a file:
// SQLite finds it by looking at every folder of its path for a link, at each
// open. A path that names the file plainly (absolute, no "." or ".." step, no
// doubled separator) and is no link itself is the file's full name as it
// stands; a link in a folder of the path leads to the same folder for the
// database and for its journal and log beside it. Any other path is left to
// the system's own way.
sqlite3_vfs* gSystemVfs = nullptr;

bool PlainPath(const char* p) {
    if (p[0] != '/') return false;
    for (const char* c = p; *c; ++c) {
        if (*c != '/') continue;
        if (c[1] == '/' || c[1] == '\0') return false;
        if (c[1] == '.' && (c[2] == '/' || c[2] == '\0' || (c[2] == '.' && (c[3] == '/' || c[3] == '\0'))))
            return false;
    }
    return true;
}

int PlainFullPathname(sqlite3_vfs*, const char* name, int nOut, char* out) {
    struct stat st {};
    const size_t n = std::strlen(name);
    if (PlainPath(name) && n < static_cast<size_t>(nOut) && ::lstat(name, &st) == 0 && !S_ISLNK(st.st_mode)) {
        std::memcpy(out, name, n + 1);
        return SQLITE_OK;
    }
    return gSystemVfs->xFullPathname(gSystemVfs, name, nOut, out);
}

// The name of that access, registered at its first use.
const char* EngineVfs() {
    static const char* const name = [] {
        gSystemVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs = *gSystemVfs;
        vfs.zName = "lodrin-unix";
        vfs.pNext = nullptr;
        vfs.xFullPathname = PlainFullPathname;
        sqlite3_vfs_register(&vfs, 0);
        return vfs.zName;
    }();
    return name;
}

}  // namespace

HeaderCheck CheckHeader(plat::HeldFile& file) {
    const int64_t size = file.Status().size;
    unsigned char h[100];
    ssize_t got = 0;
    try {
        got = size > 0 ? static_cast<ssize_t>(file.ReadAt(0, reinterpret_cast<char*>(h), sizeof h)) : 0;
    } catch (const plat::RtError&) {
        got = -1;
    }
    if (got > 0 && IsJetFormat(FormatOfHeader(std::string_view(reinterpret_cast<const char*>(h), size_t(got)))))
        return HeaderCheck::Jet;
    if (size < 100 || got != static_cast<ssize_t>(sizeof h)) return HeaderCheck::Foreign;
    if (std::memcmp(h, "SQLite format 3\0", 16) != 0) return HeaderCheck::Foreign;
    uint32_t pageSize = (uint32_t(h[16]) << 8) | h[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return HeaderCheck::Damaged;
    if (size % pageSize != 0) return HeaderCheck::Damaged;
    auto be32 = [&](int o) {
        return (uint32_t(h[o]) << 24) | (uint32_t(h[o + 1]) << 16) | (uint32_t(h[o + 2]) << 8) | uint32_t(h[o + 3]);
    };
    uint32_t pages = be32(28);
    bool countValid = pages != 0 && be32(24) == be32(92);
    if (countValid && static_cast<uint64_t>(size) < static_cast<uint64_t>(pages) * pageSize)
        return HeaderCheck::Damaged;
    return HeaderCheck::Ok;
}

std::optional<std::map<std::string, std::string>> ReadMeta(sqlite3* conn) {
    std::map<std::string, std::string> meta;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT key, value FROM lodrin_engine", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return meta;   // a file without the engine's table: defaults
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto col = [&](int i) {
            const unsigned char* p = sqlite3_column_text(st, i);
            return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
        };
        meta[col(0)] = col(1);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return std::nullopt;
    return meta;
}

Stmt::Stmt(sqlite3* conn, const std::string& sqlText) {
    if (sqlite3_prepare_v2(conn, sqlText.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        st = nullptr;
    }
}
Stmt::~Stmt() { sqlite3_finalize(st); }

// ------------------------------------------------------------------ database

namespace {
struct FileUse {
    int users = 0;
    std::vector<std::unique_ptr<plat::HeldFile>> parked;
};
// Kept for the whole process: shared objects that hold databases (the dialog
// texts) are closed during the program's exit, after other statics are gone.
std::map<std::pair<uint64_t, uint64_t>, FileUse>& FileUses() {
    static auto* uses = new std::map<std::pair<uint64_t, uint64_t>, FileUse>();
    return *uses;
}
std::pair<uint64_t, uint64_t> IdOf(const plat::HeldFile& f) { return {f.Status().device, f.Status().inode}; }
}  // namespace

void HoldFile(DatabaseImpl& d) {
    d.file = plat::Files().OpenHeld(d.path);
    ++FileUses()[IdOf(*d.file)].users;
}

namespace {
bool LastUserInProcess(const DatabaseImpl& d) {
    if (!d.file) return false;
    auto it = FileUses().find(IdOf(*d.file));
    return it != FileUses().end() && it->second.users == 1;
}
}  // namespace

void ReleaseFile(DatabaseImpl& d) {
    if (!d.file) return;
    std::unique_ptr<plat::HeldFile> file = std::move(d.file);
    file->EndUse();
    auto it = FileUses().find(IdOf(*file));
    if (it == FileUses().end()) return;
    if (--it->second.users > 0) {
        it->second.parked.push_back(std::move(file));
        return;
    }
    file.reset();
    FileUses().erase(it);
}

// Lazy commits. The engine the callers knew committed a write outside a
// transaction at once, so that every other connection saw it, but flushed it
// to disk asynchronously, not once per row. The stand-in: a read-write
// connection moves its file to a write-ahead log at its first write, with
// synchronous=NORMAL, so a commit is an append to the log and the disk is
// synced at checkpoints only; an explicit transaction (BEGIN ... COMMIT)
// is still synced at its commit, as the engine's were. Every commit is still complete or absent: a
// killed program leaves the file and its log consistent, and the next open
// takes the committed rows from the log. At its close the last connection of
// this process checkpoints the log into the file and returns the file to its
// journal of rest (a plain file again, which copies and read-only opens of
// the next program take as it is). Where the log cannot be had at the moment
// (another program reads the file in the plain journal, or a statement of
// this connection is still running), the write is synced as before; nothing
// waits for it.
namespace {

std::string PragmaText(sqlite3* conn, const char* pragma) {
    Stmt s(conn, pragma);
    if (!s.st || sqlite3_step(s.st) != SQLITE_ROW) return {};
    const unsigned char* t = sqlite3_column_text(s.st, 0);
    return t ? plat::LowerAscii(reinterpret_cast<const char*>(t)) : std::string();
}

bool LastUserInProcess(const DatabaseImpl& d);

}  // namespace

void DatabaseImpl::BeforeWrite() {
    // Inside an explicit transaction the write waits for its COMMIT, which
    // is synced (see ExplicitTransaction).
    if (readOnly || closed || !conn || !sqlite3_get_autocommit(conn)) return;
    if (!lazyCommits) {
        sqlite3_busy_timeout(conn, 0);
        lazyCommits = PragmaText(conn, "PRAGMA journal_mode=WAL") == "wal";
        sqlite3_busy_timeout(conn, kBusyMilliseconds);
        if (!lazyCommits) return;
    } else if (!syncedCommits) {
        return;
    }
    sqlite3_exec(conn, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    syncedCommits = false;
}

void DatabaseImpl::ExplicitTransaction() {
    // The engine flushed an explicit transaction's commit at once.
    if (!lazyCommits || syncedCommits || !conn) return;
    sqlite3_exec(conn, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    syncedCommits = true;
}

DatabaseImpl::~DatabaseImpl() { Close(); }

void DatabaseImpl::Close() {
    if (closed) return;
    closed = true;
    for (auto& w : recordsets)
        if (auto r = w.lock()) r->MarkClosed();
    recordsets.clear();
    ForgetSchema();
    if (conn && !readOnly && LastUserInProcess(*this)) {
        // Checkpoints the log and goes back to the journal of rest; another
        // program that still has the file open keeps the log, and its own
        // last close does this.
        sqlite3_busy_timeout(conn, 0);
        if (PragmaText(conn, "PRAGMA journal_mode") == "wal")
            sqlite3_exec(conn, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    if (conn) sqlite3_close_v2(conn);   // releases SQLite's own locks first
    conn = nullptr;
    ReleaseFile(*this);
}

void DatabaseImpl::Check() const {
    if (closed) Fail(errObjectInvalid, "DAO.Database");
}

namespace {

// A column of a table as the schema declares it.
ColMeta ColumnOf(const std::string& name, const char* decl, bool notNull, const std::optional<std::string>& dflt) {
    ColMeta c;
    c.name = name;
    FieldTypeInfo ti = TypeFromDecl(decl);
    c.type = ti.type;
    c.size = ti.size;
    c.counter = ti.counter;
    c.notNull = notNull;
    if (dflt) c.dflt = *dflt;
    c.baseColumn = c.name;
    c.updatable = true;
    return c;
}

bool AsciiName(const std::string& n) {
    return std::all_of(n.begin(), n.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

void DatabaseImpl::LearnTables(const std::vector<SchemaTable>& schema) {
    // A name beyond ASCII may equal another one regardless of case in more
    // ways than the key below knows: such a schema is looked up by Table.
    for (const SchemaTable& t : schema)
        if (!AsciiName(t.name)) return;
    for (const SchemaTable& t : schema) {
        TableInfo info;
        info.name = t.name;
        for (const SchemaColumn& c : t.cols) info.cols.push_back(ColumnOf(c.name, c.type.c_str(), c.notNull, c.dflt));
        tables.emplace(plat::LowerAscii(t.name), std::move(info));
    }
}

const TableInfo* DatabaseImpl::Table(const std::string& name) {
    std::string key = plat::LowerAscii(name);
    auto it = tables.find(key);
    if (it != tables.end()) return &it->second;
    TableInfo info;
    // The table's own name and its columns in one statement (a database is
    // opened and one table read for each of hundreds of chapters).
    Stmt s(conn,
           "SELECT m.name, c.name, c.type, c.\"notnull\", c.dflt_value FROM sqlite_master AS m "
           "LEFT JOIN pragma_table_info(m.name) AS c WHERE m.type IN ('table','view') AND m.name = ? COLLATE NOCASE");
    if (!s.st) return nullptr;
    sqlite3_bind_text(s.st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        const std::string tabelle = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0));
        if (info.name.empty()) info.name = tabelle;
        if (tabelle != info.name) break;   // one table only
        if (sqlite3_column_type(s.st, 1) == SQLITE_NULL) continue;
        const char* dflt = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 4));
        info.cols.push_back(ColumnOf(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1)),
                                     reinterpret_cast<const char*>(sqlite3_column_text(s.st, 2)),
                                     sqlite3_column_int(s.st, 3) != 0, dflt ? std::optional<std::string>(dflt) : std::nullopt));
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) FailSqlite(conn, rc, "DAO.Database", this->name);
    if (info.name.empty()) return nullptr;
    return &tables.emplace(key, std::move(info)).first->second;
}

// ------------------------------------------------------------------ handles

DatabaseImpl& Database::impl() const {
    if (!p_) Fail(plat::errObjectNotSet, "");
    p_->Check();
    return *p_;
}

std::string Database::Name() const { return impl().name; }
std::string Database::Version() const { return impl().version; }
bool Database::Exclusive() const { return impl().exclusive; }
bool Database::ReadOnly() const { return impl().readOnly; }

void Database::Close() {
    if (!p_) Fail(plat::errObjectNotSet, "");
    if (p_->closed) Fail(errObjectInvalid, "DAO.Database");
    p_->Close();
}

namespace {

// A source that names one table (bracketed or not): its name, else empty.
std::string SingleName(const std::string& source) {
    std::vector<Token> t;
    try {
        t = Tokenize(source);
    } catch (...) {
        return {};
    }
    const Token* only = nullptr;
    for (const auto& k : t) {
        if (k.kind == TokKind::Space) continue;
        if (only) return {};
        only = &k;
    }
    if (!only || (only->kind != TokKind::Word && only->kind != TokKind::Quoted)) return {};
    if (only->kind == TokKind::Word && IsWord(*only, "SELECT")) return {};
    return Unquote(*only);
}

std::string FirstWord(const std::string& translated) {
    size_t i = translated.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return {};
    std::string head;
    for (size_t k = i; k < translated.size() && std::isalpha(static_cast<unsigned char>(translated[k])); ++k)
        head.push_back(plat::UpperAscii(translated[k]));
    return head;
}

bool IsDdl(const std::string& translated) {
    const std::string head = FirstWord(translated);
    return head == "CREATE" || head == "DROP" || head == "ALTER";
}

bool StartsTransaction(const std::string& translated) {
    const std::string head = FirstWord(translated);
    return head == "BEGIN" || head == "SAVEPOINT";
}

}  // namespace

Recordset Database::OpenRecordset(const std::string& source, int type, const std::vector<Variant>& params) {
    DatabaseImpl& d = impl();
    const char* src = "DAO.Database";
    if (type != dbOpenDefault && type != dbOpenTable && type != dbOpenDynaset && type != dbOpenSnapshot)
        Fail(errInvalidArgument, src);
    std::string name = SingleName(source);
    const TableInfo* table = name.empty() ? nullptr : d.Table(name);
    if (type == dbOpenTable || (type == dbOpenDefault && !name.empty())) {
        if (name.empty()) Fail(errInvalidOperation, src);
        if (!table) Fail(errNoSuchTable, src, name);
        if (!params.empty()) Fail(errInvalidArgument, src);
        auto r = std::make_shared<RecordsetImpl>(d.shared_from_this(), dbOpenTable);
        r->OpenTable(*table);
        d.recordsets.push_back(r);
        return Recordset(r);
    }
    if (type == dbOpenDefault) type = dbOpenDynaset;
    std::string sqlText = source;
    if (!name.empty()) {
        if (!table) Fail(errNoSuchTable, src, name);
        sqlText = "SELECT * FROM " + QuoteName(table->name);
    }
    auto r = std::make_shared<RecordsetImpl>(d.shared_from_this(), type);
    r->OpenQuery(sqlText, params);
    d.recordsets.push_back(r);
    return Recordset(r);
}

int32_t Database::Execute(const std::string& sqlText, const std::vector<Variant>& params) {
    DatabaseImpl& d = impl();
    const char* src = "DAO.Database";
    // Indexes are stored under names the file leaves free (names.h).
    auto indexName = [&](const std::string& table, const std::string& index, bool creating) {
        if (creating) return NameForNewIndex(d, table, index);
        const std::string stored = FindIndex(d, table, index, src);
        return stored.empty() ? table + ":" + index : stored;
    };
    std::string translated = Translate(sqlText, indexName);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(d.conn, translated.c_str(), -1, &raw, nullptr);
    Stmt s;
    s.st = raw;
    if (rc != SQLITE_OK) FailSqlite(d.conn, rc, src, d.name);
    if (!s.st) return 0;   // nothing but blanks
    if (sqlite3_column_count(s.st) > 0 && sqlite3_stmt_readonly(s.st)) Fail(3065, src);
    BindParams(s.st, params);
    if (d.readOnly && !sqlite3_stmt_readonly(s.st)) Fail(errReadOnly, src);
    if (StartsTransaction(translated)) d.ExplicitTransaction();
    else if (!sqlite3_stmt_readonly(s.st)) d.BeforeWrite();
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) FailSqlite(d.conn, rc, src, d.name);
    if (IsDdl(translated)) d.ForgetSchema();
    return static_cast<int32_t>(sqlite3_changes(d.conn));
}

// ------------------------------------------------------------------ engine

DBEngine& Engine() {
    static DBEngine engine;
    return engine;
}

std::string DBEngine::SystemDB() const { return systemDb_; }
void DBEngine::SetSystemDB(const std::string& path) { systemDb_ = path; }
std::string DBEngine::DefaultUser() const { return defaultUser_; }
void DBEngine::SetDefaultUser(const std::string& user) { defaultUser_ = user; }
void DBEngine::SetDefaultPassword(const std::string& password) { defaultPassword_ = password; }
std::string DBEngine::Version() const { return "3.6"; }

void DBEngine::Reset() {
    systemDb_.clear();
    defaultUser_ = "Admin";
    defaultPassword_.clear();
}

namespace {

// The ";pwd=" part of a connect text (keys ignore case; other parts are ignored).
std::string ConnectPassword(const std::string& connect) {
    size_t i = 0;
    while (i <= connect.size()) {
        size_t e = connect.find(';', i);
        std::string part = connect.substr(i, e == std::string::npos ? std::string::npos : e - i);
        size_t eq = part.find('=');
        if (eq != std::string::npos) {
            std::string key = plat::Trim(part.substr(0, eq), " \t");
            if (CompareNoCase(key, "pwd") == 0) return part.substr(eq + 1);
        }
        if (e == std::string::npos) break;
        i = e + 1;
    }
    return {};
}

}  // namespace

namespace {

// Workgroup logins that succeeded in this process. A login is checked at
// every open; while the workgroup file is the same unchanged file (device,
// inode, size, change and modification times) and the user and password are
// the same, its answer is the same, so it is not read again. The password is
// kept as a keyed hash only (see Derive).
struct WorkgroupLogin {
    plat::FileStatus file;
    std::string user;
    std::string passwordMac;
    std::string workgroupId;
    bool Same(const WorkgroupLogin& o) const {
        return file.SameFile(o.file) && file.size == o.file.size && file.modifiedNs == o.file.modifiedNs &&
               file.changedNs == o.file.changedNs && user == o.user && passwordMac == o.passwordMac;
    }
};
std::optional<WorkgroupLogin>& LastWorkgroupLogin() {
    static auto* last = new std::optional<WorkgroupLogin>();
    return *last;
}

// The workgroup login: "" when no workgroup file is set, else the workgroup's id.
std::string CheckWorkgroup(const std::string& systemDb, const std::string& user, const std::string& password) {
    if (systemDb.empty()) return {};
    const char* src = "DAO.DBEngine";
    std::string path;
    try {
        path = plat::Files().Resolve(systemDb);
    } catch (...) {
        Fail(errCantStartWorkgroup, src);
    }
    // Held shared while it is read: the file layer's open never waits on a
    // pipe and takes a regular file only.
    std::unique_ptr<plat::HeldFile> file;
    try {
        file = plat::Files().OpenHeld(path);
    } catch (const plat::RtError&) {
        Fail(errCantStartWorkgroup, src);
    }
    struct Closer {
        sqlite3* c = nullptr;
        ~Closer() {
            if (c) sqlite3_close_v2(c);
        }
    } closer;   // closed before the file is dropped
    bool used = false;
    try {
        used = file->TryUse(false);
    } catch (const plat::RtError&) {
    }
    if (!used) Fail(errCantStartWorkgroup, src);
    const Digest mac = HmacSha256(ProcessKey(), password);
    WorkgroupLogin login{file->Status(), user, std::string(reinterpret_cast<const char*>(mac.data()), mac.size()), {}};
    if (LastWorkgroupLogin() && LastWorkgroupLogin()->Same(login)) return LastWorkgroupLogin()->workgroupId;
    if (CheckHeader(*file) != HeaderCheck::Ok) Fail(errCantStartWorkgroup, src);
    if (sqlite3_open_v2(path.c_str(), &closer.c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Fail(errCantStartWorkgroup, src);
    SetUpConnection(closer.c);
    if (!SchemaHoldsOnlyData(closer.c)) Fail(errCantStartWorkgroup, src);
    auto read = ReadMeta(closer.c);
    if (!read) Fail(errCantStartWorkgroup, src);
    auto& meta = *read;
    if (meta["kind"] != "workgroup") Fail(errCantStartWorkgroup, src);
    Stmt s(closer.c, "SELECT password FROM lodrin_users WHERE name = ? COLLATE NOCASE");
    if (!s.st) Fail(errCantStartWorkgroup, src);
    sqlite3_bind_text(s.st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s.st);
    if (rc == SQLITE_BUSY) Fail(errCantStartWorkgroup, src);
    if (rc != SQLITE_ROW) Fail(errInvalidAccount, src);
    const unsigned char* rec = sqlite3_column_text(s.st, 0);
    if (!rec) Fail(errInvalidAccount, src);
    PasswordCheck check = VerifyPassword(reinterpret_cast<const char*>(rec), password);
    if (check == PasswordCheck::Damaged) Fail(errCantStartWorkgroup, src);
    if (check != PasswordCheck::Match) Fail(errInvalidAccount, src);
    login.workgroupId = meta["workgroup_id"];
    LastWorkgroupLogin() = login;
    return login.workgroupId;
}

}  // namespace

Database DBEngine::OpenDatabase(const std::string& name, bool exclusive, bool readOnly, const std::string& connect) {
    const char* src = "DAO.DBEngine";
    // The workgroup login comes first, as the engine's start did.
    std::string workgroupId = CheckWorkgroup(systemDb_, defaultUser_, defaultPassword_);

    auto d = std::make_shared<DatabaseImpl>();
    d->name = name;
    const std::string shown = plat::NativePath(name);   // paths in error texts in the system's own form
    if (name.empty()) Fail(errFileNotFound, src, shown);
    try {
        d->path = plat::Files().Resolve(name);
    } catch (...) {
        Fail(errFileNotFound, src, shown);
    }
    // Never create: the file is opened read-only for its use and without
    // SQLITE_OPEN_CREATE for the engine.
    try {
        HoldFile(*d);
    } catch (const plat::RtError& e) {
        if (e.number == plat::errFileNotFound || e.number == plat::errPathNotFound) Fail(errFileNotFound, src, shown);
        Fail(errCantOpenFile, src, shown);
    }
    const plat::FileStatus st = d->file->Status();

    bool used = false;
    try {
        used = d->file->TryUse(exclusive);
    } catch (const plat::RtError&) {
        Fail(errCantOpenFile, src, shown);
    }
    if (!used) {
        if (!exclusive) Fail(errExclusiveElsewhere, src);
        // Exclusive wanted: is the holder exclusive (3356) or are there shared users (3045)?
        bool shared = false;
        try {
            shared = d->file->TryUse(false);
        } catch (const plat::RtError&) {
        }
        if (shared) {
            d->file->EndUse();
            Fail(errFileInUse, src, shown);
        }
        Fail(errExclusiveElsewhere, src);
    }
    switch (CheckHeader(*d->file)) {
        case HeaderCheck::Ok: break;
        // A database from Windows: the number callers take as "convert it".
        case HeaderCheck::Jet: Fail(errNoPermission, src, shown);
        default: Fail(errUnrecognizedFormat, src, shown);
    }

    // A file without the owner's write bit opens read-only, as the engine did.
    d->readOnly = readOnly || (st.mode & S_IWUSR) == 0;
    d->exclusive = exclusive;
    int flags = (d->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    int rc = sqlite3_open_v2(d->path.c_str(), &d->conn, flags, EngineVfs());
    if (rc != SQLITE_OK) {
        int code = rc & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) Fail(errUnrecognizedFormat, src, shown);
        Fail(errCantOpenFile, src, shown);
    }
    SetUpConnection(d->conn);
    // The checks of the open read the file under one lock: a database opened
    // for each of hundreds of chapters takes it once rather than once a check.
    // A failure below ends the connection, and with it the transaction.
    // The lock is taken by a statement that needs no schema, so that the
    // reading of the schema does not take and leave a lock of its own.
    // Whether it succeeds tells nothing yet: the schema's reading says it.
    sqlite3_exec(d->conn, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(d->conn, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    // The schema is read now, so that a damaged file fails here and not at
    // the first use; what it holds is learnt at the same time.
    std::vector<SchemaTable> schema;
    int readFailure = 0;
    const SchemaCheck check = CheckSchema(d->conn, &schema, &readFailure);
    if (check == SchemaCheck::Unreadable) {
        int code = readFailure & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) Fail(errReserved, src, "-1104");
        if (code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_PERM || code == SQLITE_READONLY)
            Fail(errCantOpenFile, src, shown);
        Fail(errUnrecognizedFormat, src, shown);
    }
    if (check != SchemaCheck::OnlyData) Fail(errUnrecognizedFormat, src, shown);
    d->LearnTables(schema);
    auto read = ReadMeta(d->conn);
    sqlite3_exec(d->conn, "COMMIT", nullptr, nullptr, nullptr);
    if (!read) Fail(errUnrecognizedFormat, src, shown);
    auto& meta = *read;
    if (meta.count("kind") && meta["kind"] != "database") Fail(errUnrecognizedFormat, src, shown);
    if (meta.count("secured_by") && meta["secured_by"] != workgroupId) Fail(errNoPermission, src, shown);
    if (meta.count("password")) {
        PasswordCheck check = VerifyPassword(meta["password"], ConnectPassword(connect));
        if (check == PasswordCheck::Damaged) Fail(errUnrecognizedFormat, src, shown);
        if (check != PasswordCheck::Match) Fail(errInvalidPassword, src);
    }
    if (meta.count("version") && !meta["version"].empty()) d->version = meta["version"];
    return Database(d);
}

}  // namespace db
