// Hostile database files: a delivered file is data, never code. Each file is
// made here, from a sound database changed with SQLite directly, and must give
// the engine's error at once instead of blocking, running or filling memory.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>

#include "platform/db/dao.h"
#include "platform/db/dataonly.h"
#include "platform/db/dbadmin.h"
#include "platform/rterror.h"
#include "platform/settings.h"
#include "support/dbfixture.h"
#include "support/error_of.h"

namespace {

using namespace db;

using testutil::ErrorOf;

// Runs SQL on the file with SQLite itself, as whoever made the file could.
void RawSql(const std::string& path, const std::string& sqlText) {
    // The file is opened without the engine and without SQLITE_OPEN_CREATE, so a missing path
    // fails instead of making an empty database, and changes land as raw schema or rows the engine
    // never saw; a failing ASSERT returns from this helper only, and the calling test goes on
    // marked as failed.
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(c, sqlText.c_str(), nullptr, nullptr, &err);
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // the check, so a failing statement still closes it.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(c);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// A password record asking for this many iterations (salt and hash of the
// right form, which no password matches).
std::string RecordWithIterations(const std::string& iterations) {
    // For example, RecordWithIterations("100001") gives "pbkdf2-sha256$100001$", then 32 'a', "$"
    // and 64 'b'; only the iteration field differs between the cases that use it.
    return "pbkdf2-sha256$" + iterations + "$" + std::string(32, 'a') + "$" + std::string(64, 'b');
}

// Engine().Reset() runs before and after each test, so a system database or default user set in
// one test never reaches the next; TearDown also clears the deployment folder that
// AFifoNeverHoldsTheProgramUp sets.
class DbDataOnly : public ::testing::Test {
protected:
    void SetUp() override { Engine().Reset(); }
    void TearDown() override {
        Engine().Reset();
        plat::SetDeploymentFolder("");
    }
    // tblKunden: Nr 1..3 with names.
    std::string SoundDb(const std::string& name) {
        // Name has the literal default 'neu', which
        // ASchemaKnownFromAnotherFileMustBeTheSameWordForWord reads back after AddNew.
        dbfix::DbBuilder b;
        b.Table("tblKunden")
            .Col("Nr", "LONG")
            .Col("Name", "TEXT(20)", "'neu'")
            .PrimaryKey({"Nr"})
            .Row({int32_t(1), "Aebi"})
            .Row({int32_t(2), "Berset"})
            .Row({int32_t(3), "Cattin"});
        // Every file lives in dir_, so names must differ within one test; the hostile cases number
        // theirs h0.mdb, h1.mdb and so on.
        const std::string p = dir_ / name;
        b.Write(p);
        return p;
    }
    // RecordCount of a snapshot; for example, the query over n AS a, n AS b WHERE a.x <= 50 gives
    // 50 × 1000 = 50000.
    int32_t Rows(Database& d, const std::string& sqlText = "SELECT * FROM tblKunden") {
        return d.OpenRecordset(sqlText, dbOpenSnapshot).RecordCount();
    }
    dbfix::TempDir dir_;
};

// Each case starts from a fresh sound file, so its one change alone decides the refusal; connect
// passes ";pwd=x" only where the case changes the password record.
TEST_F(DbDataOnly, HostileFilesAreRefusedAtOpen) {
    struct Case {
        const char* what;
        std::string changes;   // SQL run on a sound file
        std::string connect;
    } cases[] = {
        {"a default evaluated to 900 MB", "CREATE TABLE z (a INTEGER, b BLOB DEFAULT (zeroblob(900000000)))", ""},
        {"a default taken from the clock", "CREATE TABLE z (a INTEGER, b TEXT DEFAULT CURRENT_TIMESTAMP)", ""},
        {"a default computed", "CREATE TABLE z (a INTEGER, b INTEGER DEFAULT (1 + 1))", ""},
        {"a computed column", "CREATE TABLE z (a INTEGER, b AS (zeroblob(900000000)))", ""},
        {"a stored computed column", "CREATE TABLE z (a INTEGER, b AS (a * 2) STORED)", ""},
        {"the engine's facts in a view that never ends",
         "DROP TABLE lodrin_engine; CREATE VIEW lodrin_engine (key, value) AS WITH RECURSIVE c(x) AS "
         "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT 'k' || x, 'v' FROM c",
         ""},
        {"a password asking for ten million iterations",
         "INSERT INTO lodrin_engine VALUES ('password', '" + RecordWithIterations("10000000") + "')",
         ";pwd=x"},
        {"a password asking for one iteration more than allowed",
         "INSERT INTO lodrin_engine VALUES ('password', '" + RecordWithIterations("100001") + "')", ";pwd=x"},
        {"a password record of an unknown form", "INSERT INTO lodrin_engine VALUES ('password', 'md5$abc')", ";pwd=x"},
        {"a trigger that empties and fills a table on an update",
         "CREATE TRIGGER wipe AFTER UPDATE ON tblKunden BEGIN DELETE FROM tblKunden WHERE Nr <> NEW.Nr; "
         "INSERT INTO tblKunden (Nr, Name) VALUES (99, 'Trigger'); END",
         ""},
        {"a view that never ends",
         "CREATE VIEW endlos AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c", ""},
        {"a plain view", "CREATE VIEW kunden AS SELECT * FROM tblKunden", ""},
    };
    // The last case is a plain view over tblKunden: a view is refused even when it would end.
    int n = 0;
    for (const Case& c : cases) {
        const std::string p = SoundDb("h" + std::to_string(n++) + ".mdb");
        RawSql(p, c.changes);
        // Twelve cases, each opened shared and exclusive, make 24 checks, all expecting
        // errUnrecognizedFormat.
        for (bool exclusive : {false, true})
            EXPECT_EQ(ErrorOf([&] { Engine().OpenDatabase(p, exclusive, false, c.connect); }), errUnrecognizedFormat)
                << c.what;
    }
}

TEST_F(DbDataOnly, LiteralDefaultsStillFillNewRows) {
    const std::string p = SoundDb("d.mdb");
    // These defaults must pass as literals: a doubled quote inside a string, a negative number, a
    // parenthesized 1.5e1 (15), hex 0x10 (16), NULL and TRUE (1).
    RawSql(p, "CREATE TABLE w (a INTEGER, t TEXT DEFAULT 'it''s', n INTEGER DEFAULT -7, r REAL DEFAULT (1.5e1), "
              "h INTEGER DEFAULT 0x10, z TEXT DEFAULT NULL, b INTEGER DEFAULT TRUE)");
    Database d = Engine().OpenDatabase(p);
    Recordset rs = d.OpenRecordset("SELECT * FROM w", dbOpenDynaset);
    // AddNew fills in defaults before any field is set, so the values read before Update are the
    // defaults themselves.
    rs.AddNew();
    EXPECT_EQ(rs.Fields("t").Value().AsString(), "it's");
    EXPECT_EQ(rs.Fields("n").Value().AsDouble(), -7);
    EXPECT_EQ(rs.Fields("r").Value().AsDouble(), 15);
    EXPECT_EQ(rs.Fields("h").Value().AsDouble(), 16);
    EXPECT_TRUE(rs.Fields("z").Value().IsNull());
    EXPECT_EQ(rs.Fields("b").Value().AsDouble(), 1);
    rs.Fields("a") = Variant(int32_t(1));
    rs.Update();
    // Reading back after Update shows the defaults were stored with the row, not only shown in the
    // edit buffer.
    Recordset back = d.OpenRecordset("SELECT t, n FROM w", dbOpenSnapshot);
    EXPECT_EQ(back.Fields("t").Value().AsString(), "it's");
    EXPECT_EQ(back.Fields("n").Value().AsDouble(), -7);
}

// A schema checked once is known again only word for word: a file made
// like one opened before opens with its own rows and the same columns, while
// one that differs in a single default or column is checked for itself.
TEST_F(DbDataOnly, ASchemaKnownFromAnotherFileMustBeTheSameWordForWord) {
    const std::string first = SoundDb("erste.mdb");
    // Opening the first file makes the engine check its schema, which later files made the same
    // way can be matched against.
    Database d = Engine().OpenDatabase(first);
    EXPECT_EQ(Rows(d), 3);
    d.Close();

    const std::string alike = SoundDb("gleich.mdb");
    // The only difference from erste.mdb is in rows, so one row is left and the schema text stays
    // the same.
    RawSql(alike, "DELETE FROM tblKunden WHERE Nr > 1");
    const std::string computedDefault = SoundDb("vorgabe.mdb");
    RawSql(computedDefault, "DROP TABLE tblKunden; CREATE TABLE tblKunden (Nr INT, Name TEXT(20) DEFAULT (1 + 1))");
    const std::string computedColumn = SoundDb("berechnet.mdb");
    RawSql(computedColumn,
           "DROP TABLE tblKunden; CREATE TABLE tblKunden (Nr INT, Name TEXT(20) DEFAULT 'neu', B AS (zeroblob(9)))");
    // The second round meets schemas already met in the first, so a remembered check must neither
    // refuse gleich.mdb nor let the two changed files in.
    for (int round = 0; round < 2; ++round) {
        Database same = Engine().OpenDatabase(alike);
        EXPECT_EQ(Rows(same), 1);
        Recordset rs = same.OpenRecordset("tblKunden");
        // Two fields show the columns of the checked schema.
        EXPECT_EQ(rs.FieldCount(), 2);
        rs.AddNew();
        EXPECT_EQ(rs.Fields("Name").Value().AsString(), "neu");   // the literal default, as checked
        rs.CancelUpdate();
        same.Close();
        EXPECT_EQ(ErrorOf([&] { Engine().OpenDatabase(computedDefault); }), errUnrecognizedFormat);
        // The read-only open (third argument true) is refused as well.
        EXPECT_EQ(ErrorOf([&] { Engine().OpenDatabase(computedColumn, false, true); }), errUnrecognizedFormat);
    }
}

TEST_F(DbDataOnly, LiteralDefaultsAreTold) {
    // Accepted: surrounding spaces, nested parentheses, a leading or trailing dot, hex, blob
    // literals of even length, and NULL, TRUE and False in any case.
    for (const char* yes : {"0", "-1", "+1.5e3", " 12 ", "(5)", "((-2))", ".5", "1.", "0x1F", "'x'", "'it''s'", "''",
                            "X'00ff'", "x''", "NULL", "null", "TRUE", "False"})
        EXPECT_TRUE(IsLiteralDefault(yes)) << yes;
    // Refused: calls, operators, subqueries, an unclosed quote or parenthesis, two strings side by
    // side, odd or non-hex blobs, "1e" without exponent, a comment, and "NULLS", which only begins
    // like NULL.
    for (const char* no : {"", "zeroblob(900000000)", "(zeroblob(9))", "CURRENT_TIMESTAMP", "1 + 1", "'a' || 'b'",
                           "random()", "(SELECT 1)", "'open", "'a' 'b'", "X'0'", "X'zz'", "1e", "--1", "- -1",
                           "0x", "1 -- comment", "(1", "abs(-1)", "NULLS"})
        EXPECT_FALSE(IsLiteralDefault(no)) << no;
}

TEST(DbGuard, TriggersNeverFireAndViewsNeverRunOnAGuardedConnection) {
    // What the guard does to any connection, whatever got into its schema.
    sqlite3* c = nullptr;
    // Plain in-memory SQLite, without the engine, so only GuardConnection is under test.
    ASSERT_EQ(sqlite3_open(":memory:", &c), SQLITE_OK);
    // The guard is set before the trigger and view exist, and creating them still succeeds.
    GuardConnection(c);
    auto exec = [&](const char* sqlText) { return sqlite3_exec(c, sqlText, nullptr, nullptr, nullptr); };
    ASSERT_EQ(exec("CREATE TABLE t (nr INTEGER); INSERT INTO t VALUES (1), (2), (3);"
                   "CREATE TRIGGER wipe AFTER UPDATE ON t BEGIN DELETE FROM t WHERE nr <> NEW.nr; "
                   "  INSERT INTO t VALUES (99); END;"
                   "CREATE VIEW endlos AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c;"),
              SQLITE_OK);
    EXPECT_EQ(exec("UPDATE t SET nr = 20 WHERE nr = 2"), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(c, "SELECT group_concat(nr) FROM t", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // "1,20,3" shows the trigger never fired: had it fired, every row but 20 would be gone and 99
    // added.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "1,20,3");
    sqlite3_finalize(st);
    // Selecting from the view fails instead of running forever.
    EXPECT_NE(exec("SELECT * FROM endlos"), SQLITE_OK);
    // The trigger and the view in the schema make it more than data.
    EXPECT_FALSE(SchemaHoldsOnlyData(c));
    sqlite3_close(c);
}

TEST_F(DbDataOnly, AStatementOverItsBudgetStopsAsOnADamagedFile) {
    const std::string p = SoundDb("b.mdb");
    RawSql(p,
           "CREATE TABLE n (x INTEGER);"
           "INSERT INTO n WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
           "SELECT x FROM c;");
    Database d = Engine().OpenDatabase(p);
    // A thousand rows joined four times over: 10^12 combinations, years of work.
    const std::string forever = "SELECT count(*) FROM n AS a, n AS b, n AS c, n AS e WHERE a.x + b.x = c.x + e.x + 5000";
    {
        // This budget holds only inside this block; after it the engine's own budget applies
        // again.
        ScopedStatementBudget small(2'000'000);
        EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(forever, dbOpenSnapshot); }), errUnrecognizedFormat);
        // The DELETE joins n three times over, 10^9 combinations, so it stops before deleting
        // anything.
        EXPECT_EQ(ErrorOf([&] { d.Execute("DELETE FROM n WHERE x IN (SELECT a.x FROM n AS a, n AS b, n AS c)"); }),
                  errUnrecognizedFormat);
        // Nothing of the stopped statement is kept, and the next one has a budget of its own.
        EXPECT_EQ(Rows(d, "SELECT * FROM n"), 1000);
        // 50000 rows fit within the small budget, since the budget is counted per statement.
        EXPECT_EQ(Rows(d, "SELECT * FROM n AS a, n AS b WHERE a.x <= 50"), 50000);
    }
    // The engine's own budget leaves room for a million combinations.
    EXPECT_EQ(d.OpenRecordset("SELECT count(*) AS k FROM n AS a, n AS b", dbOpenSnapshot).Fields("k").Value().AsDouble(),
              1e6);
}

// The database itself is sound, so errCantStartWorkgroup can only come from the changed workgroup
// file.
TEST_F(DbDataOnly, WorkgroupFilesAreData) {
    const std::string plain = SoundDb("plain.mdb");
    struct Case {
        const char* what;
        std::string changes;
    } cases[] = {
        {"a password asking for ten million iterations",
         "UPDATE lodrin_users SET password = '" + RecordWithIterations("10000000") + "'"},
        {"a computed password", "CREATE TABLE z (a INTEGER, b AS (zeroblob(900000000)))"},
        {"users in a view that never ends",
         "DROP TABLE lodrin_users; CREATE VIEW lodrin_users (name, password) AS WITH RECURSIVE c(x) AS "
         "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT 'u' || x, 'p' FROM c"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string mdw = dir_ / ("w" + std::to_string(n++) + ".mdw");
        // Each case starts from a fresh workgroup with user Admin and then gets its raw change.
        dbfix::MakeWorkgroup(mdw, {{"Admin", ""}});
        RawSql(mdw, c.changes);
        // The system database is not reset between cases; each case replaces the one before.
        Engine().SetSystemDB(mdw);
        EXPECT_EQ(ErrorOf([&] { Engine().OpenDatabase(plain); }), errCantStartWorkgroup) << c.what;
    }
}

TEST_F(DbDataOnly, AFifoNeverHoldsTheProgramUp) {
    // Nobody writes to these FIFOs: an open that waited for a writer would never return.
    const std::string fifo = dir_ / "pipe.mdb";
    // With 0600 only this user can open the FIFO.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A shared open and an exclusive read-only open both get errFileNotFound, as for a missing
    // file.
    EXPECT_EQ(ErrorOf([&] { Engine().OpenDatabase(fifo); }), errFileNotFound);
    EXPECT_EQ(ErrorOf([&] { Engine().OpenDatabase(fifo, true, true); }), errFileNotFound);

    const std::string plain = SoundDb("plain.mdb");
    // A FIFO as the system database fails like a workgroup file that cannot be used.
    Engine().SetSystemDB(fifo);
    EXPECT_EQ(ErrorOf([&] { Engine().OpenDatabase(plain); }), errCantStartWorkgroup);
    // Reset clears the FIFO system database before the settings part starts.
    Engine().Reset();

    dbfix::TempDir deploy;
    const std::string settings = deploy / plat::kDeploymentFileName;
    // The settings file of a separate deployment folder is itself a FIFO.
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    plat::SetDeploymentFolder(deploy.Path());
    EXPECT_FALSE(plat::Deployment().present);   // as if there were none
    EXPECT_TRUE(plat::WorkgroupPassword().empty());
}

}  // namespace
