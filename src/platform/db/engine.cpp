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
//
// Here: the engine's settings, the workgroup login, and the open of a database.
#include "platform/db/dao.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/db/dataonly.h"
#include "platform/db/internal.h"
#include "platform/db/jetsql.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/text.h"

namespace db {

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
// the same, its answer is the same, so it is not read again: one look at the
// file's status, as the engine the callers knew read its workgroup file once,
// when it started. The password is kept as a keyed hash only (PasswordMac).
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
    if (LastWorkgroupLogin()) {
        std::optional<plat::FileStatus> now;
        try {
            now = plat::Files().Status(systemDb);
        } catch (const plat::RtError&) {
        }
        if (now && now->kind == plat::FileStatus::Kind::Regular &&
            LastWorkgroupLogin()->Same(WorkgroupLogin{*now, user, PasswordMac(password), {}}))
            return LastWorkgroupLogin()->workgroupId;
    }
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
    WorkgroupLogin login{file->Status(), user, PasswordMac(password), {}};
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

// The largest file read whole for a read-only open (OpenOverCopy); a larger one
// is read by SQLite page by page as it is needed.
constexpr int64_t kWholeReadLimit = int64_t(4) << 20;

// Reads n bytes of a database's file from offset 0 into `to`: how many it
// got (fewer only where the file ends sooner); throws where it cannot read.
using ReadBytes = std::function<size_t(char* to, size_t n)>;

// The connection over a copy of a database's bytes as they stand now,
// read-only: what a read-only open of the file reads, as long as nobody
// writes it meanwhile (a reader of a chapter reads it at once). Only bytes
// whose every committed page is in them are copied: not those of a file in
// write-ahead mode (its log may hold pages). False, and no connection, where
// they are not copied; rc tells why when they could not be opened.
bool OpenOverCopy(DatabaseImpl& d, int64_t size, const ReadBytes& read, int& rc) {
    rc = SQLITE_OK;
    const auto bytes = static_cast<size_t>(size);
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes));
    if (!copy) return false;
    size_t got = 0;   // fewer than asked for only where the file ends sooner
    try {
        got = read(reinterpret_cast<char*>(copy), bytes);
    } catch (const plat::RtError&) {
    }
    // Bytes 18 and 19: 1 for the rollback journal, 2 for write-ahead.
    if (got != bytes || bytes < 100 || copy[18] != 1 || copy[19] != 1) {
        sqlite3_free(copy);
        return false;
    }
    rc = sqlite3_open_v2(":memory:", &d.conn, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_free(copy);
        return true;
    }
    // SQLite owns the copy from here, and frees it with the connection.
    rc = sqlite3_deserialize(d.conn, "main", copy, size, size,
                             SQLITE_DESERIALIZE_READONLY | SQLITE_DESERIALIZE_FREEONCLOSE);
    return true;
}

// The connection's checks of an open, from the set-up of the connection on:
// its schema, the engine's facts and the password. A connection over a copy
// (copied) is read by nobody else and has no lock to take.
std::shared_ptr<DatabaseImpl> Checked(std::shared_ptr<DatabaseImpl> d, int rc, bool copied,
                                      const std::string& shown, const std::string& workgroupId,
                                      const std::string& connect) {
    const char* src = "DAO.DBEngine";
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
    if (!copied) {
        sqlite3_exec(d->conn, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(d->conn, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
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
    if (!copied) sqlite3_exec(d->conn, "COMMIT", nullptr, nullptr, nullptr);
    if (!read) Fail(errUnrecognizedFormat, src, shown);
    auto& meta = *read;
    if (meta.count("kind") && meta["kind"] != "database") Fail(errUnrecognizedFormat, src, shown);
    if (meta.count("secured_by") && meta["secured_by"] != workgroupId) Fail(errNoPermission, src, shown);
    if (meta.count("password")) {
        PasswordCheck pw = VerifyPassword(meta["password"], ConnectPassword(connect));
        if (pw == PasswordCheck::Damaged) Fail(errUnrecognizedFormat, src, shown);
        if (pw != PasswordCheck::Match) Fail(errInvalidPassword, src);
    }
    if (meta.count("version") && !meta["version"].empty()) d->version = meta["version"];
    return d;
}

}  // namespace

Database DBEngine::OpenDatabase(const std::string& name, bool exclusive, bool readOnly, const std::string& connect,
                               plat::Link link) {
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
        HoldFile(*d, link);
    } catch (const plat::RtError& e) {
        if (e.number == plat::errFileNotFound || e.number == plat::errPathNotFound) Fail(errFileNotFound, src, shown);
        if (e.number == plat::errPathFileAccess && link == plat::Link::Refuse) Fail(plat::errPathFileAccess, src);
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
    int rc = SQLITE_OK;
    // A small file opened for reading alone (a chapter, one of hundreds a
    // run reads its rows from once) is read whole, through the file held,
    // and SQLite reads that copy: no second open by name, no locks taken and
    // given back, no journal looked for at each statement.
    // A file with a journal beside it is not copied: a writer may have
    // stopped halfway, and SQLite itself rolls that back.
    struct stat journal {};
    const bool copied = readOnly && st.size <= kWholeReadLimit &&
                        ::lstat((d->path + "-journal").c_str(), &journal) != 0 &&
                        OpenOverCopy(*d, st.size, [&](char* to, size_t n) { return d->file->ReadAt(0, to, n); }, rc);
    if (!copied) {
        int flags = (d->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
        // SQLite opens the file by its name once more: a link put there since
        // is refused there too.
        if (link == plat::Link::Refuse) flags |= SQLITE_OPEN_NOFOLLOW;
        rc = sqlite3_open_v2(d->path.c_str(), &d->conn, flags, EngineVfs());
    }
    return Database(Checked(std::move(d), rc, copied, shown, workgroupId, connect));
}

Database DBEngine::OpenCopy(const std::string& name, plat::UnnamedFile& file, int64_t size,
                            const std::string& connect) {
    const char* src = "DAO.DBEngine";
    std::string workgroupId = CheckWorkgroup(systemDb_, defaultUser_, defaultPassword_);
    auto d = std::make_shared<DatabaseImpl>();
    d->name = name;
    d->path = name;
    d->readOnly = true;
    const std::string shown = plat::NativePath(name);
    if (size < 0 || size > kWholeReadLimit) Fail(errCantOpenFile, src, shown);
    char header[100] = {};
    size_t got = 0;
    try {
        got = size > 0 ? file.ReadAt(0, header, std::min<size_t>(sizeof header, static_cast<size_t>(size))) : 0;
    } catch (const plat::RtError&) {
        Fail(errCantOpenFile, src, shown);
    }
    switch (CheckHeader(std::string_view(header, got), size)) {
        case HeaderCheck::Ok: break;
        case HeaderCheck::Jet: Fail(errNoPermission, src, shown);
        default: Fail(errUnrecognizedFormat, src, shown);
    }
    int rc = SQLITE_OK;
    // Bytes that cannot be read whole, or whose pages may lie in a log.
    if (!OpenOverCopy(*d, size, [&](char* to, size_t n) { return file.ReadAt(0, to, n); }, rc))
        Fail(errCantOpenFile, src, shown);
    return Database(Checked(std::move(d), rc, true, shown, workgroupId, connect));
}

}  // namespace db
