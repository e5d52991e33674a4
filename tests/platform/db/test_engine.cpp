// Opening databases (connection.cpp, fileformat.cpp, passwords.cpp, errors.cpp
// too): missing, foreign and damaged files, databases in use in this process
// and in another one, passwords and the workgroup file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/db/dao.h"
#include "platform/db/dbadmin.h"
#include "platform/rterror.h"
#include "support/dbfixture.h"
#include "support/recording_files.h"
#include "support/watched_files.h"

namespace {

using namespace db;
namespace fs = std::filesystem;

// The fields of the plat::RtError a call threw. If nothing was thrown, number stays 0 and both
// strings stay empty.
struct Caught {
    int32_t number = 0;
    std::string source;
    std::string description;
};

// Runs f and turns an RtError into a Caught. Any other exception passes through. A normal return
// gives number 0, which the tests use to mean success.
template <class F>
Caught Catch(F f) {
    try {
        f();
    } catch (const plat::RtError& e) {
        return {e.number, e.source, e.description};
    }
    return {};
}

template <class F>
int32_t ErrOf(F f) {
    return Catch(f).number;
}

// Names of the entries directly in dir, sorted so that two listings compare equal whatever order
// the directory yields them in.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One table with one YESNO row, so the tests expect a RecordCount of 1 and can toggle fldReorg.
void MakeSmallDb(const std::string& path) {
    dbfix::DbBuilder b;
    b.Table("tblReorg").Col("fldReorg", "YESNO", "False").Row({Variant(false)});
    b.Write(path);
}

// A second process that holds a database while the test looks at it.
enum class Hold { Shared, Exclusive, WriteLock, ProbeWriteLock };

// Whether any process holds SQLite's write lock on the file: the lock on the
// byte after SQLite's pending byte (offset 0x40000001) of its file format.
bool SqliteWriteLockHeld(const std::string& path) {
    // A file that cannot be opened counts as not locked.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x40000001;
    fl.l_len = 1;
    // F_GETLK reports only locks held by other processes, never the caller's own. For that reason
    // the probe runs in a child process.
    bool held = fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Forks a child that opens the database as Hold says, or only probes the write lock. The child
// reports the RtError number of its open (0 on success) through one pipe. It then keeps the
// database until the parent closes the other pipe, which Release does before reaping the child.
class OtherProcess {
public:
    OtherProcess(const std::string& path, Hold how) {
        // ready carries the child's code to the parent; release is held open by the parent until
        // the child may let go.
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            // The child must drop its copy of the release write end. Otherwise its own read would
            // never see end of file when the parent closes.
            close(release[1]);
            int32_t code = 0;
            if (how == Hold::ProbeWriteLock) {
                code = SqliteWriteLockHeld(path) ? 1 : 0;
                if (write(ready[1], &code, sizeof code) != sizeof code) _exit(2);
                _exit(0);
            }
            {
                // The inner block destroys d, closing the database, before _exit, which runs no
                // destructors.
                Database d;
                try {
                    d = Engine().OpenDatabase(path, how == Hold::Exclusive);
                    if (how == Hold::WriteLock) d.Execute("BEGIN EXCLUSIVE");
                } catch (const plat::RtError& e) {
                    code = e.number;
                }
                // If the code cannot be sent, the child exits with 2, and the parent's short read
                // turns the code into -1.
                if (write(ready[1], &code, sizeof code) != sizeof code) _exit(2);
                char c;
                // Blocks until the parent closes its end; read returning 0 ends the loop.
                while (read(release[0], &c, 1) > 0) {
                }
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        // A child that died before writing gives -1 here.
        if (read(ready[0], &childCode_, sizeof childCode_) != sizeof childCode_) childCode_ = -1;
        close(ready[0]);
        // A probing child has nothing to hold, so it is reaped at once. A temporary OtherProcess
        // used as a probe then leaves no child behind.
        if (how == Hold::ProbeWriteLock) Release();
    }
    ~OtherProcess() { Release(); }
    // Closing the descriptor lets the child see end of file, close its database and exit.
    // Resetting releaseFd_ to -1 makes a second call, such as the destructor's, do nothing.
    void Release() {
        if (releaseFd_ < 0) return;
        close(releaseFd_);
        releaseFd_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    int32_t ChildCode() const { return childCode_; }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    int32_t childCode_ = 0;
};

// Each test starts and ends with Engine().Reset() and gets its own temporary directory for its
// files.
class DbOpen : public ::testing::Test {
protected:
    void SetUp() override { Engine().Reset(); }
    void TearDown() override { Engine().Reset(); }
    dbfix::TempDir dir_;
};

TEST_F(DbOpen, MissingFileRaises3024AndCreatesNothing) {
    // A missing file, one in a missing folder, the same in backslash form, and an empty path.
    const std::string missing[] = {dir_ / "nix.mdb", dir_ / "sub/nix.mdb", dir_.Path() + "\\Sub\\nix.mdb",
                                   dir_.Path() + "\\nix.mdb", ""};
    for (const auto& path : missing) {
        for (bool exclusive : {false, true}) {
            for (bool readOnly : {false, true}) {
                // A password in the connect string makes no difference when the file is missing.
                Caught c = Catch([&] { Engine().OpenDatabase(path, exclusive, readOnly, ";pwd=x"); });
                EXPECT_EQ(c.number, errFileNotFound) << path;
                EXPECT_EQ(c.source, "DAO.DBEngine");
            }
        }
    }
    // No combination of the failed opens created a file, folder or journal.
    EXPECT_TRUE(Listing(dir_.Path()).empty());
    Caught c = Catch([&] { Engine().OpenDatabase(dir_ / "nix.mdb"); });
    EXPECT_EQ(c.description, "Could not find file '" + (dir_ / "nix.mdb") + "'.");
    c = Catch([&] { Engine().OpenDatabase(dir_.Path() + "\\Sub\\nix.mdb"); });
    EXPECT_EQ(c.description, "Could not find file '" + (dir_ / "Sub/nix.mdb") + "'.");   // shown in native form
    // A folder is no database file either.
    fs::create_directory(dir_ / "ordner.mdb");
    EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(dir_ / "ordner.mdb"); }), errFileNotFound);
}

TEST_F(DbOpen, PathsInTheOriginalsFormResolveRegardlessOfCase) {
    MakeSmallDb(dir_ / "Ko_Grund.mdb");
    // Created as Ko_Grund.mdb and opened in upper case with backslashes; Name gives the path back
    // as it was passed.
    Database d = Engine().OpenDatabase(dir_.Path() + "\\KO_GRUND.MDB", false, true);
    EXPECT_EQ(d.Name(), dir_.Path() + "\\KO_GRUND.MDB");
    EXPECT_EQ(d.OpenRecordset("tblReorg").RecordCount(), 1);
}

TEST_F(DbOpen, ForeignOrDamagedFileRaises3343AtOpen) {
    MakeSmallDb(dir_ / "good.mdb");
    std::string good = dbfix::ReadFile(dir_ / "good.mdb");

    dbfix::WriteFile(dir_ / "text.mdb", "Standard Jet DB\nthis is no database of ours\n");
    dbfix::WriteFile(dir_ / "empty.mdb", "");
    // The first 50 bytes only, and below the whole file minus its last 100 bytes.
    dbfix::WriteFile(dir_ / "short.mdb", good.substr(0, 50));
    dbfix::WriteFile(dir_ / "truncated.mdb", good.substr(0, good.size() - 100));
    dbfix::WriteFile(dir_ / "damaged.mdb", good);
    dbfix::DamageDatabase(dir_ / "damaged.mdb");
    // The signature of a Jet file, but not where a Jet file has it.
    std::string jetHeader(4096, '\0');
    // The signature at offset 5, one byte later than the Jet files of the next test place it.
    std::memcpy(&jetHeader[5], "Standard Jet DB", 15);
    dbfix::WriteFile(dir_ / "jet.mdb", jetHeader);
    // A workgroup file is not a database.
    dbfix::MakeWorkgroup(dir_ / "wg.mdw", {{"Admin", ""}});

    for (const char* name : {"text.mdb", "empty.mdb", "short.mdb", "truncated.mdb", "damaged.mdb", "jet.mdb", "wg.mdw"}) {
        auto before = Listing(dir_.Path());
        std::string bytes = dbfix::ReadFile(dir_ / name);
        for (bool exclusive : {false, true})
        for (bool readOnly : {false, true}) {   // a file read alone is read whole: the same checks
            Caught c = Catch([&] { Engine().OpenDatabase(dir_ / name, exclusive, readOnly); });
            EXPECT_EQ(c.number, errUnrecognizedFormat) << name << (readOnly ? " read alone" : "");
            EXPECT_EQ(c.description, "Unrecognized database format '" + (dir_ / name) + "'.");
        }
        // The refused opens, read-only and exclusive ones included, leave the directory and the
        // file's bytes unchanged.
        EXPECT_EQ(Listing(dir_.Path()), before) << name;   // no journal or other file left
        EXPECT_EQ(dbfix::ReadFile(dir_ / name), bytes) << name;
    }
}

TEST_F(DbOpen, AJetOrAceFileRaises3033ForItsConversion) {
    // Page 0 of a file of the Windows engine: its signature from byte 4 and
    // its version at byte 20; the rest of the file does not matter.
    struct Case {
        const char* name;
        const char* signature;
        char version;
        size_t size;
    } const cases[] = {
        {"jet3.mdb", "Standard Jet DB", 0, 2048 * 8}, {"jet4.mdb", "Standard Jet DB", 1, 4096 * 8},
        {"ace.accdb", "Standard ACE DB", 3, 4096 * 8}, {"kurz.mdb", "Standard Jet DB", 1, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes(c.size, '\x5a');
        bytes[0] = '\0';
        std::memcpy(&bytes[4], c.signature, 15);
        bytes[20] = c.version;
        dbfix::WriteFile(dir_ / c.name, bytes);
        for (bool exclusive : {false, true}) {
            // A password in the connect string does not change the outcome for such a file.
            Caught k = Catch([&] { Engine().OpenDatabase(dir_ / c.name, exclusive, false, ";pwd=x"); });
            EXPECT_EQ(k.number, errNoPermission);
            EXPECT_EQ(k.description,
                      "You do not have the necessary permissions to use the '" + (dir_ / c.name) + "' object.");
        }
        // The file is left exactly as written; nothing is converted in place.
        EXPECT_EQ(dbfix::ReadFile(dir_ / c.name), bytes);
    }
    // With a workgroup set, the login comes first, as always.
    dbfix::MakeWorkgroup(dir_ / "wg.mdw", {{"Korvo", "pw"}});
    Engine().SetSystemDB(dir_ / "wg.mdw");
    Engine().SetDefaultUser("Korvo");
    Engine().SetDefaultPassword("pw");
    // A valid login still gives 3033. A wrong password below gives errInvalidAccount instead, so
    // the login is checked before the file's format.
    EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(dir_ / "jet4.mdb"); }), errNoPermission);
    Engine().SetDefaultPassword("falsch");
    EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(dir_ / "jet4.mdb"); }), errInvalidAccount);
}

TEST_F(DbOpen, InUseWithinOneProcess) {
    const std::string p = dir_ / "k.mdb";
    MakeSmallDb(p);
    {
        Database ex = Engine().OpenDatabase(p, true);
        EXPECT_TRUE(ex.Exclusive());
        // While this process holds the file exclusively, every further open fails with
        // errExclusiveElsewhere: shared, read-only and exclusive.
        EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p); }), errExclusiveElsewhere);
        EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p, false, true); }), errExclusiveElsewhere);
        EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p, true); }), errExclusiveElsewhere);
    }
    {
        Database shared = Engine().OpenDatabase(p);
        Database second = Engine().OpenDatabase(p, false, true);   // shared users go together
        // An exclusive open beside shared users fails with errFileInUse, and still does while one
        // shared user remains.
        Caught c = Catch([&] { Engine().OpenDatabase(p, true); });
        EXPECT_EQ(c.number, errFileInUse);
        EXPECT_EQ(c.description, "Could not use '" + p + "'; file already in use.");
        second.Close();
        EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p, true); }), errFileInUse);
        shared.Close();
    }
    // Close runs inside the lambda, so the 0 also covers closing. ex, shared and second are all
    // gone by now.
    EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p, true).Close(); }), 0);
}

TEST_F(DbOpen, InUseByAnotherProcess) {
    const std::string p = dir_ / "kapliz.mdb";
    MakeSmallDb(p);
    {
        OtherProcess other(p, Hold::Exclusive);
        ASSERT_EQ(other.ChildCode(), 0);
        // An exclusive hold in another process refuses every kind of open here, just as one in
        // this process does.
        EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p); }), errExclusiveElsewhere);
        EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p, false, true); }), errExclusiveElsewhere);
        EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p, true); }), errExclusiveElsewhere);
        other.Release();
        // After Release the child has closed the database, so this process can take the file
        // exclusively.
        EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p, true).Close(); }), 0);
    }
    {
        OtherProcess other(p, Hold::Shared);
        ASSERT_EQ(other.ChildCode(), 0);
        EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p, true); }), errFileInUse);
        // A shared open beside the other process's shared open can also write.
        Database shared = Engine().OpenDatabase(p);   // a shared open goes beside it
        Recordset rs = shared.OpenRecordset("SELECT fldReorg FROM tblReorg");
        rs.Edit();
        rs.Fields("fldReorg") = Variant(true);
        rs.Update();
    }
    {
        // This process holds it exclusively: the other one cannot open it at all.
        Database ex = Engine().OpenDatabase(p, true);
        OtherProcess shared(p, Hold::Shared);
        // Each child reports the error of its own open through the pipe.
        EXPECT_EQ(shared.ChildCode(), errExclusiveElsewhere);
        OtherProcess exclusive(p, Hold::Exclusive);
        EXPECT_EQ(exclusive.ChildCode(), errExclusiveElsewhere);
    }
    {
        Database sh = Engine().OpenDatabase(p);
        OtherProcess exclusive(p, Hold::Exclusive);
        // A shared user in this process keeps the other process from an exclusive open.
        EXPECT_EQ(exclusive.ChildCode(), errFileInUse);
    }
}

TEST_F(DbOpen, LockedByAnotherProgramRaises3000) {
    const std::string p = dir_ / "locked.mdb";
    MakeSmallDb(p);
    OtherProcess writer(p, Hold::WriteLock);   // a shared user in the middle of writing
    ASSERT_EQ(writer.ChildCode(), 0);
    // The other process is inside BEGIN EXCLUSIVE, so an open here fails with errReserved. The
    // same open succeeds once it is released.
    EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p); }), errReserved);
    writer.Release();
    Database d = Engine().OpenDatabase(p);
    EXPECT_EQ(d.OpenRecordset("tblReorg").RecordCount(), 1);
}

TEST_F(DbOpen, ClosingOneDatabaseKeepsTheLocksOfAnother) {
    const std::string p = dir_ / "two.mdb";
    MakeSmallDb(p);
    Database a = Engine().OpenDatabase(p);
    // a takes the write lock and keeps it until COMMIT.
    a.Execute("BEGIN IMMEDIATE");   // a is writing
    a.Execute("UPDATE tblReorg SET fldReorg = True");
    // The probe must run in another process, since F_GETLK does not report this process's own
    // locks.
    ASSERT_EQ(OtherProcess(p, Hold::ProbeWriteLock).ChildCode(), 1);
    // Under POSIX record locks, closing any descriptor of a file drops every lock the process
    // holds on it. This open and close must leave a's lock standing.
    Engine().OpenDatabase(p, false, true).Close();   // another open of the same file comes and goes
    EXPECT_EQ(OtherProcess(p, Hold::ProbeWriteLock).ChildCode(), 1);   // a's write lock still holds
    OtherProcess writer(p, Hold::WriteLock);
    // A writer in another process meets a's lock and gets errLocked.
    EXPECT_EQ(writer.ChildCode(), errLocked);
    writer.Release();
    a.Execute("COMMIT");
    EXPECT_EQ(a.OpenRecordset("tblReorg").Fields("fldReorg").Value(), Variant(true));
}

TEST_F(DbOpen, DatabasesHeldUntilTheProgramEndsCloseCleanly) {
    // Shared objects keep databases open until the exit handlers run (the dialog texts do).
    const std::string p = dir_ / "exit.mdb";
    MakeSmallDb(p);
    pid_t pid = fork();
    // The child keeps a database and a recordset in statics. std::exit runs their destructors
    // among the exit handlers, which _exit would skip.
    if (pid == 0) {
        static Database held;
        static Recordset rs;
        held = Engine().OpenDatabase(p);
        rs = held.OpenRecordset("tblReorg");
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // An exclusive open afterwards shows that the dead child left nothing holding the file.
    EXPECT_EQ(ErrOf([&] { Engine().OpenDatabase(p, true).Close(); }), 0);
}

TEST_F(DbOpen, ReadOnlyFileOpensReadOnly) {
    const std::string p = dir_ / "ro.mdb";
    MakeSmallDb(p);
    // The file itself is read-only; the open below asks for no read-only mode.
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Database d = Engine().OpenDatabase(p);
    EXPECT_TRUE(d.ReadOnly());
    Recordset rs = d.OpenRecordset("SELECT fldReorg FROM tblReorg");
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(ErrOf([&] { rs.Edit(); }), errReadOnly);
}

// The made-up password of these tests; it must show up nowhere.
const std::string& Secret() {
    // Built once on first call and returned by reference.
    static const std::string s = std::string("Qz7") + "#k";
    return s;
}

void ExpectNoSecret(const Caught& c) {
    EXPECT_EQ(c.description.find(Secret()), std::string::npos);
    EXPECT_EQ(c.source.find(Secret()), std::string::npos);
}

// The test's own output (gtest's messages included) must not hold the
// password; it is shown again afterwards, with any occurrence blotted out.
void EndCaptureAndCheck() {
    // Ends the captures begun at the test's start. The EXPECT below therefore reports to the real
    // output, not into the captured text.
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    bool leaked = false;
    for (std::string* s : {&out, &err}) {
        // Each search starts again from the beginning; "***" cannot contain the password, so the
        // loop ends once every occurrence is replaced.
        for (size_t p; (p = s->find(Secret())) != std::string::npos;) {
            s->replace(p, Secret().size(), "***");
            leaked = true;
        }
    }
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    EXPECT_FALSE(leaked) << "the password appeared in the test output";
}

// Searches every regular file under dir, the databases and workgroup files included, for the
// password's plain bytes.
void ExpectNoSecretInFiles(const std::string& dir) {
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        bool found = dbfix::ReadFile(e.path().string()).find(Secret()) != std::string::npos;
        EXPECT_FALSE(found) << e.path().filename().string();
    }
}

TEST_F(DbOpen, DatabasePasswordIsCheckedAndNeverShown) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string p = dir_ / "pw.mdb";
    dbfix::DbBuilder b;
    b.Password(Secret()).Table("t").Col("a", "LONG").Row({Variant(int32_t(1))});
    b.Write(p);

    // No password, an empty one, one character too many, only its first four characters, and the
    // password given as a user id: each is refused.
    for (const std::string& connect : {std::string(), std::string(";pwd="), ";pwd=" + Secret() + "x",
                                       ";pwd=" + Secret().substr(0, 4), ";uid=" + Secret()}) {
        Caught c = Catch([&] { Engine().OpenDatabase(p, false, false, connect); });
        EXPECT_EQ(c.number, errInvalidPassword);   // not 3033, which callers take as "convert"
        ExpectNoSecret(c);
    }
    // The keyword is matched regardless of case, and text before the first semicolon does not get
    // in the way.
    for (const std::string& connect : {";pwd=" + Secret(), ";PWD=" + Secret(), "MS Access;pwd=" + Secret()}) {
        Caught c = Catch([&] {
            Database d = Engine().OpenDatabase(p, false, false, connect);
            EXPECT_EQ(d.OpenRecordset("t").RecordCount(), 1);
        });
        // 0 means nothing was thrown: neither the open nor the recordset inside the lambda raised.
        EXPECT_EQ(c.number, 0);
    }
    ExpectNoSecretInFiles(dir_.Path());
    EndCaptureAndCheck();
}

// A database's bytes held in a file without a name open as the file itself
// opens read alone: the same rows, the same errors with the same texts; the
// name is the database's own and that of its error texts. Bytes that need
// a log, or more than a small file holds, are not taken.
TEST_F(DbOpen, BytesHeldElsewhereOpenAsTheFileReadAloneOpens) {
    dbfix::DbBuilder b;
    b.Password("pw").Table("t").Col("a", "LONG").Row({Variant(int32_t(7))});
    b.Write(dir_ / "good.mdb");
    const std::string good = dbfix::ReadFile(dir_ / "good.mdb");
    dbfix::WriteFile(dir_ / "damaged.mdb", good);
    dbfix::DamageDatabase(dir_ / "damaged.mdb");
    // A Jet page 0 as in the conversion test: signature at byte 4, version 1 at byte 20.
    std::string jet(4096 * 8, '\x5a');
    jet[0] = '\0';
    std::memcpy(&jet[4], "Standard Jet DB", 15);
    jet[20] = 1;
    dbfix::WriteFile(dir_ / "jet.mdb", jet);
    dbfix::WriteFile(dir_ / "text.mdb", "Standard Jet DB\nthis is no database of ours\n");
    dbfix::WriteFile(dir_ / "short.mdb", good.substr(0, 50));
    dbfix::WriteFile(dir_ / "truncated.mdb", good.substr(0, good.size() - 100));
    dbfix::MakeWorkgroup(dir_ / "wg.mdw", {{"Admin", ""}});
    struct Case {
        const char* name;
        const char* connect;
    } const cases[] = {{"good.mdb", ";pwd=pw"}, {"good.mdb", ";pwd=anders"}, {"damaged.mdb", ";pwd=pw"},
                       {"jet.mdb", ""},         {"text.mdb", ""},            {"short.mdb", ""},
                       {"truncated.mdb", ""},   {"wg.mdw", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.connect);
        const std::string path = dir_ / c.name;
        const std::string bytes = dbfix::ReadFile(path);
        // The copy lives in a file without a name, created in the test directory.
        std::unique_ptr<plat::UnnamedFile> held = plat::Files().CreateUnnamed(dir_.Path());
        ASSERT_TRUE(held->WriteAt(0, bytes));
        // Both counts stay -1 when their open throws, so the comparison also holds when both fail.
        int32_t rowsOfFile = -1, rowsOfCopy = -1;
        const Caught ofFile = Catch([&] {
            rowsOfFile = Engine().OpenDatabase(path, false, true, c.connect).OpenRecordset("t").RecordCount();
        });
        const Caught ofCopy = Catch([&] {
            // The copy is named after the file, so its Name and error texts must match those of
            // the real file.
            Database d = Engine().OpenCopy(path, *held, static_cast<int64_t>(bytes.size()), c.connect);
            EXPECT_EQ(d.Name(), path);
            rowsOfCopy = d.OpenRecordset("t").RecordCount();
        });
        EXPECT_EQ(ofCopy.number, ofFile.number);
        EXPECT_EQ(ofCopy.description, ofFile.description);
        EXPECT_EQ(rowsOfCopy, rowsOfFile);
    }
    EXPECT_EQ(ErrOf([&] {
        std::unique_ptr<plat::UnnamedFile> held = plat::Files().CreateUnnamed(dir_.Path());
        std::string wal = good;
        // Bytes 18 and 19 are SQLite's write and read format versions; 2 in both marks a database
        // that needs a write-ahead log, and such bytes are refused.
        wal[18] = wal[19] = 2;
        held->WriteAt(0, wal);
        Engine().OpenCopy("wal.mdb", *held, static_cast<int64_t>(wal.size()), ";pwd=pw");
    }), errCantOpenFile);
    std::unique_ptr<plat::UnnamedFile> held = plat::Files().CreateUnnamed(dir_.Path());
    held->WriteAt(0, good);
    // 5 << 20 is 5,242,880 bytes, more than a copy is allowed to hold, so it is refused.
    EXPECT_EQ(ErrOf([&] { Engine().OpenCopy("gross.mdb", *held, int64_t(5) << 20, ";pwd=pw"); }), errCantOpenFile);
    // Claiming 4096 bytes more than were written is refused as well.
    EXPECT_EQ(ErrOf([&] { Engine().OpenCopy("mehr.mdb", *held, static_cast<int64_t>(good.size()) + 4096, ";pwd=pw"); }),
              errCantOpenFile);
}

TEST_F(DbOpen, WorkgroupLoginAndSecuredDatabases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string mdw = dir_ / "korvo.mdw";
    // korvo.mdw knows Admin with an empty password and Korvo; other.mdw knows only Korvo.
    dbfix::MakeWorkgroup(mdw, {{"Admin", ""}, {"Korvo", Secret()}});
    dbfix::MakeWorkgroup(dir_ / "other.mdw", {{"Korvo", Secret()}});
    dbfix::DbBuilder secured;
    secured.SecuredBy(mdw).Password(Secret()).Table("tblReorg").Col("fldReorg", "YESNO");
    secured.Write(dir_ / "Kapliste.mdb");
    MakeSmallDb(dir_ / "plain.mdb");
    const std::string connect = ";pwd=" + Secret();

    auto open = [&](const std::string& name) {
        // Every open passes the database password and closes at once, so only the login and the
        // open are tested.
        return Catch([&] { Engine().OpenDatabase(dir_ / name, false, false, connect).Close(); });
    };
    // No workgroup file set: the secured database refuses, the plain one opens.
    EXPECT_EQ(open("Kapliste.mdb").number, errNoPermission);
    EXPECT_EQ(open("plain.mdb").number, 0);

    Engine().SetSystemDB(mdw);
    Engine().SetDefaultUser("Korvo");
    Engine().SetDefaultPassword(Secret());
    EXPECT_EQ(Engine().SystemDB(), mdw);
    EXPECT_EQ(open("Kapliste.mdb").number, 0);
    EXPECT_EQ(open("plain.mdb").number, 0);
    // The same user in upper case still logs in.
    Engine().SetDefaultUser("KORVO");   // user names ignore case
    EXPECT_EQ(open("Kapliste.mdb").number, 0);

    struct Login {
        const char* user;
        std::string password;
    };
    // A wrong password, an empty one, an unknown user, and Admin with Korvo's password. Each case
    // fails with errInvalidAccount even for plain.mdb and a missing file, so the login comes
    // before the file is looked at.
    for (const Login& l : {Login{"Korvo", Secret() + "!"}, Login{"Korvo", ""}, Login{"Nobody", Secret()},
                           Login{"Admin", Secret()}}) {
        Engine().SetDefaultUser(l.user);
        Engine().SetDefaultPassword(l.password);
        for (const char* name : {"Kapliste.mdb", "plain.mdb", "missing.mdb"}) {
            Caught c = open(name);
            EXPECT_EQ(c.number, errInvalidAccount) << l.user << " " << name;
            ExpectNoSecret(c);
        }
    }
    // Any user of the workgroup that secures the file opens it, Admin with its empty password included.
    Engine().SetDefaultUser("Admin");
    Engine().SetDefaultPassword("");
    EXPECT_EQ(open("plain.mdb").number, 0);
    EXPECT_EQ(open("Kapliste.mdb").number, 0);

    // Another workgroup with the same user does not open it either.
    Engine().SetSystemDB(dir_ / "other.mdw");
    Engine().SetDefaultUser("Korvo");
    Engine().SetDefaultPassword(Secret());
    // Being a user of some workgroup is not enough; the database needs the workgroup that secured
    // it.
    EXPECT_EQ(open("Kapliste.mdb").number, errNoPermission);

    // A workgroup file that is missing or no workgroup file.
    for (const std::string& bad : {dir_ / "nix.mdw", dir_ / "plain.mdb", dir_.Path()}) {
        Engine().SetSystemDB(bad);
        EXPECT_EQ(open("plain.mdb").number, errCantStartWorkgroup) << bad;
    }
    ExpectNoSecretInFiles(dir_.Path());
    EndCaptureAndCheck();
}

// A login that succeeded stands while the workgroup file is the same
// unchanged file and the user and password are the same: the file is read
// once, then only looked at. Another password, or the file replaced, is read
// and checked again.
TEST_F(DbOpen, AWorkgroupLoginIsReadOnceWhileNothingChanges) {
    const std::string mdw = dir_ / "korvo.mdw";
    dbfix::MakeWorkgroup(mdw, {{"Korvo", Secret()}});
    MakeSmallDb(dir_ / "plain.mdb");
    // Records each call made through the file layer while layer is in scope.
    testutil::RecordingFiles files;
    testutil::ScopedFileLayer layer(files);
    Engine().SetSystemDB(mdw);
    Engine().SetDefaultUser("Korvo");
    Engine().SetDefaultPassword(Secret());
    auto open = [&] { return ErrOf([&] { Engine().OpenDatabase(dir_ / "plain.mdb").Close(); }); };
    // Counts how often the workgroup file itself was opened through OpenHeld.
    auto reads = [&] {
        const auto held = files.Of("OpenHeld");
        return std::count(held.begin(), held.end(), "OpenHeld " + mdw);
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(open(), 0);
    // Three opens with one login read the workgroup file once.
    EXPECT_EQ(reads(), 1);
    Engine().SetDefaultPassword(Secret() + "x");
    EXPECT_EQ(open(), errInvalidAccount);
    EXPECT_EQ(reads(), 2);
    Engine().SetDefaultPassword(Secret());
    EXPECT_EQ(open(), 0);
    // Going back to the password that succeeded reads nothing, so the failed attempt did not
    // replace the remembered login.
    EXPECT_EQ(reads(), 2);

    fs::remove(mdw);
    // A new file at the same path, with another password for Korvo, is read again and refuses the
    // old password.
    dbfix::MakeWorkgroup(mdw, {{"Korvo", Secret() + "2"}});
    EXPECT_EQ(open(), errInvalidAccount);
    EXPECT_EQ(reads(), 3);
    fs::remove(mdw);
    EXPECT_EQ(open(), errCantStartWorkgroup);
}

// The engine holds its files through the file layer: the workgroup file it
// checks a login against, each database it opens and each one it makes.
TEST_F(DbOpen, FilesAreHeldThroughTheFileLayer) {
    MakeSmallDb(dir_ / "plain.mdb");
    dbfix::MakeWorkgroup(dir_ / "korvo.mdw", {{"Admin", ""}});
    testutil::RecordingFiles files;
    testutil::ScopedFileLayer layer(files);
    Engine().SetSystemDB(dir_ / "korvo.mdw");
    Engine().SetDefaultUser("Admin");
    Engine().SetDefaultPassword("");
    // Opened in backslash form and another case, yet recorded under the file's real path.
    Engine().OpenDatabase(dir_.Path() + "\\PLAIN.mdb", false, true).Close();
    CreateDatabase(dir_ / "neu.mdb").Close();
    // Exactly these three opens go through the layer, in this order: workgroup, opened database,
    // created database.
    EXPECT_EQ(files.Of("OpenHeld"), (std::vector<std::string>{"OpenHeld " + (dir_ / "korvo.mdw"),
                                                              "OpenHeld " + (dir_ / "plain.mdb"),
                                                              "OpenHeld " + (dir_ / "neu.mdb")}));
}

TEST_F(DbOpen, CreateRefusesAnExistingFile) {
    MakeSmallDb(dir_ / "a.mdb");
    // Both refuse an existing file with the same error number.
    EXPECT_EQ(ErrOf([&] { CreateDatabase(dir_ / "a.mdb"); }), 3204);
    EXPECT_EQ(ErrOf([&] { CreateWorkgroup(dir_ / "a.mdb", {}); }), 3204);
    // Options naming a missing workgroup file fail before the database is made, and no b.mdb is
    // left behind.
    EXPECT_EQ(ErrOf([&] { CreateDatabase(dir_ / "b.mdb", {"", "4.0", dir_ / "nix.mdw", ""}); }), errCantStartWorkgroup);
    EXPECT_FALSE(fs::exists(dir_ / "b.mdb"));
}

// A new file made like another (a converted database in place of its
// original) takes its permission bits, never setuid, setgid or sticky.
TEST_F(DbOpen, ANewFileTakesThePermissionBitsOfTheOneItIsLike) {
    // Each pair is a model's mode and the expected new mode. 0640 stays as it is, and 0444 gains
    // owner write to 0644. 06755 loses setuid and setgid to become 0755, and 01777 loses sticky to
    // become 0777.
    const std::pair<mode_t, mode_t> faelle[] = {{0640, 0640}, {0444, 0644}, {06755, 0755}, {01777, 0777}};
    int n = 0;
    for (const auto& [wie, erwartet] : faelle) {
        const std::string vorbild = dir_ / ("vorbild" + std::to_string(n) + ".mdb");
        const std::string neu = dir_ / ("neu" + std::to_string(n++) + ".mdb");
        std::FILE* f = std::fopen(vorbild.c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
        // chmod after creating the file, so the model has exactly this mode whatever the umask is.
        ASSERT_EQ(::chmod(vorbild.c_str(), wie), 0);
        NewDatabaseOptions o;
        o.accessLike = vorbild;
        CreateDatabase(neu, o).Close();
        struct stat st {};
        ASSERT_EQ(::stat(neu.c_str(), &st), 0);
        // Masking with 07777 compares permission and special bits only, leaving out the file type
        // bits.
        EXPECT_EQ(st.st_mode & 07777, erwartet) << std::oct << wie;
    }
}

}  // namespace
