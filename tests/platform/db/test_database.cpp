// Writes outside a transaction: committed at once for every other connection
// and program, flushed to disk lazily; a database closed is a plain file again,
// and a program killed in the middle of its writes leaves a consistent file.
// Also: a password check remembered in the process never lets a wrong one in.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/db/dao.h"
#include "platform/rterror.h"
#include "support/dbfixture.h"

namespace {

using namespace db;
namespace fs = std::filesystem;

template <class F>
int32_t ErrOf(F f) {
    try {
        f();
    } catch (const plat::RtError& e) {
        return e.number;
    }
    return 0;
}

void MakeListDb(const std::string& path) {
    dbfix::DbBuilder b;
    b.Table("tblListe")
        .Col("Nr", "LONG")
        .Col("Text", "TEXT(50)")
        .Index("PrimaryKey", {"Nr"}, true)
        .Row({Variant(int32_t(1)), Variant("eins")});
    b.Write(path);
}

void AddRow(Database& d, int32_t nr, const std::string& text) {
    Recordset rs = d.OpenRecordset("SELECT * FROM tblListe WHERE Nr = ?", dbOpenDynaset, {Variant(nr)});
    if (rs.RecordCount() > 0) {
        rs.Edit();
    } else {
        rs.AddNew();
        rs.Fields("Nr") = Variant(nr);
    }
    rs.Fields("Text") = Variant(text);
    rs.Update();
    rs.Close();
}

int32_t Rows(Database& d) {
    Recordset rs = d.OpenRecordset("SELECT Nr FROM tblListe", dbOpenSnapshot);
    int32_t n = 0;
    for (; !rs.Eof(); rs.MoveNext()) ++n;
    return n;
}

// Runs f in a child process and gives its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& f) {
    pid_t pid = fork();
    if (pid == 0) {
        int rc = 1;
        try {
            rc = f();
        } catch (...) {
            rc = 100;
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names beside the database that are not the database itself.
std::vector<std::string> Beside(const std::string& path) {
    std::vector<std::string> out;
    const std::string base = fs::path(path).filename().string();
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        if (e.path().filename().string() != base && e.path().filename().string().rfind(base, 0) == 0)
            out.push_back(e.path().filename().string());
    return out;
}


class DbCommits : public ::testing::Test {
protected:
    void SetUp() override { Engine().Reset(); }
    void TearDown() override { Engine().Reset(); }
    dbfix::TempDir dir_;
};

TEST_F(DbCommits, EveryWriteIsSeenAtOnceByOtherConnectionsAndPrograms) {
    const std::string p = dir_ / "liste.mdb";
    MakeListDb(p);
    for (bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        Database a = Engine().OpenDatabase(p, exclusive);
        const int32_t base = Rows(a);
        AddRow(a, 100 + base, "neu");
        a.Execute("UPDATE tblListe SET Text = ? WHERE Nr = 1", {Variant("geändert")});
        if (!exclusive) {
            // Another connection of this program, reading and writing.
            Database b = Engine().OpenDatabase(p, false, true);
            EXPECT_EQ(Rows(b), base + 1);
            Database c = Engine().OpenDatabase(p);
            AddRow(c, 200 + base, "von c");
            EXPECT_EQ(Rows(a), base + 2);
            // Another program: it sees both rows and writes one of its own
            // without waiting for a lock this program holds.
            EXPECT_EQ(InChild([&] {
                          Database o = Engine().OpenDatabase(p);
                          if (Rows(o) != base + 2) return 2;
                          if (o.OpenRecordset("SELECT Text FROM tblListe WHERE Nr = 1").Fields("Text").Value() !=
                              Variant("geändert"))
                              return 3;
                          AddRow(o, 300 + base, "anderes Programm");
                          return 0;
                      }),
                      0);
            EXPECT_EQ(Rows(a), base + 3);
        } else {
            // Nobody else may open it meanwhile, as before.
            EXPECT_EQ(InChild([&] { return ErrOf([&] { Engine().OpenDatabase(p); }) == errExclusiveElsewhere ? 0 : 1; }), 0);
        }
        a.Close();
    }
    EXPECT_EQ(dbfix::IntegrityCheck(p), "ok");
}

TEST_F(DbCommits, ClosedDatabaseIsAPlainFileAgain) {
    const std::string p = dir_ / "liste.mdb";
    MakeListDb(p);
    {
        Database a = Engine().OpenDatabase(p);
        Database b = Engine().OpenDatabase(p);
        for (int32_t i = 2; i < 50; ++i) AddRow(a, i, "Zeile");
        AddRow(b, 99, "b");
        a.Close();   // b still holds it: the last close tidies up
        EXPECT_EQ(Rows(b), 50);
        b.Close();
    }
    EXPECT_TRUE(Beside(p).empty()) << Beside(p).front();
    // Byte 18 and 19 of the header: 1 = the rollback journal, what any reader takes.
    std::string head = dbfix::ReadFile(p).substr(0, 20);
    EXPECT_EQ(head[18], 1);
    EXPECT_EQ(head[19], 1);
    EXPECT_EQ(dbfix::IntegrityCheck(p), "ok");
    // A program that only reads, even through a read-write open, leaves the file as it was.
    const std::string before = dbfix::ReadFile(p);
    {
        Database d = Engine().OpenDatabase(p);
        EXPECT_EQ(Rows(d), 50);
        Database r = Engine().OpenDatabase(p, false, true);
        EXPECT_EQ(Rows(r), 50);
    }
    EXPECT_EQ(dbfix::ReadFile(p), before);
    EXPECT_TRUE(Beside(p).empty());
}

// A file opened for reading alone (a chapter) shows what was committed and
// nothing else: rows a writer left in its log (the file in write-ahead mode),
// and never the half of a change that a writer killed in the middle left in
// the file with its journal beside it.
TEST_F(DbCommits, AFileReadAloneShowsWhatWasCommittedAndNothingElse) {
    const std::string p = dir_ / "liste.mdb";
    MakeListDb(p);
    {
        Database a = Engine().OpenDatabase(p);
        for (int32_t i = 2; i <= 400; ++i) AddRow(a, i, std::string(40, 'a'));
    }
    ASSERT_TRUE(Beside(p).empty());
    {
        // A writer of this program still holds the file: its rows are in its log.
        Database a = Engine().OpenDatabase(p);
        AddRow(a, 401, "im Log");
        ASSERT_FALSE(Beside(p).empty());
        Database r = Engine().OpenDatabase(p, false, true);
        EXPECT_EQ(Rows(r), 401);
        EXPECT_EQ(ErrOf([&] { r.Execute("UPDATE tblListe SET Text = 'x'"); }), errReadOnly);
    }
    ASSERT_TRUE(Beside(p).empty());
    // Another program changes every row and is killed before it commits:
    // with a cache of two pages it has written pages of the change into the
    // file, their old content in the journal beside it.
    ASSERT_EQ(InChild([&] {
                  sqlite3* c = nullptr;
                  if (sqlite3_open_v2(p.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
                  if (sqlite3_exec(c, "PRAGMA cache_size=2; BEGIN; UPDATE tblListe SET Text = 'halb'", nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
                      return 3;
                  _exit(0);
              }),
              0);
    ASSERT_EQ(Beside(p), std::vector<std::string>{"liste.mdb-journal"});
    const int32_t e = ErrOf([&] {
        Database r = Engine().OpenDatabase(p, false, true);
        Recordset rs = r.OpenRecordset("SELECT Nr FROM tblListe WHERE Text = 'halb'", dbOpenSnapshot);
        EXPECT_EQ(rs.RecordCount(), 0);
        EXPECT_EQ(Rows(r), 401);
    });
    // Refused (SQLite itself may not put the change back for a reader), or
    // read as it was before the change: never half of it.
    (void)e;
    Database a = Engine().OpenDatabase(p);   // a writer puts the change back
    EXPECT_EQ(Rows(a), 401);
    a.Close();
    EXPECT_EQ(dbfix::IntegrityCheck(p), "ok");
}

// Files read alone one after another, and two at once: each shows its own
// tables and rows, nothing of the one read before.
TEST_F(DbCommits, FilesReadAloneOneAfterAnotherShowEachItsOwn) {
    const std::string a = dir_ / "a.mdb", b = dir_ / "b.mdb";
    MakeListDb(a);
    dbfix::DbBuilder other;
    other.Table("Info").Col("Sprache", "LONG").Row({Variant(int32_t(2))}).Row({Variant(int32_t(3))});
    other.Write(b);
    for (int round = 0; round < 3; ++round) {
        {
            Database ra = Engine().OpenDatabase(a, false, true);
            EXPECT_EQ(Rows(ra), 1);
            EXPECT_EQ(ErrOf([&] { ra.OpenRecordset("SELECT * FROM Info"); }), errNoSuchTable);
        }
        Database rb = Engine().OpenDatabase(b, false, true);
        EXPECT_EQ(rb.OpenRecordset("SELECT Sprache FROM Info", dbOpenSnapshot).RecordCount(), 2);
        EXPECT_EQ(ErrOf([&] { rb.OpenRecordset("SELECT * FROM tblListe"); }), errNoSuchTable);
        Database ra = Engine().OpenDatabase(a, false, true);   // while b is open
        EXPECT_EQ(Rows(ra), 1);
        EXPECT_EQ(rb.OpenRecordset("SELECT Sprache FROM Info", dbOpenSnapshot).RecordCount(), 2);
    }
}

// One file opened under its own path, through a folder that is a link and
// through a link to it: one log and one journal for all three, beside the file.
TEST_F(DbCommits, OneFileUnderPathsThroughLinksKeepsOneLogBesideIt) {
    const std::string real = dir_ / "daten";
    fs::create_directories(real);
    const std::string p = real + "/liste.mdb";
    MakeListDb(p);
    fs::create_directory_symlink(real, dir_ / "verweis");
    fs::create_symlink(p, dir_ / "liste-verweis.mdb");
    {
        Database a = Engine().OpenDatabase(p);
        Database b = Engine().OpenDatabase(dir_ / "verweis/liste.mdb");
        Database c = Engine().OpenDatabase(dir_ / "liste-verweis.mdb");
        AddRow(a, 2, "a");
        AddRow(b, 3, "b");
        AddRow(c, 4, "c");
        for (Database* d : {&a, &b, &c}) EXPECT_EQ(Rows(*d), 4);
        EXPECT_FALSE(Beside(p).empty());   // the log of all three
        EXPECT_TRUE(Beside(dir_ / "liste-verweis.mdb").empty()) << Beside(dir_ / "liste-verweis.mdb").front();
    }
    EXPECT_TRUE(Beside(p).empty()) << Beside(p).front();
    EXPECT_EQ(dbfix::IntegrityCheck(p), "ok");
}

TEST_F(DbCommits, AKilledProgramLeavesAConsistentFileWithItsCommittedRows) {
    const std::string p = dir_ / "liste.mdb";
    MakeListDb(p);
    for (bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        int before = 0;
        {
            Database d = Engine().OpenDatabase(p);
            before = Rows(d);
        }
        // Killed right after its last write, before any close.
        EXPECT_EQ(InChild([&] {
                      Database d = Engine().OpenDatabase(p, exclusive);
                      for (int32_t i = 0; i < 40; ++i) AddRow(d, 1000 * (exclusive ? 2 : 1) + i, "vor dem Ende");
                      ::kill(::getpid(), SIGKILL);
                      return 0;
                  }),
                  -1);
        EXPECT_EQ(dbfix::IntegrityCheck(p), "ok");
        {
            Database d = Engine().OpenDatabase(p);
            EXPECT_EQ(Rows(d), before + 40);
        }
        EXPECT_TRUE(Beside(p).empty());
    }
}

TEST_F(DbCommits, ARememberedPasswordCheckLetsNoWrongPasswordIn) {
    const std::string right = std::string("Lq4") + "#w";
    const std::string wrong = right + "x";
    for (const char* name : {"a.mdb", "b.mdb"}) {
        dbfix::DbBuilder b;
        b.Password(right).Table("t").Col("a", "LONG");
        b.Write(dir_ / name);
    }
    auto open = [&](const char* name, const std::string& pwd) {
        return ErrOf([&] { Engine().OpenDatabase(dir_ / name, false, false, ";pwd=" + pwd).Close(); });
    };
    // Right first, then wrong, then right again; and the other way round on a
    // file with the same password and its own salt.
    EXPECT_EQ(open("a.mdb", right), 0);
    EXPECT_EQ(open("a.mdb", wrong), errInvalidPassword);
    EXPECT_EQ(open("a.mdb", ""), errInvalidPassword);
    EXPECT_EQ(open("a.mdb", right), 0);
    EXPECT_EQ(open("b.mdb", wrong), errInvalidPassword);
    EXPECT_EQ(open("b.mdb", right), 0);
    EXPECT_EQ(open("b.mdb", wrong), errInvalidPassword);

    // The workgroup login: a login that succeeded does not carry over to
    // another password, nor to a workgroup file made anew with another one.
    MakeListDb(dir_ / "plain.mdb");
    const std::string mdw = dir_ / "korvo.mdw";
    dbfix::MakeWorkgroup(mdw, {{"Korvo", right}});
    Engine().SetSystemDB(mdw);
    Engine().SetDefaultUser("Korvo");
    Engine().SetDefaultPassword(right);
    EXPECT_EQ(open("plain.mdb", ""), 0);
    Engine().SetDefaultPassword(wrong);
    EXPECT_EQ(open("plain.mdb", ""), errInvalidAccount);
    Engine().SetDefaultPassword(right);
    EXPECT_EQ(open("plain.mdb", ""), 0);
    fs::remove(mdw);
    dbfix::MakeWorkgroup(mdw, {{"Korvo", wrong}});
    EXPECT_EQ(open("plain.mdb", ""), errInvalidAccount);
    Engine().SetDefaultPassword(wrong);
    EXPECT_EQ(open("plain.mdb", ""), 0);
}

}  // namespace
